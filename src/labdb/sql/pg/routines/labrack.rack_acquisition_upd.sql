-- Takes a rack ("GET") or gives it back ("PUT", by its holder or an admin
-- of the rack's lab); the same rules, log and
-- answer (ERROR 0 to 4, CURR_USER, CURR_STATION, MESSAGE, RACK_ID,
-- RACK_DESC) as labrack.dbo.rack_acquisition_upd of the embedded lab
-- database. The rack's row is locked first (select ... for update), so two
-- stations asking for one rack are answered one after the other.
create or replace function labrack.rack_acquisition_upd(rack_id integer, emp_num integer, station text, action text)
returns table ("ERROR" integer, "CURR_USER" integer, "CURR_STATION" text, "MESSAGE" text, "RACK_ID" integer,
               "RACK_DESC" text)
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
    verb    text := upper(trim(coalesce(action, '')));
    place   text := trim(coalesce(station, ''));
    rack    record;
    holder  record;
    active  boolean;
    admin   boolean;
    error   integer;
    message text;
begin
    select r.* into rack from labrack.racks r where r.rack_id = rack_acquisition_upd.rack_id for update;
    -- An active employee of the rack's lab.
    active := exists (select 1 from peldram.employees e
                      where e.emp_num = rack_acquisition_upd.emp_num and e.dismissed = 'N'
                      and   e.lab_code = rack.lab_code);
    admin := active and exists (select 1 from peldram.employees e
                                where e.emp_num = rack_acquisition_upd.emp_num and e.is_admin = 1);

    if rack.rack_id is not null and active then
        if verb = 'GET' and rack.curr_user is null then
            update labrack.racks r
            set    curr_user = rack_acquisition_upd.emp_num, curr_station = place, date_taken = lab.getdate()
            where  r.rack_id = rack.rack_id;
        elsif verb = 'PUT' and (admin or (rack.curr_user = rack_acquisition_upd.emp_num
                                          and rack.curr_station = place collate lab.nocase)) then
            update labrack.racks r
            set    curr_user = null, curr_station = null, date_taken = null
            where  r.rack_id = rack.rack_id;
        end if;
        select r.* into rack from labrack.racks r where r.rack_id = rack_acquisition_upd.rack_id;
    end if;

    error := case when verb not in ('GET', 'PUT') then 3
                  when rack.rack_id is null then 2
                  when not active then 4
                  when verb = 'GET' and rack.curr_user = rack_acquisition_upd.emp_num
                       and rack.curr_station = place collate lab.nocase then 0
                  when verb = 'PUT' and rack.curr_user is null then 0
                  else 1
             end;
    insert into labrack.rack_log (rack_id, emp_num, station, action, error, logged_at)
    values (rack_acquisition_upd.rack_id, rack_acquisition_upd.emp_num, place, action, error, lab.getdate());

    select h.* into holder from labrack.rack_holders h where h.rack_id = rack_acquisition_upd.rack_id;
    message := case error
        when 0 then case when verb = 'GET'
                         then 'Rack ' || holder.rack_desc || ' taken by ' || holder.holder_name || ' at '
                              || holder.curr_station || '.'
                         else 'Rack ' || holder.rack_desc || ' returned to the queue.' end
        when 1 then case when verb = 'GET'
                         then 'Rack ' || holder.rack_desc || ' is in use by ' || holder.holder_name || ' at '
                              || holder.curr_station || ' since ' || substr(rack.date_taken, 1, 16)
                              || '. Choose another rack.'
                         else 'Rack ' || holder.rack_desc || ' is held by ' || holder.holder_name || ' at '
                              || holder.curr_station || '; only that station can return it.' end
        when 2 then 'Rack ' || rack_acquisition_upd.rack_id || ' does not exist.'
        when 4 then 'Employee ' || coalesce(rack_acquisition_upd.emp_num::text, 'null')
                    || ' is not an active employee of the laboratory; '
                    || case when verb = 'GET' then 'the rack was not taken.' else 'the rack was not given back.' end
        else 'Unknown rack action ''' || coalesce(action, '') || ''': use GET or PUT.'
    end;
    return query select error, holder.curr_user, holder.curr_station, message, rack_acquisition_upd.rack_id,
                        holder.rack_desc;
end $$;
