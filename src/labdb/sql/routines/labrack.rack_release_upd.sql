-- procedure labrack.dbo.rack_release_upd
-- param @rack_id int
-- param @emp_num int
-- param @station text
-- param @holder int
-- param @holder_station text
-- An administrator (@emp_num, at @station) gives back a rack that
-- @holder holds at @holder_station, on the holder's behalf: the same
-- give-back as rack_acquisition_upd's PUT for that holder, logged as the
-- holder's PUT, followed by a RELEASE line that names the administrator.
-- Only an active employee with is_admin may; a rack held by anyone else
-- by now (given back and taken again since the administrator looked) is
-- left alone. The answer has rack_acquisition_upd's columns: ERROR 0 on
-- success, 1 when the rack is not held by that holder at that station
-- (CURR_USER and CURR_STATION name whoever holds it), 2 for an unknown
-- rack, 5 when @emp_num is no active administrator; MESSAGE says it in
-- words. (changes() is the number of lines the statement before wrote.)
update labrack_racks
set    curr_user = null, curr_station = null, date_taken = null
where  rack_id = @rack_id
and    curr_user = @holder
and    curr_station = trim(coalesce(@holder_station, ''))
and    exists (select 1 from peldram_employees where emp_num = @emp_num and dismissed = 'N' and is_admin = 1);

insert into labrack_rack_log (rack_id, emp_num, station, action, error, logged_at)
select @rack_id, @holder, trim(coalesce(@holder_station, '')), 'PUT', 0, getdate()
where  changes() > 0;

insert into labrack_rack_log (rack_id, emp_num, station, action, error, logged_at)
select @rack_id, @emp_num, trim(coalesce(@station, '')), 'RELEASE',
       case when not exists (select 1 from peldram_employees
                             where emp_num = @emp_num and dismissed = 'N' and is_admin = 1) then 5
            when r.rack_id is null then 2
            when changes() > 0 then 0
            else 1
       end,
       getdate()
from   (select 1) one
left   join labrack_racks r on r.rack_id = @rack_id;

select h.error          as ERROR,
       h.curr_user      as CURR_USER,
       h.curr_station   as CURR_STATION,
       case h.error
           when 0 then 'Rack ' || h.rack_desc || ' released on behalf of ' || coalesce(h.holder, 'employee ' || @holder)
                       || ' by ' || coalesce(h.admin, 'employee ' || @emp_num) || '; it is back in the queue.'
           when 1 then case when h.curr_user is null
                            then 'Rack ' || h.rack_desc || ' is not held; nothing was released.'
                            else 'Rack ' || h.rack_desc || ' is held by ' || h.holder_now || ' at ' || h.curr_station
                                 || ' now; nothing was released.' end
           when 2 then 'Rack ' || @rack_id || ' does not exist.'
           else 'Employee ' || coalesce(@emp_num, 'null') || ' is not an active administrator; the rack was not released.'
       end              as MESSAGE,
       @rack_id         as RACK_ID,
       h.rack_desc      as RACK_DESC
from   (select l.error,
               r.rack_desc,
               r.curr_user,
               r.curr_station,
               (select trim(e.first_name) || ' ' || trim(e.last_name) from peldram_employees e where e.emp_num = @holder) as holder,
               (select trim(e.first_name) || ' ' || trim(e.last_name) from peldram_employees e where e.emp_num = @emp_num) as admin,
               (select coalesce(trim(e.first_name) || ' ' || trim(e.last_name), 'employee ' || r.curr_user)
                from peldram_employees e where e.emp_num = r.curr_user) as holder_now
        from   labrack_rack_log l
        left   join labrack_racks r on r.rack_id = l.rack_id
        where  l.log_id = (select max(log_id) from labrack_rack_log)) h;
