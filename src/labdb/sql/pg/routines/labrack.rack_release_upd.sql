-- An administrator gives back a rack on its holder's behalf: the holder's
-- PUT through labrack.rack_acquisition_upd, then a RELEASE line in the
-- rack log naming the administrator; the same rules and answer as the
-- embedded lab database's labrack.dbo.rack_release_upd. The rack's row is
-- locked first, so a hold taken again meanwhile is never released.
create or replace function labrack.rack_release_upd(rack_id integer, emp_num integer, station text, holder integer,
                                         holder_station text)
returns table ("ERROR" integer, "CURR_USER" integer, "CURR_STATION" text, "MESSAGE" text, "RACK_ID" integer,
               "RACK_DESC" text)
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
    rack     record;
    given    record;
    admin    boolean;
    error    integer;
    message  text;
    name_of  text;
    admin_of text;
    now_of   text;
begin
    select r.* into rack from labrack.racks r where r.rack_id = rack_release_upd.rack_id for update;
    admin := exists (select 1 from peldram.employees e
                     where e.emp_num = rack_release_upd.emp_num and e.dismissed = 'N' and e.is_admin = 1);
    error := case when not admin then 5
                  when rack.rack_id is null then 2
                  when rack.curr_user is distinct from holder
                       or rack.curr_station is distinct from trim(coalesce(holder_station, '')) collate lab.nocase then 1
                  else 0
             end;
    if error = 0 then
        select a.* into given
        from   labrack.rack_acquisition_upd(rack_release_upd.rack_id, holder, trim(coalesce(holder_station, '')), 'PUT') a;
        if given."ERROR" <> 0 then
            error := 1;
        end if;
    end if;
    insert into labrack.rack_log (rack_id, emp_num, station, action, error, logged_at)
    values (rack_release_upd.rack_id, rack_release_upd.emp_num, trim(coalesce(station, '')), 'RELEASE', error,
            lab.getdate());

    select r.* into rack from labrack.racks r where r.rack_id = rack_release_upd.rack_id;
    select trim(e.first_name) || ' ' || trim(e.last_name) into name_of from peldram.employees e where e.emp_num = holder;
    select trim(e.first_name) || ' ' || trim(e.last_name) into admin_of
    from peldram.employees e where e.emp_num = rack_release_upd.emp_num;
    select coalesce(trim(e.first_name) || ' ' || trim(e.last_name), 'employee ' || rack.curr_user) into now_of
    from peldram.employees e where e.emp_num = rack.curr_user;
    message := case error
        when 0 then 'Rack ' || rack.rack_desc || ' released on behalf of ' || coalesce(name_of, 'employee ' || holder)
                    || ' by ' || coalesce(admin_of, 'employee ' || rack_release_upd.emp_num)
                    || '; it is back in the queue.'
        when 1 then case when rack.curr_user is null
                         then 'Rack ' || rack.rack_desc || ' is not held; nothing was released.'
                         else 'Rack ' || rack.rack_desc || ' is held by ' || coalesce(now_of, 'employee ' || rack.curr_user)
                              || ' at ' || rack.curr_station || ' now; nothing was released.' end
        when 2 then 'Rack ' || rack_release_upd.rack_id || ' does not exist.'
        else 'Employee ' || coalesce(rack_release_upd.emp_num::text, 'null')
             || ' is not an active administrator; the rack was not released.'
    end;
    return query select error, rack.curr_user, rack.curr_station::text, message, rack_release_upd.rack_id,
                        rack.rack_desc::text;
end $$;
