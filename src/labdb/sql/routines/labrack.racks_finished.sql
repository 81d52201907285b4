-- procedure labrack.dbo.racks_finished
-- param @lab_code text
-- param @since text
-- readonly
-- The racks given back since a moment (a give-back the rack log records as
-- answered with ERROR 0), per hour and the station type that gave them
-- back: HOUR is 'yyyy-MM-dd HH', RACKS counts each rack once per hour and
-- station type. The log is read from its newest line back to the last one
-- before @since, so the work does not grow with the log's history.
select substr(l.logged_at, 1, 13)   as HOUR,
       upper(trim(l.station))       as STATION,
       count(distinct l.rack_id)    as RACKS
from   labrack_rack_log l
join   labrack_racks r on r.rack_id = l.rack_id
where  l.log_id > coalesce((select b.log_id from labrack_rack_log b
                            where b.logged_at < @since order by b.log_id desc limit 1), 0)
and    l.logged_at >= @since
and    upper(trim(l.action)) = 'PUT'
and    l.error = 0
and    r.lab_code = trim(@lab_code)
group  by 1, 2
order  by 1, 2;
