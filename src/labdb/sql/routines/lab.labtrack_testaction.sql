-- procedure lab.dbo.labtrack_testaction
-- param @labnumber text = null
-- param @labId int = null
-- param @empnum int
-- param @labcode text = null
-- param @testgrp text
-- param @testAction text
-- Applies a test action (lab_test_action_codes: CANCEL, NOSAMPLE, RERUN)
-- to the open run of a sample's test instead of results. The sample is
-- named by its lab id or by its lab number (work order number). The run
-- ends DONE; RERUN adds the next run, open. Answers the acted-on run's
-- LAB_STATUS and the SAMPLE_PRIORITY; NEXT_RUN_NO names a run added. The
-- employee must be an active one of the sample's lab.
select raise_error(50000, 'Name the sample by @labId or @labnumber.')
where  @labId is null and nullif(trim(@labnumber), '') is null;

select raise_error(50000, 'Sample ' || coalesce(cast(@labId as text), trim(@labnumber)) || ' not found'
                          || case when @labcode is null then '' else ' in lab ' || trim(@labcode) end || '.')
where  not exists (select 1 from lab_samples s
                   where  (@labId is null or s.lab_id = @labId)
                   and    (nullif(trim(@labnumber), '') is null
                           or ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0'))
                   and    (nullif(trim(@labcode), '') is null or s.lab_code = trim(@labcode)));

select raise_error(50000, 'Employee ' || coalesce(cast(@empnum as text), 'null')
                          || ' is not an active employee of the laboratory.')
where  not exists (select 1 from lab_samples s join peldram_employees e on e.lab_code = s.lab_code
                   where  e.emp_num = @empnum and e.dismissed = 'N'
                   and    (@labId is null or s.lab_id = @labId)
                   and    (nullif(trim(@labnumber), '') is null
                           or ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0'))
                   and    (nullif(trim(@labcode), '') is null or s.lab_code = trim(@labcode)));

select raise_error(50000, 'Unknown test action ''' || coalesce(trim(@testAction), '') || ''': use '
                          || (select group_concat(action, ', ') from (select action from lab_test_action_codes order by action))
                          || '.')
where  not exists (select 1 from lab_test_action_codes where action = trim(@testAction));

select raise_error(50000, 'Sample ' || coalesce(cast(@labId as text), trim(@labnumber)) || ' has no open '
                          || coalesce(trim(@testgrp), '') || ' test.')
where  not exists (select 1 from lab_lab_tracking t join lab_samples s on s.lab_id = t.lab_id
                   where  (@labId is null or s.lab_id = @labId)
                   and    (nullif(trim(@labnumber), '') is null
                           or ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0'))
                   and    (nullif(trim(@labcode), '') is null or s.lab_code = trim(@labcode))
                   and    t.test_group = trim(@testgrp)
                   and    t.status = 'READY');

insert into lab_test_actions (lab_id, test_group, run_no, action, emp_num, action_date)
select t.lab_id, t.test_group, t.run_no, upper(trim(@testAction)), @empnum, getdate()
from   lab_lab_tracking t
join   lab_samples s on s.lab_id = t.lab_id
where  (@labId is null or s.lab_id = @labId)
and    (nullif(trim(@labnumber), '') is null or ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0'))
and    (nullif(trim(@labcode), '') is null or s.lab_code = trim(@labcode))
and    t.test_group = trim(@testgrp)
and    t.status = 'READY'
order  by t.run_no desc
limit  1;

update lab_lab_tracking
set    status = 'DONE',
       date_completed = getdate(),
       completed_by = @empnum,
       comments = (select c.description from lab_test_action_codes c where c.action = trim(@testAction))
where  (lab_id, test_group, run_no) =
       (select a.lab_id, a.test_group, a.run_no from lab_test_actions a
        where  a.action_id = (select max(action_id) from lab_test_actions));

insert into lab_lab_tracking (lab_id, test_group, run_no, status, class, comments, date_added)
select a.lab_id, a.test_group, a.run_no + 1, 'READY', 'RERUN', 'Added by test action ' || a.action, getdate()
from   lab_test_actions a
join   lab_test_action_codes c on c.action = a.action and c.new_run = 1
where  a.action_id = (select max(action_id) from lab_test_actions);

select t.status     as LAB_STATUS,
       s.priority   as SAMPLE_PRIORITY,
       t.lab_id     as LAB_ID,
       t.test_group as TEST_GROUP,
       t.run_no     as RUN_NO,
       a.action     as TEST_ACTION,
       (select n.run_no from lab_lab_tracking n
        where  n.lab_id = a.lab_id and n.test_group = a.test_group and n.run_no = a.run_no + 1) as NEXT_RUN_NO
from   lab_test_actions a
join   lab_lab_tracking t on t.lab_id = a.lab_id and t.test_group = a.test_group and t.run_no = a.run_no
join   lab_samples s      on s.lab_id = a.lab_id
where  a.action_id = (select max(action_id) from lab_test_actions);
