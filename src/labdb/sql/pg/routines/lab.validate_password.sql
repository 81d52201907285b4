-- The employee of the lab whose password this is, as
-- lab.dbo.validate_password of the embedded lab database answers: no row
-- when none is; dismissed employees cannot log in. The password's lookup
-- value (an HMAC under a key no station reads) picks the employees whose
-- bcrypt hash is compared, here on the server, so a login costs one slow
-- comparison however large the staff; rows made before the lookup values
-- are compared the slow way (only those below the one found, so the lowest
-- number still wins where two share a password). No hash is ever answered.
create or replace function lab.validate_password(source text, "UserPassword" text, labcode text)
returns table ("EMP_NUM" integer, "ISADMIN" integer, "FIRSTNAME" text, "LASTNAME" text, "Tuvak_Func" text)
language plpgsql stable security definer set search_path = pg_catalog, pg_temp
as $$
declare
    e record;
    lookup text;
    hit integer;
begin
    if "UserPassword" is null then
        return;
    end if;
    lookup := peldram.password_lookup("UserPassword");
    for e in select * from peldram.employees p
             where p.lab_code = labcode and p.dismissed = 'N' and p.password_lookup = lookup order by p.emp_num loop
        if peldram.password_matches(e.password_hash, "UserPassword") then
            hit := e.emp_num;
            exit;
        end if;
    end loop;
    for e in select * from peldram.employees p
             where p.lab_code = labcode and p.dismissed = 'N' and p.password_lookup is null
             and (hit is null or p.emp_num < hit) order by p.emp_num loop
        if peldram.password_matches(e.password_hash, "UserPassword") then
            hit := e.emp_num;
            exit;
        end if;
    end loop;
    return query select p.emp_num, p.is_admin, p.first_name, p.last_name, p.func_group
                 from peldram.employees p where p.emp_num = hit;
end $$;
