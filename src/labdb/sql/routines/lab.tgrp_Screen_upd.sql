-- procedure lab.dbo.tgrp_Screen_upd
-- param @labid int
-- param @saveaction text = 'UPDATE'
-- param @testgroup text = 'SCREEN'
-- param @white_metal text = null
-- param @babbitt text = null
-- param @precipitate text = null
-- param @silt text = null
-- param @debris text = null
-- param @dirt text = null
-- param @appearance text = null
-- param @odor text = null
-- param @h2o_emul text = null
-- param @h2o_free text = null
-- param @completed text = 'N'
-- param @runno int = null
-- param @status_visual int = -1
-- param @status_spat int = -1
-- param @status_image int = -1
-- Stores the SCREEN results of one run (the latest when @runno is null):
-- the ten ratings as given (null clears one) and the three category
-- statuses (0 done, anything else -1). @completed = 'Y' completes the test:
-- DONE, or PENDING (to be reviewed) when a rating is severe; 'N' leaves it
-- READY. A severe rating (HEAVY, glycol, more than 10 % water) makes the
-- sample CRITICAL. Answers the test's LAB_STATUS and the SAMPLE_PRIORITY.
select raise_error(50000, 'Test group ''' || coalesce(@testgroup, '') || ''' keeps no screening results.')
where  upper(trim(coalesce(@testgroup, ''))) <> 'SCREEN';

select raise_error(50000, 'Unknown save action ''' || coalesce(@saveaction, '') || ''': use UPDATE.')
where  upper(trim(coalesce(@saveaction, ''))) <> 'UPDATE';

select raise_error(50000, '@completed must be ''Y'' or ''N''.')
where  upper(trim(coalesce(@completed, ''))) not in ('Y', 'N');

select raise_error(50000, 'Sample ' || coalesce(@labid, 'null') || ' has no SCREEN test'
                          || case when @runno is null then '' else ' run ' || @runno end || '.')
where  not exists (select 1 from lab_lab_tracking
                   where  lab_id = @labid and test_group = 'SCREEN' and (@runno is null or run_no = @runno));

insert into lab_testgroup_screen
       (lab_id, run_no, white_metal, babbitt, precipitate, silt, debris, dirt, appearance, odor, h2o_emul, h2o_free,
        status_visual, status_spat, status_image, date_updated)
values (@labid,
        coalesce(@runno, (select max(run_no) from lab_lab_tracking where lab_id = @labid and test_group = 'SCREEN')),
        nullif(trim(@white_metal), ''), nullif(trim(@babbitt), ''), nullif(trim(@precipitate), ''),
        nullif(trim(@silt), ''), nullif(trim(@debris), ''), nullif(trim(@dirt), ''),
        nullif(trim(@appearance), ''), nullif(trim(@odor), ''), nullif(trim(@h2o_emul), ''), nullif(trim(@h2o_free), ''),
        case when @status_visual = 0 then 0 else -1 end,
        case when @status_spat = 0 then 0 else -1 end,
        case when @status_image = 0 then 0 else -1 end,
        getdate())
on conflict (lab_id, run_no) do update
set    white_metal = excluded.white_metal, babbitt = excluded.babbitt, precipitate = excluded.precipitate,
       silt = excluded.silt, debris = excluded.debris, dirt = excluded.dirt, appearance = excluded.appearance,
       odor = excluded.odor, h2o_emul = excluded.h2o_emul, h2o_free = excluded.h2o_free,
       status_visual = excluded.status_visual, status_spat = excluded.status_spat,
       status_image = excluded.status_image, date_updated = excluded.date_updated;

update lab_lab_tracking
set    status = case when upper(trim(@completed)) = 'N' then 'READY'
                     when exists (select 1 from lab_testgroup_screen r
                                  where  r.lab_id = lab_lab_tracking.lab_id and r.run_no = lab_lab_tracking.run_no
                                  and    ('HEAVY' in (r.white_metal, r.babbitt, r.precipitate, r.silt, r.debris, r.dirt)
                                          or r.appearance = 'GLYCL' or '>10%' in (r.h2o_emul, r.h2o_free)))
                     then 'PENDING'
                     else 'DONE' end,
       date_completed = case when upper(trim(@completed)) = 'N' then null else coalesce(date_completed, getdate()) end
where  lab_id = @labid
and    test_group = 'SCREEN'
and    run_no = coalesce(@runno, (select max(run_no) from lab_lab_tracking where lab_id = @labid and test_group = 'SCREEN'));

update lab_samples
set    priority = 'CRITICAL'
where  lab_id = @labid
and    exists (select 1 from lab_testgroup_screen r
               where  r.lab_id = @labid
               and    r.run_no = coalesce(@runno, (select max(run_no) from lab_lab_tracking
                                                   where lab_id = @labid and test_group = 'SCREEN'))
               and    ('HEAVY' in (r.white_metal, r.babbitt, r.precipitate, r.silt, r.debris, r.dirt)
                       or r.appearance = 'GLYCL' or '>10%' in (r.h2o_emul, r.h2o_free)));

select t.status    as LAB_STATUS,
       s.priority  as SAMPLE_PRIORITY,
       t.lab_id    as LAB_ID,
       t.run_no    as RUN_NO
from   lab_lab_tracking t
join   lab_samples s on s.lab_id = t.lab_id
where  t.lab_id = @labid
and    t.test_group = 'SCREEN'
and    t.run_no = coalesce(@runno, (select max(run_no) from lab_lab_tracking where lab_id = @labid and test_group = 'SCREEN'));
