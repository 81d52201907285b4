-- procedure lab.dbo.validate_password
-- param @source text = 'Tuvak'
-- param @UserPassword text
-- param @labcode text
-- readonly
-- The employee of the lab whose password this is; no row when none is.
-- Dismissed employees cannot log in. Only reads: a login never waits for
-- another writer of the file. The password's lookup value picks the
-- employees whose hash is checked, so a login costs two slow checks however
-- large the staff; rows made before the lookup values are checked the slow
-- way (only those below the one found, so the lowest number still wins
-- where two share a password).
with typed (lookup) as materialized (
    select password_lookup(@UserPassword, (select salt from peldram_login_key))
),
found as materialized (
    select e.emp_num, e.is_admin, e.first_name, e.last_name, e.func_group
    from   peldram_employees e
    where  e.lab_code = @labcode
    and    e.dismissed = 'N'
    and    e.password_lookup = (select lookup from typed)
    and    password_matches(e.password_hash, @UserPassword)
    order  by e.emp_num
    limit  1
),
-- In number order, stopping at the first match.
older as (
    select e.emp_num, e.is_admin, e.first_name, e.last_name, e.func_group
    from   peldram_employees e not indexed
    where  e.lab_code = @labcode
    and    e.dismissed = 'N'
    and    e.password_lookup is null
    and    e.emp_num < coalesce((select emp_num from found), 9223372036854775807)
    and    password_matches(e.password_hash, @UserPassword)
    order  by e.emp_num
    limit  1
)
select emp_num     as EMP_NUM,
       is_admin    as ISADMIN,
       first_name  as FIRSTNAME,
       last_name   as LASTNAME,
       func_group  as Tuvak_Func
from   (select * from found union all select * from older)
order  by emp_num
limit  1;
