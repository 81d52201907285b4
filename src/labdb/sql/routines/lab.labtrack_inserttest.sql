-- procedure lab.dbo.labtrack_inserttest
-- param @labnumber text
-- param @labcode text
-- param @testgrp text
-- param @class text = 'ROUTINE'
-- param @comments text = null
-- param @return_status text = 'N'
-- Adds a test to a sample (named by its lab number, the work order number):
-- the next run of the test group, open (READY), of the given class. A
-- sample whose test of that group is still open gets no second one. With
-- @return_status = 'Y' the new run is answered (STATUS, LAB_ID, RUN_NO).
select raise_error(50000, 'Lab number ' || coalesce(trim(@labnumber), 'null') || ' not found in lab '
                          || coalesce(trim(@labcode), 'null') || '.')
where  not exists (select 1 from lab_samples s
                   where  nullif(trim(@labnumber), '') is not null
                   and    ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0')
                   and    s.lab_code = trim(@labcode));

select raise_error(50000, 'Unknown test group ''' || coalesce(trim(@testgrp), '') || '''.')
where  not exists (select 1 from lab_test_groups where test_group = trim(@testgrp));

select raise_error(50000, 'Lab number ' || trim(@labnumber) || ' already has an open ' || t.test_group
                          || ' test (run ' || t.run_no || ').')
from   lab_lab_tracking t
join   lab_samples s on s.lab_id = t.lab_id
where  ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0')
and    s.lab_code = trim(@labcode)
and    t.test_group = trim(@testgrp)
and    t.status = 'READY';

insert into lab_lab_tracking (lab_id, test_group, run_no, status, class, comments, date_added)
select s.lab_id,
       g.test_group,
       coalesce((select max(t.run_no) from lab_lab_tracking t
                 where  t.lab_id = s.lab_id and t.test_group = g.test_group), 0) + 1,
       'READY',
       coalesce(nullif(upper(trim(@class)), ''), 'ROUTINE'),
       @comments,
       getdate()
from   lab_samples s
join   lab_test_groups g on g.test_group = trim(@testgrp)
where  ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0')
and    s.lab_code = trim(@labcode);

select t.status      as STATUS,
       t.lab_id      as LAB_ID,
       t.test_group  as TEST_GROUP,
       t.run_no      as RUN_NO,
       t.class       as CLASS
from   lab_lab_tracking t
join   lab_samples s on s.lab_id = t.lab_id
where  upper(trim(coalesce(@return_status, 'N'))) = 'Y'
and    ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0')
and    s.lab_code = trim(@labcode)
and    t.test_group = trim(@testgrp)
and    t.run_no = (select max(x.run_no) from lab_lab_tracking x
                   where x.lab_id = t.lab_id and x.test_group = t.test_group);
