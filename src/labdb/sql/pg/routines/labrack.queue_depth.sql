-- How deep each queue is, per test group and priority code; the same rows
-- and order as the embedded lab database's labrack.dbo.queue_depth.
create or replace function labrack.queue_depth(lab_code text)
returns table ("TEST_GROUP" text, "PRIORITY" text, "RACKS" bigint, "SAMPLES" bigint, "OLDEST_RECEIVED" text,
               "HELD" bigint)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
with open_tests as (
    select q.test_group::text as test_group, q.rack_id, q.curr_user, q.lab_id, upper(q.priority) as priority,
           q.priority_rank, q.received_datetime
    from   labrack.queue q
    where  q.lab_code = trim($1)
),
racks as (
    select o.test_group, o.rack_id, min(o.priority_rank) as top_rank
    from   open_tests o
    where  o.curr_user is null
    group  by o.test_group, o.rack_id
)
select * from (
    select o.test_group,
           o.priority,
           (select count(*) from racks r
            join lab.priority_codes pc on pc.rank = r.top_rank
            where r.test_group = o.test_group and upper(pc.priority) = o.priority),
           count(distinct o.lab_id),
           min(o.received_datetime),
           null::bigint
    from   open_tests o
    where  o.curr_user is null
    group  by o.test_group, o.priority
    union all
    select o.test_group, null, null, null, null, count(distinct o.rack_id)
    from   open_tests o
    where  o.curr_user is not null
    group  by o.test_group
) d
order  by 1, 2 nulls last;
$$;
