-- What keeps the station's queries quick as the laboratory's history grows:
-- run when a file is created, and once on a file made before.

-- A rack is looked up by its description without trailing blanks, in any
-- letter case.
create index if not exists labrack_racks_trimmed_desc on labrack_racks (rtrim(rack_desc) collate nocase);

-- The open tests: a few hundred among the years of finished ones.
create index if not exists lab_lab_tracking_open on lab_lab_tracking (test_group, lab_id) where status = 'READY';

-- A sample is searched by its lab number without leading zeros.
create index if not exists lab_samples_lab_number on lab_samples (ltrim(work_order_no, '0'));

-- The queue: every open (READY) test of a sample standing on a rack, with
-- what the queue filters by. It is read from the open tests outwards, and
-- a run's weight is looked up in its own group's table.
drop view if exists labrack_queue;
create view labrack_queue as
select r.rack_id,
       r.rack_desc,
       r.lab_code        as rack_lab_code,
       r.curr_user,
       r.curr_station,
       p.position,
       s.lab_id,
       s.work_order_no,
       s.lab_code,
       s.priority,
       pc.rank           as priority_rank,
       s.received_datetime,
       t.test_group,
       t.run_no,
       g.is_weighed      as group_is_weighed,
       case when (select w.weight from lab_weighed_runs w
                  where w.lab_id = t.lab_id and w.run_no = t.run_no and w.test_group = t.test_group collate nocase)
                 is null then 0 else 1 end as sample_weighed,
       coalesce(sr.status_spat, -1)   as status_spat,
       coalesce(sr.status_visual, -1) as status_visual
from   lab_lab_tracking t
cross  join labrack_rack_positions p
cross  join labrack_racks r
cross  join lab_samples s
join   lab_test_groups g      on g.test_group = t.test_group
join   lab_priority_codes pc  on pc.priority = s.priority
left   join lab_testgroup_screen sr
       on sr.lab_id = t.lab_id and sr.run_no = t.run_no and t.test_group = 'SCREEN'
where  t.status = 'READY'
and    p.lab_id = t.lab_id
and    r.rack_id = p.rack_id
and    s.lab_id = t.lab_id;

