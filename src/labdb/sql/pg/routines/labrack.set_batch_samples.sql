-- Saves all positions of a batch in one call, a new batch without a batch
-- id; the lists (',A,B,C,,'), the checks in order (ERROR 1 to 7), the
-- effects and the answer (ERROR, MESSAGE, BATCH_ID, BATCH_NAME,
-- SAMPLE_COUNT) are those of labrack.dbo.set_batch_samples of the embedded
-- lab database. A new batch takes the next number with the batches' table
-- locked against other writers, so two stations never take the same one.
create or replace function labrack.set_batch_samples(batch_id integer, batch_name text, sample_id text, sample_type text,
                                          weight text, emp_num text, instrument_id text, test_group text,
                                          lab_code text)
returns table ("ERROR" integer, "MESSAGE" text, "BATCH_ID" integer, "BATCH_NAME" text, "SAMPLE_COUNT" bigint)
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
    ids     text[] := labrack.batch_list_items($3);
    types   text[] := labrack.batch_list_items($4);
    weights text[] := labrack.batch_list_items($5);
    emps    text[] := labrack.batch_list_items($6);
    verdict integer;
    message text;
    target  integer := $1;
begin
    create temporary table if not exists batch_entries (
        position integer primary key, sample_id text, sample_type text, weight text, emp_num text
    ) on commit drop;
    truncate batch_entries;
    insert into batch_entries (position, sample_id, sample_type, weight, emp_num)
    select i, nullif(ids[i], ''), nullif(types[i], ''), nullif(weights[i], ''), nullif(emps[i], '')
    from   generate_series(1, coalesce(array_length(ids, 1), 0)) i;

    -- An employee number is that of an active employee of the batch's lab,
    -- as every procedure that takes one checks it.
    select e.emp_num into message from batch_entries e
    where  e.emp_num is not null and e.emp_num !~ '[^0-9]'
    and    not exists (select 1 from peldram.employees p
                       where  p.emp_num::numeric = e.emp_num::numeric and p.dismissed = 'N'
                       and    p.lab_code = trim($9))
    order  by e.position limit 1;
    if found then
        perform lab.raise_error(50000, 'Employee ' || message || ' is not an active employee of the laboratory.');
    end if;

    verdict := coalesce(
        (select 1 where not exists (select 1 from labrack.instruments i
                                    where  i.instrument_id = trim($7) and i.test_group = trim($8))),
        (select 2 where $1 is not null and not exists (select 1 from labrack.batches b where b.batch_id = $1)),
        (select 3 from labrack.batches b where b.batch_id = $1 and b.date_completed is not null),
        (select 4 from labrack.batches b where b.batch_id = $1
                  and (b.instrument_id <> trim($7) or b.test_group <> trim($8))),
        (select 5 from batch_entries e
         where  e.sample_id is not null
         and    not exists (select 1 from lab.samples s join lab.lab_tracking t on t.lab_id = s.lab_id
                            where  ltrim(s.work_order_no, '0') = ltrim(e.sample_id, '0')
                            and    s.lab_code = trim($9)
                            and    t.test_group = trim($8)
                            and    t.status = 'READY')
         limit 1),
        (select 6 from batch_entries e
         where  (e.weight is not null and (e.weight ~ '[^0-9.]' or e.weight !~ '[0-9]'))
         or     (e.emp_num is not null and e.emp_num ~ '[^0-9]')
         limit 1),
        (select 7 from batch_entries e
         where  e.sample_id is not null
         and    (exists (select 1 from batch_entries d
                         where  d.position <> e.position and ltrim(d.sample_id, '0') = ltrim(e.sample_id, '0'))
                 or exists (select 1 from labrack.batch_samples bs join labrack.batches b on b.batch_id = bs.batch_id
                            where  b.date_completed is null
                            and    b.test_group = trim($8)
                            and    b.batch_id is distinct from coalesce($1, -1)
                            and    ltrim(bs.sample_id, '0') = ltrim(e.sample_id, '0')))
         limit 1),
        0);

    message := case verdict
        when 1 then 'Instrument ' || coalesce(trim($7), 'null') || ' does not run '
                    || coalesce(trim($8), 'null') || ' batches.'
        when 2 then 'Batch ' || $1 || ' does not exist.'
        when 3 then 'Batch ' || (select b.batch_name from labrack.batches b where b.batch_id = $1)
                    || ' is closed; its positions cannot change.'
        when 4 then 'Batch ' || (select b.batch_name from labrack.batches b where b.batch_id = $1)
                    || ' belongs to another instrument or test group.'
        when 5 then (select 'Sample ' || e.sample_id || ' (position ' || e.position || ') has no open '
                            || trim($8) || ' test.'
                     from   batch_entries e
                     where  e.sample_id is not null
                     and    not exists (select 1 from lab.samples s join lab.lab_tracking t on t.lab_id = s.lab_id
                                        where  ltrim(s.work_order_no, '0') = ltrim(e.sample_id, '0')
                                        and    s.lab_code = trim($9)
                                        and    t.test_group = trim($8)
                                        and    t.status = 'READY')
                     order  by e.position limit 1)
        when 6 then 'A weight or an employee number is not a number.'
        when 7 then 'A sample stands twice in the batch or already in another open batch.'
        else null end;

    if verdict = 0 then
        if $1 is null then
            lock table labrack.batches in exclusive mode;
            select coalesce(max(b.batch_id), 0) + 1 into target from labrack.batches b;
            insert into labrack.batches (batch_id, batch_name, instrument_id, test_group, lab_code, date_created,
                                         export_dir)
            values (target,
                    coalesce(nullif(trim($2), ''),
                             upper(trim($7)) || '-' || case when target < 10000 then lpad(target::text, 4, '0')
                                                            else target::text end),
                    upper(trim($7)), trim($8), trim($9), lab.getdate(),
                    (select b.export_dir from labrack.batches b where b.instrument_id = trim($7)
                     order by b.batch_id desc limit 1));
        elsif nullif(trim($2), '') is not null then
            update labrack.batches b set batch_name = trim($2) where b.batch_id = $1;
        end if;
        delete from labrack.batch_samples s where s.batch_id = target;
        insert into labrack.batch_samples (batch_id, position, sample_id, sample_type, weight, emp_num)
        select target, e.position, e.sample_id, e.sample_type, cast(e.weight as numeric), cast(e.emp_num as integer)
        from   batch_entries e;
    end if;

    return query
    select verdict, message, b.batch_id, b.batch_name::text,
           (select count(*) from labrack.batch_samples s where s.batch_id = b.batch_id)
    from   (select 1) one
    left   join labrack.batches b
           on verdict in (0, 3, 4, 5, 6, 7) and b.batch_id = case when verdict = 0 then target else $1 end;
end $$;

-- The entries of one of set_batch_samples' lists, trimmed: the leading
-- comma and the closing two go, an empty list has none. What is left is
-- cut as the embedded database cuts it (a length below zero takes the
-- characters before the start), then split at its commas.
create or replace function labrack.batch_list_items(list text) returns text[]
language sql immutable set search_path = pg_catalog, pg_temp
as $$
with cut as (
    select case when left($1, 1) = ',' then 2 else 1 end as start,
           length($1) - case when left($1, 1) = ',' then 1 else 0 end
                      - case when $1 like '%,,' then 2 else 0 end as size
),
inner_list as (
    select case when size >= 0 then substr($1, start, size) else substr($1, start + size, -size) end as rest
    from   cut
),
items as (
    select trim(u.item) as item, u.n, count(*) over () as total
    from   inner_list, unnest(string_to_array(rest || ',', ',')) with ordinality as u(item, n)
)
select case when coalesce($1, '') = '' then array[]::text[]
            else coalesce(array(select item from items where n < total order by n), array[]::text[])
       end;
$$;
