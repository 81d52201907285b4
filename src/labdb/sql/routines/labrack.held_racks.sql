-- procedure labrack.dbo.held_racks
-- param @lab_code text
-- readonly
-- The lab's racks that a station holds, with the holder and how far each
-- sample is: one row per occupied position and test group of the sample's
-- latest run (a held rack without samples gives one row without them),
-- racks in the order they were taken. The caller counts a slot done by its
-- station's rules from STATUS and the category columns.
select r.rack_id                     as RACK_ID,
       r.rack_desc                   as RACK_DESC,
       r.curr_user                   as CURR_USER,
       h.holder_name                 as HOLDER_NAME,
       r.curr_station                as CURR_STATION,
       r.date_taken                  as DATE_TAKEN,
       p.position                    as POSITION,
       t.test_group                  as TEST_GROUP,
       t.status                      as STATUS,
       g.is_weighed                  as IS_WEIGHED,
       coalesce(sr.status_spat, -1)  as STATUS_SPAT,
       coalesce(sr.status_visual, -1) as STATUS_VISUAL,
       coalesce(sr.status_image, -1) as STATUS_IMAGE,
       s.do_picture                  as DOPICTURE,
       (select w.weight from lab_weighed_runs w
        where  w.lab_id = t.lab_id and w.run_no = t.run_no and w.test_group = t.test_group collate nocase)
                                     as WEIGHT
from   labrack_racks r
join   labrack_rack_holders h          on h.rack_id = r.rack_id
left   join labrack_rack_positions p   on p.rack_id = r.rack_id
left   join lab_samples s              on s.lab_id = p.lab_id
left   join lab_lab_tracking t         on t.lab_id = s.lab_id
                                      and t.run_no = (select max(x.run_no) from lab_lab_tracking x
                                                      where x.lab_id = t.lab_id and x.test_group = t.test_group)
left   join lab_test_groups g          on g.test_group = t.test_group
left   join lab_testgroup_screen sr    on sr.lab_id = t.lab_id and sr.run_no = t.run_no and t.test_group = 'SCREEN'
where  r.curr_user is not null
and    r.lab_code = trim(@lab_code)
order  by r.date_taken, r.rack_desc, p.position, t.test_group;
