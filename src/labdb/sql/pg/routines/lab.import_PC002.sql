-- Imports the seven channel counts of a particle count into the sample's
-- open PrtCount run and completes it; the same checks (and numbers), effects
-- and answer as Lab.dbo.import_PC002 of the embedded lab database. The
-- sample volume reads as the embedded database reads text as a number: its
-- leading digits and first point.
create or replace function lab."import_PC002"(labnumber text, instrumentid text, filename text, labcode text, method text,
                                   "sampleVolume" text, "factorVolume" double precision, pc2m text, pc5m text,
                                   pc15m text, pc25m text, pc50m text, pc100m text, pc200m text, empnum integer,
                                   test text)
returns table ("STATUS" text, "LAB_ID" integer, "RUN_NO" integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
    counts text[] := array[trim($8), trim($9), trim($10), trim($11), trim($12), trim($13), trim($14)];
    volume double precision;
begin
    if not exists (select 1 from labrack.instruments i
                   where  i.instrument_id = trim($2) and i.test_group = 'PrtCount') then
        perform lab.raise_error(50000, 'Unknown instrument ''' || coalesce(trim($2), '')
                                       || ''' for particle counts.');
    end if;
    if exists (select 1 from unnest(counts) c where coalesce(c, '') <> '' and c ~ '[^0-9]') then
        perform lab.raise_error(8114, 'Error converting data type varchar to int.');
    end if;
    volume := ('0' || substring(trim(coalesce($6, '')) from '^[0-9]*\.?[0-9]*'))::double precision;
    if trim(coalesce($6, '')) = '' or volume <= 0 or trim($6) ~ '[^0-9.]' then
        perform lab.raise_error(8114, 'Error converting data type varchar to float.');
    end if;
    if not exists (select 1 from lab.lab_tracking t join lab.samples s on s.lab_id = t.lab_id
                   where  ltrim(s.work_order_no, '0') = ltrim(trim($1), '0')
                   and    s.lab_code = trim($4)
                   and    t.test_group = 'PrtCount'
                   and    t.status = 'READY') then
        perform lab.raise_error(50000, 'Lab number ' || coalesce(trim($1), 'null') || ' has no open PrtCount test.');
    end if;
    if $15 is not null and not exists (select 1 from peldram.employees e
                                       where e.emp_num = $15 and e.dismissed = 'N' and e.lab_code = trim($4)) then
        perform lab.raise_error(50000, 'Employee ' || $15 || ' is not an active employee of the laboratory.');
    end if;

    if upper(trim(coalesce($16, 'N'))) <> 'Y' then
        insert into lab.testgroup_prtcount as p
               (lab_id, run_no, instrument_id, file_name, method, sample_volume, factor_volume,
                pc2m, pc5m, pc15m, pc25m, pc50m, pc100m, pc200m, emp_num, date_imported)
        select t.lab_id, t.run_no, upper(trim($2)), $3, coalesce($5, 'ISO4406'), volume, coalesce($7, 1),
               nullif(counts[1], '')::integer, nullif(counts[2], '')::integer, nullif(counts[3], '')::integer,
               nullif(counts[4], '')::integer, nullif(counts[5], '')::integer, nullif(counts[6], '')::integer,
               nullif(counts[7], '')::integer, $15, lab.getdate()
        from   lab.lab_tracking t
        join   lab.samples s on s.lab_id = t.lab_id
        where  ltrim(s.work_order_no, '0') = ltrim(trim($1), '0')
        and    s.lab_code = trim($4)
        and    t.test_group = 'PrtCount'
        and    t.status = 'READY'
        on conflict (lab_id, run_no) do update
        set    instrument_id = excluded.instrument_id, file_name = excluded.file_name, method = excluded.method,
               sample_volume = excluded.sample_volume, factor_volume = excluded.factor_volume,
               pc2m = excluded.pc2m, pc5m = excluded.pc5m, pc15m = excluded.pc15m, pc25m = excluded.pc25m,
               pc50m = excluded.pc50m, pc100m = excluded.pc100m, pc200m = excluded.pc200m,
               emp_num = excluded.emp_num, date_imported = excluded.date_imported;

        update lab.lab_tracking t
        set    status = 'DONE', date_completed = lab.getdate(), completed_by = $15
        where  t.test_group = 'PrtCount'
        and    t.status = 'READY'
        and    t.lab_id in (select s.lab_id from lab.samples s
                            where  ltrim(s.work_order_no, '0') = ltrim(trim($1), '0')
                            and    s.lab_code = trim($4));
    end if;

    return query
    select t.status, t.lab_id, t.run_no
    from   lab.lab_tracking t
    join   lab.samples s on s.lab_id = t.lab_id
    where  ltrim(s.work_order_no, '0') = ltrim(trim($1), '0')
    and    s.lab_code = trim($4)
    and    t.test_group = 'PrtCount'
    and    t.run_no = (select max(x.run_no) from lab.lab_tracking x
                       where x.lab_id = t.lab_id and x.test_group = t.test_group);
end $$;
