-- The queue of the lab's racks; the same filters, rows and order as the
-- embedded lab database's labrack.dbo.outstanding_racks.
create or replace function labrack.outstanding_racks(lab_code text, test_group text, priority text, spat integer,
                                          visual integer, weight_required integer, "isWeighed" integer)
returns table ("RACK_DESC" text, "RACK_ID" integer, "PRIORITY" text, "OUTSTANDING" bigint,
               "OLDEST_RECEIVED" text, "CURR_USER" integer, "CURR_STATION" text)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
with racks as (
    select q.rack_id,
           q.rack_desc,
           q.curr_user,
           q.curr_station,
           min(q.priority_rank)      as top_rank,
           count(*)                  as outstanding,
           min(q.received_datetime)  as oldest_received
    from   labrack.queue q
    where  q.lab_code = trim($1)
    and    (nullif(trim($2), '') is null or q.test_group = trim($2))
    and    (coalesce($4, 0) <> -1 or q.status_spat <> 0)
    and    (coalesce($5, 0) <> -1 or q.status_visual <> 0)
    and    (coalesce($6, 0) = 0 or q.group_is_weighed = 1)
    and    ($7 is null or q.sample_weighed = $7)
    group  by q.rack_id, q.rack_desc, q.curr_user, q.curr_station
    having nullif(trim($3), '') is null
        or bool_or(q.priority = trim($3))
)
select r.rack_desc, r.rack_id, pc.priority, r.outstanding, r.oldest_received, r.curr_user, r.curr_station
from   racks r
join   lab.priority_codes pc on pc.rank = r.top_rank
order  by r.top_rank, r.oldest_received, r.rack_desc;
$$;
