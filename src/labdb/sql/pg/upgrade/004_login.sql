-- What keeps a login quick however many employees a lab has. Run by
-- `sampledesk-labdb init` and, on a database made before, by
-- `sampledesk-labdb upgrade`; the login's functions (lab.validate_password,
-- lab.renew_password) are made again after it.

-- The key of the login's lookup values: read only by the functions below,
-- which no station role may call; no station role reads this table.
create table if not exists peldram.login_key (key bytea not null);
revoke all on peldram.login_key from public;

-- Each employee's lookup value: an HMAC of the password under the key. The
-- login finds the one employee whose bcrypt hash it then checks; rows
-- without one are checked the slow way and get one at their next login.
alter table peldram.employees add column if not exists password_lookup text;
create index if not exists employees_password_lookup on peldram.employees (password_lookup);

do $$
declare
    crypto text := (select n.nspname from pg_extension x join pg_namespace n on n.oid = x.extnamespace
                    where x.extname = 'pgcrypto');
begin
    execute format($f$
        insert into peldram.login_key (key) select %1$I.gen_random_bytes(32)
        where not exists (select 1 from peldram.login_key) $f$, crypto);
    -- The lookup value of a password.
    execute format($f$
        create or replace function peldram.password_lookup(password text) returns text
        language sql stable set search_path = pg_catalog, pg_temp
        as $b$ select encode(%1$I.hmac(convert_to(password, 'UTF8'), (select k.key from peldram.login_key k limit 1),
                                       'sha256'), 'hex')
               where password is not null $b$ $f$, crypto);
end $$;

-- Whether a stored hash was made at today's cost (bcrypt, cost 12 or more).
create or replace function peldram.password_current(hash text) returns boolean
language sql immutable set search_path = pg_catalog, pg_temp
as $$ select coalesce(hash ~ '^\$2[abxy]\$(1[2-9]|[23][0-9])\$', false) $$;

revoke all on function peldram.password_lookup(text), peldram.password_current(text) from public;

-- Sets an employee's password and its lookup value (sampledesk-labdb
-- password); the password is a parameter of the call, never part of a
-- statement's text.
create or replace function peldram.set_password(emp_num integer, password text) returns boolean
language sql volatile set search_path = pg_catalog, pg_temp
as $$
update peldram.employees e set password_hash = peldram.password_hash($2), password_lookup = peldram.password_lookup($2)
where e.emp_num = $1 returning true;
$$;
revoke all on function peldram.set_password(integer, text) from public;
