-- The racks given back since a moment, per hour and station type; the
-- same rows and order as the embedded lab database's
-- labrack.dbo.racks_finished.
create or replace function labrack.racks_finished(lab_code text, since text)
returns table ("HOUR" text, "STATION" text, "RACKS" bigint)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
select substr(l.logged_at, 1, 13), upper(trim(l.station)), count(distinct l.rack_id)
from   labrack.rack_log l
join   labrack.racks r on r.rack_id = l.rack_id
where  l.log_id > coalesce((select b.log_id from labrack.rack_log b
                            where b.logged_at < $2 order by b.log_id desc limit 1), 0)
and    l.logged_at >= $2
and    upper(trim(l.action)) = 'PUT'
and    l.error = 0
and    r.lab_code = trim($1)
group  by 1, 2
order  by 1, 2;
$$;
