-- procedure labrack.dbo.get_rack_priority
-- param @lab_code text
-- param @test_group text = null
-- param @spat int = null
-- param @visual int = null
-- param @weight_required int = 0
-- param @isWeighed int = null
-- param @test int = 0
-- readonly
-- The priority codes that have an icon (every code but NORMAL) present
-- among the open tests of the lab's queue, most pressing first. The filters
-- are those of outstanding_racks: @spat = -1 or @visual = -1 keeps samples
-- whose water or visual screening is still to do; @weight_required = 1
-- keeps weighed test groups, @isWeighed 0 or 1 samples not yet or already
-- weighed. @test is the laboratory's test-call flag; a read changes nothing.
select pc.priority as PRIORITY
from   lab_priority_codes pc
where  pc.priority <> 'NORMAL'
and    exists (select 1
               from   labrack_queue q
               where  q.priority = pc.priority
               and    q.lab_code = trim(@lab_code)
               and    (nullif(trim(@test_group), '') is null or q.test_group = trim(@test_group))
               and    (coalesce(@spat, 0) <> -1 or q.status_spat <> 0)
               and    (coalesce(@visual, 0) <> -1 or q.status_visual <> 0)
               and    (coalesce(@weight_required, 0) = 0 or q.group_is_weighed = 1)
               and    (@isWeighed is null or q.sample_weighed = @isWeighed))
order  by pc.rank;
