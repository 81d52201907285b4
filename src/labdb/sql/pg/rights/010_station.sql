-- The station's role: what a station's login may do on the laboratory's
-- server. It runs the procedures (which run with their owner's rights) and
-- one plain select, or an update of the columns the station's rights list
-- (granted by sampledesk-labdb init from that list, after this file); it
-- inserts and deletes only through procedures, changes no schema, stores
-- no large object and never reads a password hash.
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
grant select on all tables in schema lab, labrack, sop to sampledesk_station;
grant select on peldram.view_employees to sampledesk_station;
grant select (emp_num, first_name, last_name, lab_code, func_group, job_desc, supervisor_id, dismissed, is_admin)
    on peldram.employees to sampledesk_station;

revoke all on all functions in schema lab, labrack, sop, peldram from public;
grant execute on all functions in schema lab, labrack to sampledesk_station;

-- Large objects are data stored outside the lab's tables: the server grants
-- their functions to everyone, so they are taken from everyone in this
-- database (only a superuser can), and init fails where that did not hold.
do $$
declare
    f regprocedure;
begin
    for f in select p.oid::regprocedure from pg_proc p
             where p.pronamespace = 'pg_catalog'::regnamespace
             and (p.proname like 'lo\_%' or p.proname in ('loread', 'lowrite')) loop
        execute format('revoke execute on function %s from public', f);
    end loop;
    if has_function_privilege('sampledesk_station', 'pg_catalog.lo_from_bytea(oid, bytea)', 'execute') then
        raise exception 'the large-object functions stay open to sampledesk_station: run init as a superuser';
    end if;
end $$;
