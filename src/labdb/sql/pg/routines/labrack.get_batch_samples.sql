-- The positions of a batch, or of the open batch of an instrument, test
-- group and lab; one ERROR 1 row when there are none. As
-- labrack.dbo.get_batch_samples of the embedded lab database.
create or replace function labrack.get_batch_samples(batch_id integer, lab_code text, instrument_id text, test_group text)
returns table ("ERROR" integer, "MESSAGE" text, "BATCH_ID" integer, "BATCH_NAME" text, "POSITION" integer,
               "SAMPLE_ID" text, "SAMPLE_TYPE" text, "WEIGHT" numeric, "EMP_NUM" integer)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
with batch as (
    select b.batch_id, b.batch_name
    from   labrack.batches b
    where  ($1 is not null and b.batch_id = $1)
    or     ($1 is null
            and b.instrument_id = trim($3)
            and b.test_group = trim($4)
            and b.lab_code = trim($2)
            and b.date_completed is null
            and b.file_name is null)
    order  by b.batch_id desc
    limit  1
)
select 0, null::text, b.batch_id, b.batch_name, s.position, s.sample_id, s.sample_type, s.weight, s.emp_num
from   batch b
join   labrack.batch_samples s on s.batch_id = b.batch_id
union all
select 1,
       case when b.batch_id is null and $1 is not null then 'Batch ' || $1 || ' does not exist.'
            when b.batch_id is null then 'No open ' || coalesce(trim($4), '') || ' batch for instrument '
                                         || coalesce(trim($3), '') || '.'
            else 'Batch ' || b.batch_name || ' has no samples.' end,
       b.batch_id, b.batch_name, null, null, null, null, null
from   (select 1) one
left   join batch b on true
where  not exists (select 1 from batch b2 join labrack.batch_samples s2 on s2.batch_id = b2.batch_id)
order  by 5;
$$;
