-- Racks whose samples can go on the instrument, in queue order; as
-- labrack.dbo.get_BatchRacks_Available of the embedded lab database.
create or replace function labrack."get_BatchRacks_Available"(instrument_id text, test_group text)
returns table ("RACK_DESC" text, "RACK_ID" integer, "SAMPLES" bigint, "WEIGHED" bigint, "OLDEST_RECEIVED" text)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
select q.rack_desc, q.rack_id, count(*), sum(q.sample_weighed), min(q.received_datetime)
from   labrack.queue q
join   labrack.instruments i on i.instrument_id = trim($1) and i.test_group = q.test_group
where  q.test_group = trim($2)
and    not exists (select 1
                   from   labrack.batch_samples bs
                   join   labrack.batches b on b.batch_id = bs.batch_id
                   where  b.date_completed is null
                   and    b.test_group = q.test_group
                   and    ltrim(bs.sample_id, '0') = ltrim(q.work_order_no, '0'))
group  by q.rack_id, q.rack_desc
order  by min(q.priority_rank), min(q.received_datetime), q.rack_desc;
$$;
