-- procedure labrack.dbo.set_batch_samples
-- param @batch_id int = null
-- param @batch_name text = null
-- param @sample_id text
-- param @sample_type text = null
-- param @weight text = null
-- param @emp_num text = null
-- param @instrument_id text
-- param @test_group text
-- param @lab_code text
-- Saves all positions of a batch in one call; without a batch id a new
-- batch is opened. Each list carries one entry per position, each entry
-- after a comma, and ends with two commas: ',A,B,C,,' for three positions.
-- An empty sample id is a position without a sample (a blank). Every
-- sample must have an open test of the batch's test group and stand in no
-- other open batch; weights and employee numbers must be numbers. ERROR 0
-- with BATCH_ID and BATCH_NAME when saved; otherwise an ERROR from 1 to 7,
-- a MESSAGE, and nothing changes. An employee number that is no active
-- employee of the lab fails the call (50000) before anything is saved.
drop table if exists temp.batch_entries;
create temp table batch_entries (
    position     integer primary key,
    sample_id    text,
    sample_type  text,
    weight       text,
    emp_num      text
);

-- Split the four lists: drop the leading comma and the closing two.
with recursive
lists (kind, list) as (
    select 'id', @sample_id union all select 'type', @sample_type
    union all select 'weight', @weight union all select 'emp', @emp_num
),
inner_lists (kind, rest) as (
    select kind,
           case when coalesce(list, '') = '' then ''
                else substr(list, case when substr(list, 1, 1) = ',' then 2 else 1 end,
                            length(list) - (case when substr(list, 1, 1) = ',' then 1 else 0 end)
                                         - (case when list like '%,,' then 2 else 0 end)) || ','
           end
    from   lists
),
items (kind, position, item, rest) as (
    select kind, 0, null, rest from inner_lists
    union all
    select kind, position + 1, trim(substr(rest, 1, instr(rest, ',') - 1)), substr(rest, instr(rest, ',') + 1)
    from   items
    where  rest <> ''
)
insert into temp.batch_entries (position, sample_id, sample_type, weight, emp_num)
select i.position,
       nullif(i.item, ''),
       (select nullif(t.item, '') from items t where t.kind = 'type' and t.position = i.position),
       (select nullif(w.item, '') from items w where w.kind = 'weight' and w.position = i.position),
       (select nullif(e.item, '') from items e where e.kind = 'emp' and e.position = i.position)
from   items i
where  i.kind = 'id' and i.position > 0;

-- An employee number is that of an active employee of the batch's lab,
-- as every procedure that takes one checks it.
select raise_error(50000, 'Employee ' || e.emp_num || ' is not an active employee of the laboratory.')
from   (select b.emp_num from temp.batch_entries b
        where  b.emp_num is not null and b.emp_num not glob '*[^0-9]*'
        and    not exists (select 1 from peldram_employees p
                           where  p.emp_num = cast(b.emp_num as integer) and p.dismissed = 'N'
                           and    p.lab_code = trim(@lab_code))
        order  by b.position limit 1) e;

drop table if exists temp.batch_verdict;
create temp table batch_verdict (error integer not null, message text);

insert into temp.batch_verdict (error, message)
select coalesce(
         (select 1 where not exists (select 1 from labrack_instruments
                                     where  instrument_id = trim(@instrument_id) and test_group = trim(@test_group))),
         (select 2 where @batch_id is not null
                   and not exists (select 1 from labrack_batches where batch_id = @batch_id)),
         (select 3 from labrack_batches where batch_id = @batch_id and date_completed is not null),
         (select 4 from labrack_batches where batch_id = @batch_id
                   and (instrument_id <> trim(@instrument_id) or test_group <> trim(@test_group))),
         (select 5 from temp.batch_entries e
          where  e.sample_id is not null
          and    not exists (select 1 from lab_samples s join lab_lab_tracking t on t.lab_id = s.lab_id
                             where  ltrim(s.work_order_no, '0') = ltrim(e.sample_id, '0')
                             and    s.lab_code = trim(@lab_code)
                             and    t.test_group = trim(@test_group)
                             and    t.status = 'READY')
          limit 1),
         (select 6 from temp.batch_entries e
          where  (e.weight is not null and (e.weight glob '*[^0-9.]*' or e.weight not glob '*[0-9]*'))
          or     (e.emp_num is not null and e.emp_num glob '*[^0-9]*')
          limit 1),
         (select 7 from temp.batch_entries e
          where  e.sample_id is not null
          and    (exists (select 1 from temp.batch_entries d
                          where  d.position <> e.position and ltrim(d.sample_id, '0') = ltrim(e.sample_id, '0'))
                  or exists (select 1 from labrack_batch_samples bs join labrack_batches b on b.batch_id = bs.batch_id
                             where  b.date_completed is null
                             and    b.test_group = trim(@test_group)
                             and    b.batch_id is not coalesce(@batch_id, -1)
                             and    ltrim(bs.sample_id, '0') = ltrim(e.sample_id, '0')))
          limit 1),
         0),
       null;

update temp.batch_verdict
set    message = case error
    when 1 then 'Instrument ' || coalesce(trim(@instrument_id), 'null') || ' does not run '
                || coalesce(trim(@test_group), 'null') || ' batches.'
    when 2 then 'Batch ' || @batch_id || ' does not exist.'
    when 3 then 'Batch ' || (select batch_name from labrack_batches where batch_id = @batch_id)
                || ' is closed; its positions cannot change.'
    when 4 then 'Batch ' || (select batch_name from labrack_batches where batch_id = @batch_id)
                || ' belongs to another instrument or test group.'
    when 5 then (select 'Sample ' || e.sample_id || ' (position ' || e.position || ') has no open '
                        || trim(@test_group) || ' test.'
                 from   temp.batch_entries e
                 where  e.sample_id is not null
                 and    not exists (select 1 from lab_samples s join lab_lab_tracking t on t.lab_id = s.lab_id
                                    where  ltrim(s.work_order_no, '0') = ltrim(e.sample_id, '0')
                                    and    s.lab_code = trim(@lab_code)
                                    and    t.test_group = trim(@test_group)
                                    and    t.status = 'READY')
                 order  by e.position limit 1)
    when 6 then 'A weight or an employee number is not a number.'
    when 7 then 'A sample stands twice in the batch or already in another open batch.'
    else null end;

-- A new batch: the next number, named after the instrument unless named.
insert into labrack_batches (batch_id, batch_name, instrument_id, test_group, lab_code, date_created, export_dir)
select n.batch_id,
       coalesce(nullif(trim(@batch_name), ''), upper(trim(@instrument_id)) || '-' || printf('%04d', n.batch_id)),
       upper(trim(@instrument_id)), trim(@test_group), trim(@lab_code), getdate(),
       (select export_dir from labrack_batches where instrument_id = trim(@instrument_id)
        order by batch_id desc limit 1)
from   (select coalesce(max(batch_id), 0) + 1 as batch_id from labrack_batches) n
where  @batch_id is null
and    (select error from temp.batch_verdict) = 0;

update labrack_batches
set    batch_name = trim(@batch_name)
where  batch_id = @batch_id
and    nullif(trim(@batch_name), '') is not null
and    (select error from temp.batch_verdict) = 0;

delete from labrack_batch_samples
where  batch_id = coalesce(@batch_id, (select max(batch_id) from labrack_batches))
and    (select error from temp.batch_verdict) = 0;

insert into labrack_batch_samples (batch_id, position, sample_id, sample_type, weight, emp_num)
select coalesce(@batch_id, (select max(batch_id) from labrack_batches)),
       e.position, e.sample_id, e.sample_type, cast(e.weight as real), cast(e.emp_num as integer)
from   temp.batch_entries e
where  (select error from temp.batch_verdict) = 0;

select v.error         as ERROR,
       v.message       as MESSAGE,
       b.batch_id      as BATCH_ID,
       b.batch_name    as BATCH_NAME,
       (select count(*) from labrack_batch_samples s where s.batch_id = b.batch_id) as SAMPLE_COUNT
from   temp.batch_verdict v
left   join labrack_batches b
       on v.error in (0, 3, 4, 5, 6, 7)
      and b.batch_id = coalesce(@batch_id, case when v.error = 0 then (select max(batch_id) from labrack_batches) end);
