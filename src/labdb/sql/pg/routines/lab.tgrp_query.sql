-- The SCREEN results of a sample (its latest run, with @histories = 'Y' the
-- earlier runs after it); as lab.dbo.tgrp_query of the embedded lab database.
create or replace function lab.tgrp_query(testgroup text, labid integer, labcode text, status text, histories text)
returns table ("LAB_ID" integer, "RUN_NO" integer, "STATUS" text, "WHITE_METAL" text, "BABBITT" text,
               "PRECIPITATE" text, "SILT" text, "DEBRIS" text, "DIRT" text, "APPEARANCE" text, "ODOR" text,
               "H2O_EMUL" text, "H2O_FREE" text, "STATUS_VISUAL" integer, "STATUS_SPAT" integer,
               "STATUS_IMAGE" integer, "DATE_UPDATED" text)
language plpgsql stable security definer set search_path = pg_catalog, pg_temp
as $$
begin
    if upper(trim(coalesce(testgroup, ''))) <> 'SCREEN' then
        perform lab.raise_error(50000, 'Test group ''' || coalesce(testgroup, '') || ''' keeps no screening results.');
    end if;
    return query
    select t.lab_id, t.run_no, t.status, r.white_metal, r.babbitt, r.precipitate, r.silt, r.debris, r.dirt,
           r.appearance, r.odor, r.h2o_emul, r.h2o_free,
           coalesce(r.status_visual, -1),
           coalesce(r.status_spat, -1),
           coalesce(r.status_image, case when s.do_picture = 1 then -1 else 0 end),
           r.date_updated
    from   lab.samples s
    join   lab.lab_tracking t      on t.lab_id = s.lab_id and t.test_group = 'SCREEN'
    left   join lab.testgroup_screen r on r.lab_id = t.lab_id and r.run_no = t.run_no
    join   (select max(x.run_no) as run_no
            from   lab.lab_tracking x
            where  x.lab_id = labid and x.test_group = 'SCREEN') latest on true
    where  s.lab_id = labid
    and    s.lab_code = trim(labcode)
    and    exists (select 1 from lab.lab_tracking c
                   where  c.lab_id = s.lab_id and c.test_group = 'SCREEN' and c.run_no = latest.run_no
                   and    (nullif(trim(tgrp_query.status), '') is null or c.status = trim(tgrp_query.status) collate lab.nocase))
    and    (t.run_no = latest.run_no or upper(trim(coalesce(histories, 'N'))) = 'Y')
    order  by t.run_no desc;
end $$;
