-- procedure lab.dbo.validate_password
-- param @source text = 'Tuvak'
-- param @UserPassword text
-- param @labcode text
-- readonly
-- The employee of the lab whose password this is; no row when none is.
-- Dismissed employees cannot log in. Only reads: a login never waits for
-- another writer of the file.
select emp_num     as EMP_NUM,
       is_admin    as ISADMIN,
       first_name  as FIRSTNAME,
       last_name   as LASTNAME,
       func_group  as Tuvak_Func
from   peldram_employees
where  lab_code = @labcode
and    dismissed = 'N'
and    password_matches(password_hash, @UserPassword)
order  by emp_num
limit  1;
