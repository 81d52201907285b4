-- procedure labrack.dbo.outstanding_racks
-- param @lab_code text
-- param @test_group text = null
-- param @priority text = null
-- param @spat int = null
-- param @visual int = null
-- param @weight_required int = 0
-- param @isWeighed int = null
-- readonly
-- The queue: racks holding open tests of the lab (of the test group when
-- given), in queue order: the most pressing priority on the rack first,
-- then the oldest receipt. @priority keeps racks holding a sample of that
-- priority. @spat = -1 (@visual = -1) keeps samples whose water (visual)
-- screening is still to do; @weight_required = 1 keeps weighed test groups
-- and @isWeighed 0 or 1 samples not yet or already weighed.
with racks as (
    select q.rack_id,
           q.rack_desc,
           q.curr_user,
           q.curr_station,
           min(q.priority_rank)      as top_rank,
           count(*)                  as outstanding,
           min(q.received_datetime)  as oldest_received
    from   labrack_queue q
    where  q.lab_code = trim(@lab_code)
    and    (nullif(trim(@test_group), '') is null or q.test_group = trim(@test_group))
    and    (coalesce(@spat, 0) <> -1 or q.status_spat <> 0)
    and    (coalesce(@visual, 0) <> -1 or q.status_visual <> 0)
    and    (coalesce(@weight_required, 0) = 0 or q.group_is_weighed = 1)
    and    (@isWeighed is null or q.sample_weighed = @isWeighed)
    group  by q.rack_id
    having nullif(trim(@priority), '') is null
        or sum(q.priority = trim(@priority) collate nocase) > 0
)
select r.rack_desc        as RACK_DESC,
       r.rack_id          as RACK_ID,
       pc.priority        as PRIORITY,
       r.outstanding      as OUTSTANDING,
       r.oldest_received  as OLDEST_RECEIVED,
       r.curr_user        as CURR_USER,
       r.curr_station     as CURR_STATION
from   racks r
join   lab_priority_codes pc on pc.rank = r.top_rank
order  by r.top_rank, r.oldest_received, r.rack_desc;
