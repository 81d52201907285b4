-- Stores the SCREEN results of one run and completes the test when asked;
-- the same checks, effects and answer (LAB_STATUS, SAMPLE_PRIORITY, LAB_ID,
-- RUN_NO) as lab.dbo.tgrp_Screen_upd of the embedded lab database.
create or replace function lab."tgrp_Screen_upd"(labid integer, saveaction text, testgroup text, white_metal text, babbitt text,
                                      precipitate text, silt text, debris text, dirt text, appearance text,
                                      odor text, h2o_emul text, h2o_free text, completed text, runno integer,
                                      status_visual integer, status_spat integer, status_image integer)
returns table ("LAB_STATUS" text, "SAMPLE_PRIORITY" text, "LAB_ID" integer, "RUN_NO" integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
    run integer;
    severe boolean;
begin
    if upper(trim(coalesce(testgroup, ''))) <> 'SCREEN' then
        perform lab.raise_error(50000, 'Test group ''' || coalesce(testgroup, '') || ''' keeps no screening results.');
    end if;
    if upper(trim(coalesce(saveaction, ''))) <> 'UPDATE' then
        perform lab.raise_error(50000, 'Unknown save action ''' || coalesce(saveaction, '') || ''': use UPDATE.');
    end if;
    if upper(trim(coalesce(completed, ''))) not in ('Y', 'N') then
        perform lab.raise_error(50000, '@completed must be ''Y'' or ''N''.');
    end if;
    if not exists (select 1 from lab.lab_tracking t
                   where  t.lab_id = labid and t.test_group = 'SCREEN' and (runno is null or t.run_no = runno)) then
        perform lab.raise_error(50000, 'Sample ' || coalesce(labid::text, 'null') || ' has no SCREEN test'
                                       || case when runno is null then '' else ' run ' || runno end || '.');
    end if;
    run := coalesce(runno, (select max(t.run_no) from lab.lab_tracking t
                            where t.lab_id = labid and t.test_group = 'SCREEN'));

    insert into lab.testgroup_screen as r
           (lab_id, run_no, white_metal, babbitt, precipitate, silt, debris, dirt, appearance, odor, h2o_emul,
            h2o_free, status_visual, status_spat, status_image, date_updated)
    values (labid, run,
            nullif(trim(white_metal), ''), nullif(trim(babbitt), ''), nullif(trim(precipitate), ''),
            nullif(trim(silt), ''), nullif(trim(debris), ''), nullif(trim(dirt), ''),
            nullif(trim(appearance), ''), nullif(trim(odor), ''), nullif(trim(h2o_emul), ''),
            nullif(trim(h2o_free), ''),
            case when status_visual = 0 then 0 else -1 end,
            case when status_spat = 0 then 0 else -1 end,
            case when status_image = 0 then 0 else -1 end,
            lab.getdate())
    on conflict (lab_id, run_no) do update
    set    white_metal = excluded.white_metal, babbitt = excluded.babbitt, precipitate = excluded.precipitate,
           silt = excluded.silt, debris = excluded.debris, dirt = excluded.dirt, appearance = excluded.appearance,
           odor = excluded.odor, h2o_emul = excluded.h2o_emul, h2o_free = excluded.h2o_free,
           status_visual = excluded.status_visual, status_spat = excluded.status_spat,
           status_image = excluded.status_image, date_updated = excluded.date_updated;

    select 'HEAVY' in (r.white_metal, r.babbitt, r.precipitate, r.silt, r.debris, r.dirt)
           or r.appearance = 'GLYCL' or '>10%' in (r.h2o_emul, r.h2o_free)
    into   severe
    from   lab.testgroup_screen r
    where  r.lab_id = labid and r.run_no = run;
    severe := coalesce(severe, false);

    update lab.lab_tracking t
    set    status = case when upper(trim(completed)) = 'N' then 'READY'
                         when severe then 'PENDING'
                         else 'DONE' end,
           date_completed = case when upper(trim(completed)) = 'N' then null
                                 else coalesce(t.date_completed, lab.getdate()) end
    where  t.lab_id = labid and t.test_group = 'SCREEN' and t.run_no = run;

    if severe then
        update lab.samples s set priority = 'CRITICAL' where s.lab_id = labid;
    end if;

    return query
    select t.status, s.priority, t.lab_id, t.run_no
    from   lab.lab_tracking t
    join   lab.samples s on s.lab_id = t.lab_id
    where  t.lab_id = labid and t.test_group = 'SCREEN' and t.run_no = run;
end $$;
