-- procedure lab.dbo.tgrp_query
-- param @testgroup text
-- param @labid int
-- param @labcode text
-- param @status text = null
-- param @histories text = 'N'
-- readonly
-- The SCREEN results of a sample: the row of its latest run when that run
-- has the status asked for (any status when none is given); with
-- @histories = 'Y' the earlier runs follow, newest first. A run without
-- stored results answers null ratings and the statuses of work still to
-- do: -1, and 0 for the picture of a sample that wants none.
select raise_error(50000, 'Test group ''' || coalesce(@testgroup, '') || ''' keeps no screening results.')
where  upper(trim(coalesce(@testgroup, ''))) <> 'SCREEN';

select t.lab_id                 as LAB_ID,
       t.run_no                 as RUN_NO,
       t.status                 as STATUS,
       r.white_metal            as WHITE_METAL,
       r.babbitt                as BABBITT,
       r.precipitate            as PRECIPITATE,
       r.silt                   as SILT,
       r.debris                 as DEBRIS,
       r.dirt                   as DIRT,
       r.appearance             as APPEARANCE,
       r.odor                   as ODOR,
       r.h2o_emul               as H2O_EMUL,
       r.h2o_free               as H2O_FREE,
       coalesce(r.status_visual, -1)                                        as STATUS_VISUAL,
       coalesce(r.status_spat, -1)                                          as STATUS_SPAT,
       coalesce(r.status_image, case when s.do_picture = 1 then -1 else 0 end) as STATUS_IMAGE,
       r.date_updated           as DATE_UPDATED
from   lab_samples s
join   lab_lab_tracking t      on t.lab_id = s.lab_id and t.test_group = 'SCREEN'
left   join lab_testgroup_screen r on r.lab_id = t.lab_id and r.run_no = t.run_no
join   (select max(x.run_no) as run_no
        from   lab_lab_tracking x
        where  x.lab_id = @labid and x.test_group = 'SCREEN') latest
where  s.lab_id = @labid
and    s.lab_code = trim(@labcode)
and    exists (select 1 from lab_lab_tracking c
               where  c.lab_id = s.lab_id and c.test_group = 'SCREEN' and c.run_no = latest.run_no
               and    (nullif(trim(@status), '') is null or c.status = trim(@status) collate nocase))
and    (t.run_no = latest.run_no or upper(trim(coalesce(@histories, 'N'))) = 'Y')
order  by t.run_no desc;
