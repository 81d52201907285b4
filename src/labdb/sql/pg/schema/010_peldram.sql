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

-- Passwords are kept as bcrypt hashes (pgcrypto's crypt) and compared on
-- the server, so a hash never leaves it. The functions reach pgcrypto in
-- whatever schema it was installed; none of them is granted to a station.
create extension if not exists pgcrypto;
do $$
declare
    crypto text := (select n.nspname from pg_extension x join pg_namespace n on n.oid = x.extnamespace
                    where x.extname = 'pgcrypto');
begin
    -- A new hash of a password, at the cost a login pays per employee.
    execute format($f$
        create function peldram.password_hash(password text, cost integer default 12) returns text
        language sql volatile set search_path = pg_catalog, pg_temp
        as $b$ select %1$I.crypt(password, %1$I.gen_salt('bf', cost)) $b$ $f$, crypto);
    -- Whether a password is the one a stored hash was made from.
    execute format($f$
        create function peldram.password_matches(hash text, password text) returns boolean
        language sql stable set search_path = pg_catalog, pg_temp
        as $b$ select hash like '$2_$%%' and password is not null and %1$I.crypt(password, hash) = hash $b$ $f$,
        crypto);
end $$;
