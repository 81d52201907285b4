-- The rack named by its description, one row per occupied position whose
-- sample has a test of the test group (its latest run); as
-- labrack.dbo.outstanding_rackTests of the embedded lab database.
create or replace function labrack."outstanding_rackTests"(rack_desc text, test_group text, weight_required integer,
                                                "showWeighed" integer)
returns table ("RACK_ID" integer, "RACK_DESC" text, "CURRENT_RACK_STATUS" text, "CURR_USER" integer,
               "CURR_STATION" text, "POSITION" integer, "LAB_ID" integer, "WORK_ORDER_NO" text, "LAB_CODE" text,
               "COMPONENT_CODE" text, "RECEIVED_DATETIME" text, "PRIORITY" text, "STATUS" text, "RUN_NO" integer,
               "DOPICTURE" integer, "DESIRED_WEIGHT" numeric, "TEST_GROUP" text, "WEIGHT" numeric)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
select r.rack_id, r.rack_desc, h.status_text, r.curr_user, r.curr_station, p.position, s.lab_id,
       s.work_order_no, s.lab_code, s.component_code, s.received_datetime, s.priority, t.status, t.run_no,
       s.do_picture, s.desired_weight, t.test_group, w.weight
from   labrack.racks r
join   labrack.rack_holders h    on h.rack_id = r.rack_id
join   labrack.rack_positions p  on p.rack_id = r.rack_id
join   lab.samples s             on s.lab_id = p.lab_id
join   lab.lab_tracking t        on t.lab_id = s.lab_id and t.test_group = trim($2)
join   lab.test_groups g         on g.test_group = t.test_group
left   join lab.weighed_runs w
       on w.lab_id = t.lab_id and w.run_no = t.run_no and w.test_group = t.test_group collate lab.nocase
where  rtrim(r.rack_desc) = rtrim($1)
and    t.run_no = (select max(x.run_no) from lab.lab_tracking x
                   where x.lab_id = t.lab_id and x.test_group = t.test_group)
and    (coalesce($3, 0) = 0 or g.is_weighed = 1)
and    (coalesce($4, 1) <> 0 or w.weight is null)
order  by p.position;
$$;
