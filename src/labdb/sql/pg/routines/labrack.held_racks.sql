-- The lab's held racks with their holder and each sample's progress; the
-- same rows and order as the embedded lab database's
-- labrack.dbo.held_racks.
create or replace function labrack.held_racks(lab_code text)
returns table ("RACK_ID" integer, "RACK_DESC" text, "CURR_USER" integer, "HOLDER_NAME" text,
               "CURR_STATION" text, "DATE_TAKEN" text, "POSITION" integer, "TEST_GROUP" text, "STATUS" text,
               "IS_WEIGHED" integer, "STATUS_SPAT" integer, "STATUS_VISUAL" integer, "STATUS_IMAGE" integer,
               "DOPICTURE" integer, "WEIGHT" numeric)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
select r.rack_id, r.rack_desc::text, r.curr_user, h.holder_name, r.curr_station::text, r.date_taken,
       p.position, t.test_group::text, t.status, g.is_weighed,
       coalesce(sr.status_spat, -1), coalesce(sr.status_visual, -1), coalesce(sr.status_image, -1),
       s.do_picture,
       (select w.weight from lab.weighed_runs w
        where  w.lab_id = t.lab_id and w.run_no = t.run_no and w.test_group = t.test_group)
from   labrack.racks r
join   labrack.rack_holders h          on h.rack_id = r.rack_id
left   join labrack.rack_positions p   on p.rack_id = r.rack_id
left   join lab.samples s              on s.lab_id = p.lab_id
left   join lab.lab_tracking t         on t.lab_id = s.lab_id
                                      and t.run_no = (select max(x.run_no) from lab.lab_tracking x
                                                      where x.lab_id = t.lab_id and x.test_group = t.test_group)
left   join lab.test_groups g          on g.test_group = t.test_group
left   join lab.testgroup_screen sr    on sr.lab_id = t.lab_id and sr.run_no = t.run_no and t.test_group = 'SCREEN'
where  r.curr_user is not null
and    r.lab_code = trim($1)
order  by r.date_taken, r.rack_desc, p.position, t.test_group;
$$;
