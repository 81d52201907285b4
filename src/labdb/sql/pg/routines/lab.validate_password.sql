-- The candidates for lab.dbo.validate_password: the active employees of the
-- lab with their password hashes, in the order the embedded lab database
-- tries them. PL/pgSQL has no Argon2id, so the connection compares the typed
-- password with these hashes itself (the password never goes to the server)
-- and answers the first employee it matches. This is the station role's only
-- way to a hash: a plain select of password_hash is refused.
create function lab.validate_password_candidates(labcode text)
returns table ("EMP_NUM" integer, "ISADMIN" integer, "FIRSTNAME" text, "LASTNAME" text, "Tuvak_Func" text,
               password_hash text)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
select e.emp_num, e.is_admin, e.first_name, e.last_name, e.func_group, e.password_hash
from   peldram.employees e
where  e.lab_code = $1
and    e.dismissed = 'N'
order  by e.emp_num;
$$;
