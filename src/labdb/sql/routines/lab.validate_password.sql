-- procedure lab.dbo.validate_password
-- param @source text = 'Tuvak'
-- param @UserPassword text
-- param @labcode text
-- The employee of the lab whose password this is; no row when none is.
-- Dismissed employees cannot log in. A hash made at less than today's cost
-- is made again from the password that matched it.
update peldram_employees
set    password_hash = password_hash(@UserPassword)
where  emp_num = (select emp_num
                  from   peldram_employees
                  where  lab_code = @labcode
                  and    dismissed = 'N'
                  and    password_needs_rehash(password_hash)
                  and    password_matches(password_hash, @UserPassword)
                  order  by emp_num
                  limit  1);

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
