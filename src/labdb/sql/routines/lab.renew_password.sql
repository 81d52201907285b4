-- procedure lab.dbo.renew_password
-- param @UserPassword text
-- param @labcode text
-- param @emp_num int
-- nowait
-- After a login: an employee's hash made at an older, lower cost is made
-- again at today's, and a row without a lookup value gets one. Only when
-- the password is the employee's; the slow work is done before the write,
-- which is given up at once when another writer holds the file (the call
-- then fails and changes nothing; the next login tries again). RENEWED 1
-- when the row was written.
drop table if exists temp.renewed_password;
create temp table renewed_password as
select e.emp_num,
       e.password_hash as old_hash,
       case when password_needs_rehash(e.password_hash) then password_hash(@UserPassword)
            else e.password_hash end as new_hash,
       password_lookup(@UserPassword, (select salt from peldram_login_key)) as lookup
from   peldram_employees e
where  e.emp_num = @emp_num
and    e.lab_code = @labcode
and    e.dismissed = 'N'
and    (e.password_lookup is null or password_needs_rehash(e.password_hash))
and    password_matches(e.password_hash, @UserPassword);

update peldram_employees
set    password_hash = (select new_hash from temp.renewed_password),
       password_lookup = (select lookup from temp.renewed_password)
where  emp_num = (select emp_num from temp.renewed_password)
and    password_hash = (select old_hash from temp.renewed_password);

select changes() as RENEWED;
