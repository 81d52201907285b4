-- The lab database on a PostgreSQL server: one schema per database of the
-- laboratory's server (lab.dbo.samples is lab.samples here).
create schema peldram;
create schema lab;
create schema labrack;
create schema sop;

-- Text keys compare without regard to letter case, as on the laboratory's
-- server.
create collation lab.nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);

-- The time as the embedded database writes it: 'yyyy-MM-dd HH:mm:ss.zzz'.
create function lab.getdate() returns text language sql stable
as $$ select to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS.MS') $$;

-- Ends the running statement with a provider message of that number. The
-- number travels in the error's detail, the text as the message.
create function lab.raise_error(number integer, message text) returns void language plpgsql
as $$ begin raise exception using message = message, detail = 'sampledesk:' || number, errcode = 'P0001'; end $$;

-- T-SQL's charindex(needle, haystack) for the station's plain texts: the
-- 1-based place of the first occurrence, 0 when absent, letter case aside
-- as on the laboratory's server (compared under the database's own
-- collation: the case-blind one allows no substring search).
create function lab.charindex(needle text, haystack text) returns integer language sql immutable
as $$ select strpos(lower($2 collate "default"), lower($1 collate "default")) $$;

create table lab.labdb_meta (version integer not null);
insert into lab.labdb_meta (version) values (1);
