-- The station's role: what a station's login may do on the laboratory's
-- server. It runs the procedures (which run with their owner's rights) and
-- one plain select or update on the tables; it inserts and deletes only
-- through procedures, changes no schema and never reads a password hash.
-- Stations log in as a role of their own that is a member of this one:
--   create role bench_station login password '...' in role sampledesk_station;
-- The role is the server's, shared by its lab databases; two databases set
-- up at once may both find it missing.
do $$
begin
    if not exists (select 1 from pg_roles where rolname = 'sampledesk_station') then
        create role sampledesk_station nologin;
    end if;
exception when duplicate_object or unique_violation then
    null;
end $$;

do $$
begin
    execute format('revoke all on database %I from public', current_database());
    execute format('grant connect on database %I to sampledesk_station', current_database());
end $$;
revoke create on schema public from public;

grant usage on schema lab, labrack, sop, peldram to sampledesk_station;

revoke all on all tables in schema lab, labrack, sop, peldram from public;
grant select, update on all tables in schema lab, labrack, sop to sampledesk_station;
grant select on peldram.view_employees to sampledesk_station;
grant select (emp_num, first_name, last_name, lab_code, func_group, job_desc, supervisor_id, dismissed, is_admin)
    on peldram.employees to sampledesk_station;
-- The meta table is the tool's, not the station's.
revoke update on lab.labdb_meta from sampledesk_station;

revoke all on all functions in schema lab, labrack, sop, peldram from public;
grant execute on all functions in schema lab, labrack to sampledesk_station;
