-- What keeps a login quick however many employees a lab has: run when a
-- file is created, and once on a file made before.

-- The file's login salt: one random value, read by the login procedures
-- alone (a station's own statements are refused it).
create table if not exists peldram_login_key (salt blob not null);
insert into peldram_login_key (salt) select randomblob(16) where not exists (select 1 from peldram_login_key);

-- Each employee's lookup value (password_lookup() of the password under the
-- salt): the login finds the one employee whose hash it then checks. Rows
-- without one are checked the slow way and get one at their next login.
alter table peldram_employees add column password_lookup text;
create index if not exists peldram_employees_lookup on peldram_employees (password_lookup);
