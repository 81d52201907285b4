-- function labrack.dbo.TBL_TestGroup_Count
-- param @lab_code text
-- param @test_group text = null
-- Outstanding work per test group of the lab: open tests on racks, the
-- racks they stand on and, for weighed groups (isWeighed 1), how many
-- samples still wait for their weight.
select g.test_group                                                  as TEST_GROUP,
       g.description                                                 as DESCRIPTION,
       g.is_weighed                                                  as isWeighed,
       count(q.lab_id)                                               as OUTSTANDING,
       count(distinct q.rack_id)                                     as RACKS,
       coalesce(sum(g.is_weighed = 1 and q.sample_weighed = 0), 0)   as TO_WEIGH
from   lab_test_groups g
left   join labrack_queue q on q.test_group = g.test_group and q.lab_code = trim(@lab_code)
where  nullif(trim(@test_group), '') is null or g.test_group = trim(@test_group)
group  by g.test_group
order  by g.test_group
