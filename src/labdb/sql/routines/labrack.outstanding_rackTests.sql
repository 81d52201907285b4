-- procedure labrack.dbo.outstanding_rackTests
-- param @rack_desc text
-- param @test_group text
-- param @weight_required int = 0
-- param @showWeighed int = 1
-- readonly
-- The rack named by its description, one row per occupied position whose
-- sample has a test of the test group (its latest run, whatever its
-- status), positions ascending. With @weight_required = 1 only weighed test
-- groups answer, and @showWeighed = 0 leaves out samples already weighed.
select r.rack_id            as RACK_ID,
       r.rack_desc          as RACK_DESC,
       h.status_text        as CURRENT_RACK_STATUS,
       r.curr_user          as CURR_USER,
       r.curr_station       as CURR_STATION,
       p.position           as POSITION,
       s.lab_id             as LAB_ID,
       s.work_order_no      as WORK_ORDER_NO,
       s.lab_code           as LAB_CODE,
       s.component_code     as COMPONENT_CODE,
       s.received_datetime  as RECEIVED_DATETIME,
       s.priority           as PRIORITY,
       t.status             as STATUS,
       t.run_no             as RUN_NO,
       s.do_picture         as DOPICTURE,
       s.desired_weight     as DESIRED_WEIGHT,
       t.test_group         as TEST_GROUP,
       (select w.weight from lab_weighed_runs w
        where  w.lab_id = t.lab_id and w.run_no = t.run_no and w.test_group = t.test_group collate nocase)
                            as WEIGHT
from   labrack_racks r
join   labrack_rack_holders h    on h.rack_id = r.rack_id
join   labrack_rack_positions p  on p.rack_id = r.rack_id
join   lab_samples s             on s.lab_id = p.lab_id
join   lab_lab_tracking t        on t.lab_id = s.lab_id and t.test_group = trim(@test_group)
join   lab_test_groups g         on g.test_group = t.test_group
where  rtrim(r.rack_desc) = rtrim(@rack_desc) collate nocase
and    t.run_no = (select max(x.run_no) from lab_lab_tracking x
                   where x.lab_id = t.lab_id and x.test_group = t.test_group)
and    (coalesce(@weight_required, 0) = 0 or g.is_weighed = 1)
and    (coalesce(@showWeighed, 1) <> 0
        or not exists (select 1 from lab_weighed_runs w
                       where  w.lab_id = t.lab_id and w.run_no = t.run_no
                       and    w.test_group = t.test_group collate nocase and w.weight is not null))
order  by p.position;
