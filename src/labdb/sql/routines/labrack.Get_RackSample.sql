-- procedure labrack.dbo.Get_RackSample
-- param @lab_number text = null
-- param @lab_code text
-- param @lab_id int = null
-- param @test_group text = null
-- param @weight_required int = 0
-- param @showWeighed int = 1
-- param @status text = null
-- param @test text = 'N'
-- readonly
-- Where a sample stands: the rack and position of the sample with that lab
-- number (its work order number; leading zeros do not matter) or lab id,
-- when its current test of the test group has the status asked for. No row
-- when it is on no rack or has no such test. @test is the laboratory's
-- test-call flag; a read changes nothing.
select r.rack_desc      as RACK_DESC,
       r.rack_id        as RACK_ID,
       p.position       as POSITION,
       s.lab_id         as LAB_ID,
       s.work_order_no  as WORK_ORDER_NO,
       t.test_group     as TEST_GROUP,
       t.run_no         as RUN_NO,
       t.status         as STATUS
from   lab_samples s
join   labrack_rack_positions p  on p.lab_id = s.lab_id
join   labrack_racks r           on r.rack_id = p.rack_id
join   lab_lab_tracking t        on t.lab_id = s.lab_id
join   lab_test_groups g         on g.test_group = t.test_group
where  s.lab_code = trim(@lab_code)
-- The samples of the lab number when one is given, otherwise the lab id's.
and    s.lab_id in (select x.lab_id from lab_samples x
                    where  ltrim(x.work_order_no, '0') = ltrim(trim(@lab_number), '0')
                    and    nullif(trim(@lab_number), '') is not null
                    union all
                    select @lab_id where nullif(trim(@lab_number), '') is null)
and    (@lab_id is null or s.lab_id = @lab_id)
and    (nullif(trim(@test_group), '') is null or t.test_group = trim(@test_group))
and    t.run_no = (select max(x.run_no) from lab_lab_tracking x
                   where x.lab_id = t.lab_id and x.test_group = t.test_group)
and    (nullif(trim(@status), '') is null or t.status = trim(@status) collate nocase)
and    (coalesce(@weight_required, 0) = 0 or g.is_weighed = 1)
and    (coalesce(@showWeighed, 1) <> 0
        or not exists (select 1 from lab_weighed_runs w
                       where  w.lab_id = t.lab_id and w.run_no = t.run_no
                       and    w.test_group = t.test_group collate nocase and w.weight is not null))
order  by t.test_group;
