-- The employee of the lab whose password this is, as
-- lab.dbo.validate_password of the embedded lab database answers: no row
-- when none is; dismissed employees cannot log in. The password is compared
-- here, on the server, with each active employee's hash in turn; no hash is
-- ever answered.
create or replace function lab.validate_password(source text, "UserPassword" text, labcode text)
returns table ("EMP_NUM" integer, "ISADMIN" integer, "FIRSTNAME" text, "LASTNAME" text, "Tuvak_Func" text)
language plpgsql stable security definer set search_path = pg_catalog, pg_temp
as $$
declare
    e record;
begin
    if "UserPassword" is null then
        return;
    end if;
    for e in select * from peldram.employees p
             where p.lab_code = labcode and p.dismissed = 'N' order by p.emp_num loop
        if peldram.password_matches(e.password_hash, "UserPassword") then
            return query select e.emp_num, e.is_admin, e.first_name, e.last_name, e.func_group;
            return;
        end if;
    end loop;
end $$;
