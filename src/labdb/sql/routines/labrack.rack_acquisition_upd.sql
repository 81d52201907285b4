-- procedure labrack.dbo.rack_acquisition_upd
-- param @rack_id int
-- param @emp_num int
-- param @station text
-- param @action text
-- Takes a rack for an employee at a station ("GET") or gives it back
-- ("PUT"). GET succeeds on a free rack or on one the same employee already
-- holds at the same station; PUT only for the employee and station that
-- hold it, or for an admin of the rack's lab (a free rack stays free).
-- Only an employee on the staff list of the rack's lab who is not
-- dismissed may take or give back a rack. The answer: ERROR 0 on success;
-- 1 when someone else holds the rack (CURR_USER and CURR_STATION name
-- them), 2 for an unknown rack, 3 for an unknown action, 4 for an unknown
-- or dismissed employee or one of another lab; MESSAGE says it in words.
-- Every request is logged in labrack_rack_log.
update labrack_racks
set    curr_user = @emp_num, curr_station = trim(coalesce(@station, '')), date_taken = getdate()
where  rack_id = @rack_id
and    upper(trim(coalesce(@action, ''))) = 'GET'
and    curr_user is null
and    exists (select 1 from peldram_employees e
               where e.emp_num = @emp_num and e.dismissed = 'N' and e.lab_code = labrack_racks.lab_code);

update labrack_racks
set    curr_user = null, curr_station = null, date_taken = null
where  rack_id = @rack_id
and    upper(trim(coalesce(@action, ''))) = 'PUT'
and    exists (select 1 from peldram_employees e
               where e.emp_num = @emp_num and e.dismissed = 'N' and e.lab_code = labrack_racks.lab_code
               and   (e.is_admin = 1
                      or (labrack_racks.curr_user = @emp_num
                          and labrack_racks.curr_station = trim(coalesce(@station, '')))));

insert into labrack_rack_log (rack_id, emp_num, station, action, error, logged_at)
select @rack_id, @emp_num, trim(coalesce(@station, '')), @action,
       case when upper(trim(coalesce(@action, ''))) not in ('GET', 'PUT') then 3
            when r.rack_id is null then 2
            when not exists (select 1 from peldram_employees e
                             where e.emp_num = @emp_num and e.dismissed = 'N' and e.lab_code = r.lab_code) then 4
            when upper(trim(coalesce(@action, ''))) = 'GET' and r.curr_user = @emp_num and r.curr_station = trim(coalesce(@station, '')) then 0
            when upper(trim(coalesce(@action, ''))) = 'PUT' and r.curr_user is null then 0
            else 1
       end,
       getdate()
from   (select 1) one
left   join labrack_racks r on r.rack_id = @rack_id;

-- The answer: the request just logged, with the rack's holder as it is now.
select h.error                            as ERROR,
       h.curr_user                        as CURR_USER,
       h.curr_station                     as CURR_STATION,
       case h.error
           when 0 then case when upper(trim(coalesce(@action, ''))) = 'GET'
                            then 'Rack ' || h.rack_desc || ' taken by ' || h.holder_name || ' at ' || h.curr_station || '.'
                            else 'Rack ' || h.rack_desc || ' returned to the queue.' end
           when 1 then case when upper(trim(coalesce(@action, ''))) = 'GET'
                            then 'Rack ' || h.rack_desc || ' is in use by ' || h.holder_name || ' at ' || h.curr_station
                                 || ' since ' || substr(h.date_taken, 1, 16) || '. Choose another rack.'
                            else 'Rack ' || h.rack_desc || ' is held by ' || h.holder_name || ' at ' || h.curr_station
                                 || '; only that station can return it.' end
           when 2 then 'Rack ' || @rack_id || ' does not exist.'
           when 4 then 'Employee ' || coalesce(@emp_num, 'null') || ' is not an active employee of the laboratory; '
                       || case when upper(trim(coalesce(@action, ''))) = 'GET' then 'the rack was not taken.'
                               else 'the rack was not given back.' end
           else 'Unknown rack action ''' || coalesce(@action, '') || ''': use GET or PUT.'
       end                                as MESSAGE,
       @rack_id                           as RACK_ID,
       h.rack_desc                        as RACK_DESC
from   (select l.error,
               r.rack_desc,
               r.curr_user,
               r.curr_station,
               r.date_taken,
               case when r.curr_user is null then ''
                    else coalesce(trim(e.first_name) || ' ' || trim(e.last_name), 'employee ' || r.curr_user)
               end as holder_name
        from   labrack_rack_log l
        left   join labrack_racks r      on r.rack_id = l.rack_id
        left   join peldram_employees e  on e.emp_num = r.curr_user
        where  l.log_id = (select max(log_id) from labrack_rack_log)) h;
