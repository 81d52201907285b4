-- procedure labrack.dbo.queue_depth
-- param @lab_code text
-- readonly
-- How deep each queue is: per test group and priority code, the racks not
-- held by a station whose most pressing open sample of the group has that
-- code, the samples with an open test of the group waiting on such racks,
-- and the oldest receipt among them; HELD counts the group's racks with
-- open tests that a station holds (on rows with PRIORITY null).
with open_tests as (
    select q.test_group,
           q.rack_id,
           q.curr_user,
           q.lab_id,
           q.priority,
           q.priority_rank,
           q.received_datetime
    from   labrack_queue q
    where  q.lab_code = trim(@lab_code)
),
racks as (
    select test_group, rack_id, min(priority_rank) as top_rank
    from   open_tests
    where  curr_user is null
    group  by test_group, rack_id
)
select o.test_group                  as TEST_GROUP,
       upper(o.priority)             as PRIORITY,
       (select count(*) from racks r
        join lab_priority_codes pc on pc.rank = r.top_rank
        where r.test_group = o.test_group and pc.priority = o.priority collate nocase)
                                     as RACKS,
       count(distinct o.lab_id)      as SAMPLES,
       min(o.received_datetime)      as OLDEST_RECEIVED,
       null                          as HELD
from   open_tests o
where  o.curr_user is null
group  by o.test_group, upper(o.priority)
union all
select test_group, null, null, null, null, count(distinct rack_id)
from   open_tests
where  curr_user is not null
group  by test_group
order  by 1, 2 nulls last;
