-- After a login, as lab.dbo.renew_password of the embedded lab database: an
-- employee's hash made at a lower cost than today's is made again, and a row
-- without a lookup value gets one; only when the password is the
-- employee's. The row is taken without waiting: when another session holds
-- it, nothing changes and the next login tries again. RENEWED 1 when the
-- row was written.
create or replace function lab.renew_password("UserPassword" text, labcode text, emp_num integer)
returns table ("RENEWED" integer)
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp
as $$
declare
    old text;
begin
    select p.password_hash into old from peldram.employees p
    where  p.emp_num = renew_password.emp_num and p.lab_code = labcode and p.dismissed = 'N'
    and    (p.password_lookup is null or not peldram.password_current(p.password_hash));
    if not found or not coalesce(peldram.password_matches(old, "UserPassword"), false) then
        return query select 0;
        return;
    end if;
    begin
        perform 1 from peldram.employees p
        where p.emp_num = renew_password.emp_num and p.password_hash = old for update nowait;
        if not found then
            return query select 0;
            return;
        end if;
    exception when lock_not_available then
        return query select 0;
        return;
    end;
    update peldram.employees p
    set    password_hash = case when peldram.password_current(old) then old
                                else peldram.password_hash("UserPassword") end,
           password_lookup = peldram.password_lookup("UserPassword")
    where  p.emp_num = renew_password.emp_num;
    return query select 1;
end $$;
