-- peldram: the laboratory's staff directory.
create table peldram.employees (
    emp_num        integer primary key,
    first_name     text,
    last_name      text,
    lab_code       text collate lab.nocase not null,
    func_group     text,
    job_desc       text,
    supervisor_id  integer,
    dismissed      text not null default 'N' check (dismissed in ('N', 'Y')),
    is_admin       integer not null default 0,
    password_hash  text
);

-- What the station may read of an employee: everything but the hash.
create view peldram.view_employees as
select emp_num,
       first_name,
       last_name,
       trim(coalesce(first_name, '')) || ' ' || trim(coalesce(last_name, '')) as full_name,
       lab_code,
       func_group,
       job_desc,
       supervisor_id,
       dismissed,
       is_admin
from   peldram.employees;
