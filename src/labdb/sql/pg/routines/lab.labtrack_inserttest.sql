-- Adds the next run of a test group to a sample, open; the same checks,
-- effect and answer as lab.dbo.labtrack_inserttest of the embedded lab
-- database.
create or replace function lab.labtrack_inserttest(labnumber text, labcode text, testgrp text, class text, comments text,
                                        return_status text)
returns table ("STATUS" text, "LAB_ID" integer, "TEST_GROUP" text, "RUN_NO" integer, "CLASS" text)
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
    open_run record;
begin
    if not exists (select 1 from lab.samples s
                   where  nullif(trim($1), '') is not null
                   and    ltrim(s.work_order_no, '0') = ltrim(trim($1), '0')
                   and    s.lab_code = trim($2)) then
        perform lab.raise_error(50000, 'Lab number ' || coalesce(trim($1), 'null') || ' not found in lab '
                                       || coalesce(trim($2), 'null') || '.');
    end if;
    if not exists (select 1 from lab.test_groups g where g.test_group = trim($3)) then
        perform lab.raise_error(50000, 'Unknown test group ''' || coalesce(trim($3), '') || '''.');
    end if;
    select t.test_group, t.run_no into open_run
    from   lab.lab_tracking t
    join   lab.samples s on s.lab_id = t.lab_id
    where  ltrim(s.work_order_no, '0') = ltrim(trim($1), '0')
    and    s.lab_code = trim($2)
    and    t.test_group = trim($3)
    and    t.status = 'READY'
    limit  1;
    if found then
        perform lab.raise_error(50000, 'Lab number ' || trim($1) || ' already has an open ' || open_run.test_group
                                       || ' test (run ' || open_run.run_no || ').');
    end if;

    insert into lab.lab_tracking (lab_id, test_group, run_no, status, class, comments, date_added)
    select s.lab_id,
           g.test_group,
           coalesce((select max(t.run_no) from lab.lab_tracking t
                     where  t.lab_id = s.lab_id and t.test_group = g.test_group), 0) + 1,
           'READY',
           coalesce(nullif(upper(trim($4)), ''), 'ROUTINE'),
           $5,
           lab.getdate()
    from   lab.samples s
    join   lab.test_groups g on g.test_group = trim($3)
    where  ltrim(s.work_order_no, '0') = ltrim(trim($1), '0')
    and    s.lab_code = trim($2);

    return query
    select t.status, t.lab_id, t.test_group, t.run_no, t.class
    from   lab.lab_tracking t
    join   lab.samples s on s.lab_id = t.lab_id
    where  upper(trim(coalesce($6, 'N'))) = 'Y'
    and    ltrim(s.work_order_no, '0') = ltrim(trim($1), '0')
    and    s.lab_code = trim($2)
    and    t.test_group = trim($3)
    and    t.run_no = (select max(x.run_no) from lab.lab_tracking x
                       where x.lab_id = t.lab_id and x.test_group = t.test_group);
end $$;
