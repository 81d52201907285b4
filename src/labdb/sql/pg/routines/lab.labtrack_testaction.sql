-- Applies a test action (CANCEL, NOSAMPLE, RERUN) to the open run of a
-- sample's test; the same checks, effects and answer as
-- lab.dbo.labtrack_testaction of the embedded lab database. The action
-- acted on is the one this call logged (its own action_id), whatever other
-- stations log meanwhile.
create or replace function lab.labtrack_testaction(labnumber text, "labId" integer, empnum integer, labcode text,
                                        testgrp text, "testAction" text)
returns table ("LAB_STATUS" text, "SAMPLE_PRIORITY" text, "LAB_ID" integer, "TEST_GROUP" text, "RUN_NO" integer,
               "TEST_ACTION" text, "NEXT_RUN_NO" integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
    logged integer;
    acted  record;
begin
    if $2 is null and nullif(trim($1), '') is null then
        perform lab.raise_error(50000, 'Name the sample by @labId or @labnumber.');
    end if;
    if not exists (select 1 from lab.samples s
                   where  ($2 is null or s.lab_id = $2)
                   and    (nullif(trim($1), '') is null or ltrim(s.work_order_no, '0') = ltrim(trim($1), '0'))
                   and    (nullif(trim($4), '') is null or s.lab_code = trim($4))) then
        perform lab.raise_error(50000, 'Sample ' || coalesce(cast($2 as text), trim($1)) || ' not found'
                                       || case when $4 is null then '' else ' in lab ' || trim($4) end || '.');
    end if;
    if not exists (select 1 from lab.samples s join peldram.employees e on e.lab_code = s.lab_code
                   where  e.emp_num = $3 and e.dismissed = 'N'
                   and    ($2 is null or s.lab_id = $2)
                   and    (nullif(trim($1), '') is null or ltrim(s.work_order_no, '0') = ltrim(trim($1), '0'))
                   and    (nullif(trim($4), '') is null or s.lab_code = trim($4))) then
        perform lab.raise_error(50000, 'Employee ' || coalesce(cast($3 as text), 'null')
                                       || ' is not an active employee of the laboratory.');
    end if;
    if not exists (select 1 from lab.test_action_codes c where c.action = trim($6)) then
        perform lab.raise_error(50000, 'Unknown test action ''' || coalesce(trim($6), '') || ''': use '
                                       || (select string_agg(c.action, ', ' order by c.action)
                                           from lab.test_action_codes c)
                                       || '.');
    end if;
    if not exists (select 1 from lab.lab_tracking t join lab.samples s on s.lab_id = t.lab_id
                   where  ($2 is null or s.lab_id = $2)
                   and    (nullif(trim($1), '') is null or ltrim(s.work_order_no, '0') = ltrim(trim($1), '0'))
                   and    (nullif(trim($4), '') is null or s.lab_code = trim($4))
                   and    t.test_group = trim($5)
                   and    t.status = 'READY') then
        perform lab.raise_error(50000, 'Sample ' || coalesce(cast($2 as text), trim($1)) || ' has no open '
                                       || coalesce(trim($5), '') || ' test.');
    end if;

    insert into lab.test_actions (lab_id, test_group, run_no, action, emp_num, action_date)
    select t.lab_id, t.test_group, t.run_no, upper(trim($6)), $3, lab.getdate()
    from   lab.lab_tracking t
    join   lab.samples s on s.lab_id = t.lab_id
    where  ($2 is null or s.lab_id = $2)
    and    (nullif(trim($1), '') is null or ltrim(s.work_order_no, '0') = ltrim(trim($1), '0'))
    and    (nullif(trim($4), '') is null or s.lab_code = trim($4))
    and    t.test_group = trim($5)
    and    t.status = 'READY'
    order  by t.run_no desc
    limit  1
    returning action_id into logged;
    select a.* into acted from lab.test_actions a where a.action_id = logged;

    update lab.lab_tracking t
    set    status = 'DONE',
           date_completed = lab.getdate(),
           completed_by = $3,
           comments = (select c.description from lab.test_action_codes c where c.action = trim($6))
    where  t.lab_id = acted.lab_id and t.test_group = acted.test_group and t.run_no = acted.run_no;

    insert into lab.lab_tracking (lab_id, test_group, run_no, status, class, comments, date_added)
    select acted.lab_id, acted.test_group, acted.run_no + 1, 'READY', 'RERUN',
           'Added by test action ' || acted.action, lab.getdate()
    from   lab.test_action_codes c
    where  c.action = acted.action and c.new_run = 1;

    return query
    select t.status, s.priority, t.lab_id, t.test_group, t.run_no, acted.action,
           (select n.run_no from lab.lab_tracking n
            where  n.lab_id = acted.lab_id and n.test_group = acted.test_group and n.run_no = acted.run_no + 1)
    from   lab.lab_tracking t
    join   lab.samples s on s.lab_id = t.lab_id
    where  t.lab_id = acted.lab_id and t.test_group = acted.test_group and t.run_no = acted.run_no;
end $$;
