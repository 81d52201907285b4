-- procedure labrack.dbo.get_batch_samples
-- param @batch_id int = null
-- param @lab_code text = null
-- param @instrument_id text = null
-- param @test_group text = null
-- readonly
-- The positions of a batch, in order (ERROR 0 on each row). Without a
-- batch id, the open batch of the instrument, test group and lab. A batch
-- that does not exist or has no positions answers one row with ERROR 1 and
-- a MESSAGE.
with batch as (
    select b.batch_id, b.batch_name
    from   labrack_batches b
    where  (@batch_id is not null and b.batch_id = @batch_id)
    or     (@batch_id is null
            and b.instrument_id = trim(@instrument_id)
            and b.test_group = trim(@test_group)
            and b.lab_code = trim(@lab_code)
            and b.date_completed is null
            and b.file_name is null)
    order  by b.batch_id desc
    limit  1
)
select 0              as ERROR,
       null           as MESSAGE,
       b.batch_id     as BATCH_ID,
       b.batch_name   as BATCH_NAME,
       s.position     as POSITION,
       s.sample_id    as SAMPLE_ID,
       s.sample_type  as SAMPLE_TYPE,
       s.weight       as WEIGHT,
       s.emp_num      as EMP_NUM
from   batch b
join   labrack_batch_samples s on s.batch_id = b.batch_id
union all
select 1,
       case when b.batch_id is null and @batch_id is not null then 'Batch ' || @batch_id || ' does not exist.'
            when b.batch_id is null then 'No open ' || coalesce(trim(@test_group), '') || ' batch for instrument '
                                         || coalesce(trim(@instrument_id), '') || '.'
            else 'Batch ' || b.batch_name || ' has no samples.' end,
       b.batch_id, b.batch_name, null, null, null, null, null
from   (select 1) one
left   join batch b
where  not exists (select 1 from batch b2 join labrack_batch_samples s2 on s2.batch_id = b2.batch_id)
order  by 5;
