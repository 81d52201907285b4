-- What keeps the station's queries quick as the laboratory's history grows.
-- Run by `sampledesk-labdb init` and, on a database made before, by
-- `sampledesk-labdb upgrade`; the functions are made again after it.

-- A rack is looked up by its description without trailing blanks (in the
-- column's case-blind collation).
create index if not exists racks_trimmed_desc on labrack.racks (rtrim(rack_desc));

-- The open tests: a few hundred among the years of finished ones.
create index if not exists lab_tracking_open on lab.lab_tracking (test_group, lab_id) where status = 'READY';

-- A sample is searched by its lab number without leading zeros.
create index if not exists samples_lab_number on lab.samples (ltrim(work_order_no, '0'));

-- A rack's last take is looked up by the rack.
create index if not exists rack_log_rack on labrack.rack_log (rack_id, log_id);

-- The queue: every open (READY) test of a sample standing on a rack, with
-- what the queue filters by. It is read from the open tests outwards, and
-- a run's weight is looked up in its own group's table.
create or replace view labrack.queue as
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
       case when (select w.weight from lab.weighed_runs w
                  where w.lab_id = t.lab_id and w.run_no = t.run_no and w.test_group = t.test_group collate lab.nocase)
                 is null then 0 else 1 end as sample_weighed,
       coalesce(sr.status_spat, -1)   as status_spat,
       coalesce(sr.status_visual, -1) as status_visual
from   lab.lab_tracking t
join   labrack.rack_positions p  on p.lab_id = t.lab_id
join   labrack.racks r           on r.rack_id = p.rack_id
join   lab.samples s             on s.lab_id = t.lab_id
join   lab.test_groups g         on g.test_group = t.test_group
join   lab.priority_codes pc     on pc.priority = s.priority
left   join lab.testgroup_screen sr
       on sr.lab_id = t.lab_id and sr.run_no = t.run_no and t.test_group = 'SCREEN'
where  t.status = 'READY';
