-- lab: the samples, their tests per test group (lab_tracking) and the
-- results that the test groups store.
--
-- Text keys compare without regard to letter case (lab.nocase). Times are text 'yyyy-MM-dd HH:mm:ss[.zzz]'.

-- Priority codes of the queue; rank 1 is the most pressing.
create table lab.priority_codes (
    priority     text collate lab.nocase primary key,
    rank         integer not null unique,
    description  text not null
);

insert into lab.priority_codes (priority, rank, description) values
    ('CRITICAL', 1, 'samples that have a severe result'),
    ('URGENT',   2, 'samples older than 48 hours'),
    ('RUSH',     3, 'rush samples'),
    ('RETEST',   4, 'retests'),
    ('NORMAL',   5, 'ordinary samples');

-- Test groups. Weighed groups keep a weight per run in lab_testgroup_<x>.
create table lab.test_groups (
    test_group   text collate lab.nocase primary key,
    description  text not null,
    is_weighed   integer not null default 0 check (is_weighed in (0, 1))
);

insert into lab.test_groups (test_group, description, is_weighed) values
    ('SCREEN',      'Visual and water screening',        0),
    ('KF',          'Water by Karl Fischer titration',   1),
    ('TAN MAN',     'Acid number, manual titration',     1),
    ('TAN AUTO',    'Acid number, automatic titrator',   1),
    ('TBN',         'Base number',                       1),
    ('SpecGravity', 'Specific gravity',                  1),
    ('PrtCount',    'Particle count',                    0);

create table lab.samples (
    lab_id             integer primary key,
    work_order_no      text not null unique,
    lab_code           text collate lab.nocase not null,
    component_code     text not null,
    received_datetime  text not null,
    priority           text collate lab.nocase not null default 'NORMAL'
                       references lab.priority_codes (priority),
    do_picture         integer not null default 0 check (do_picture in (0, 1)),
    desired_weight     numeric
);

-- One row per test run of a sample in a test group. A sample's current
-- test of a group is its highest run.
create table lab.lab_tracking (
    lab_id          integer not null references lab.samples (lab_id),
    test_group      text collate lab.nocase not null references lab.test_groups (test_group),
    run_no          integer not null check (run_no >= 1),
    status          text not null default 'READY' check (status in ('READY', 'PENDING', 'DONE')),
    class           text not null default 'ROUTINE',
    weight          numeric,
    comments        text,
    date_added      text not null,
    date_completed  text,
    completed_by    integer,
    primary key (lab_id, test_group, run_no)
);

-- SCREEN results per run: the ten ratings (codes of the four rating scales)
-- and the completion statuses of the three categories (0 done, -1 not).
create table lab.testgroup_screen (
    lab_id         integer not null references lab.samples (lab_id),
    run_no         integer not null,
    white_metal    text constraint white_metal_on_amount_scale check (white_metal in ('NONE', 'VLITE', 'LIGHT', 'LTMOD', 'MODER', 'MDHVY', 'HEAVY')),
    babbitt        text constraint babbitt_on_amount_scale check (babbitt in ('NONE', 'VLITE', 'LIGHT', 'LTMOD', 'MODER', 'MDHVY', 'HEAVY')),
    precipitate    text constraint precipitate_on_amount_scale check (precipitate in ('NONE', 'VLITE', 'LIGHT', 'LTMOD', 'MODER', 'MDHVY', 'HEAVY')),
    silt           text constraint silt_on_amount_scale check (silt in ('NONE', 'VLITE', 'LIGHT', 'LTMOD', 'MODER', 'MDHVY', 'HEAVY')),
    debris         text constraint debris_on_amount_scale check (debris in ('NONE', 'VLITE', 'LIGHT', 'LTMOD', 'MODER', 'MDHVY', 'HEAVY')),
    dirt           text constraint dirt_on_amount_scale check (dirt in ('NONE', 'VLITE', 'LIGHT', 'LTMOD', 'MODER', 'MDHVY', 'HEAVY')),
    appearance     text constraint appearance_on_appearance_scale check (appearance in ('NORML', 'LAYRD', 'MILKY', 'HAZY', 'GLYCL')),
    odor           text constraint odor_on_odor_scale check (odor in ('NORML', 'AMMON', 'BURNT', 'FREON', 'SOLVT', 'OTHER')),
    h2o_emul       text constraint h2o_emul_on_water_scale check (h2o_emul in ('NEG', '0.1%', '0.5%', '1.0%', '2.0%', '5.0%', '>10%')),
    h2o_free       text constraint h2o_free_on_water_scale check (h2o_free in ('NEG', '0.1%', '0.5%', '1.0%', '2.0%', '5.0%', '>10%')),
    status_visual  integer not null default -1 check (status_visual in (0, -1)),
    status_spat    integer not null default -1 check (status_spat in (0, -1)),
    status_image   integer not null default -1 check (status_image in (0, -1)),
    date_updated   text,
    primary key (lab_id, run_no)
);

-- The weighed test groups' result tables: one row per run, created with the
-- run; the station stores the weight, the instrument the result.
create table lab.testgroup_kf (
    lab_id integer not null references lab.samples (lab_id), run_no integer not null,
    weight numeric, result numeric, date_added text not null, date_completed text, completed_by integer,
    primary key (lab_id, run_no)
);
create table lab.testgroup_tanman (
    lab_id integer not null references lab.samples (lab_id), run_no integer not null,
    weight numeric, result numeric, date_added text not null, date_completed text, completed_by integer,
    primary key (lab_id, run_no)
);
create table lab.testgroup_tanauto (
    lab_id integer not null references lab.samples (lab_id), run_no integer not null,
    weight numeric, result numeric, date_added text not null, date_completed text, completed_by integer,
    primary key (lab_id, run_no)
);
create table lab.testgroup_tbn (
    lab_id integer not null references lab.samples (lab_id), run_no integer not null,
    weight numeric, result numeric, date_added text not null, date_completed text, completed_by integer,
    primary key (lab_id, run_no)
);
create table lab.testgroup_SpecGravity (
    lab_id integer not null references lab.samples (lab_id), run_no integer not null,
    weight numeric, result numeric, date_added text not null, date_completed text, completed_by integer,
    primary key (lab_id, run_no)
);

-- Every weighed run with its weight, whichever table holds it.
create view lab.weighed_runs as
select 'KF' as test_group, lab_id, run_no, weight, date_completed from lab.testgroup_kf
union all
select 'TAN MAN', lab_id, run_no, weight, date_completed from lab.testgroup_tanman
union all
select 'TAN AUTO', lab_id, run_no, weight, date_completed from lab.testgroup_tanauto
union all
select 'TBN', lab_id, run_no, weight, date_completed from lab.testgroup_tbn
union all
select 'SpecGravity', lab_id, run_no, weight, date_completed from lab.testgroup_SpecGravity;

-- Particle counts of a PrtCount run, per size channel (counts in the
-- sample volume).
create table lab.testgroup_prtcount (
    lab_id         integer not null references lab.samples (lab_id),
    run_no         integer not null,
    instrument_id  text not null,
    file_name      text,
    method         text not null,
    sample_volume  double precision not null check (sample_volume > 0),
    factor_volume  double precision not null,
    pc2m integer, pc5m integer, pc15m integer, pc25m integer, pc50m integer, pc100m integer, pc200m integer,
    emp_num        integer,
    date_imported  text not null,
    primary key (lab_id, run_no)
);

-- Test actions a station may apply to an open run instead of results.
create table lab.test_action_codes (
    action       text collate lab.nocase primary key,
    description  text not null,
    new_run      integer not null default 0 check (new_run in (0, 1))
);

insert into lab.test_action_codes (action, description, new_run) values
    ('CANCEL',   'Test cancelled at the bench',          0),
    ('NOSAMPLE', 'Not enough sample for the test',       0),
    ('RERUN',    'Run repeated: a new run was added',    1);

create table lab.test_actions (
    action_id    integer generated by default as identity primary key,
    lab_id       integer not null,
    test_group   text not null,
    run_no       integer not null,
    action       text not null,
    emp_num      integer,
    action_date  text not null
);

-- A new run of a weighed test group gets its row in the group's table; a
-- rerun of an ordinary sample makes it a retest.
create function lab.lab_tracking_new_run() returns trigger language plpgsql
as $$
begin
    case new.test_group
        when 'KF' then insert into lab.testgroup_kf (lab_id, run_no, date_added) values (new.lab_id, new.run_no, new.date_added);
        when 'TAN MAN' then insert into lab.testgroup_tanman (lab_id, run_no, date_added) values (new.lab_id, new.run_no, new.date_added);
        when 'TAN AUTO' then insert into lab.testgroup_tanauto (lab_id, run_no, date_added) values (new.lab_id, new.run_no, new.date_added);
        when 'TBN' then insert into lab.testgroup_tbn (lab_id, run_no, date_added) values (new.lab_id, new.run_no, new.date_added);
        when 'SpecGravity' then insert into lab.testgroup_SpecGravity (lab_id, run_no, date_added) values (new.lab_id, new.run_no, new.date_added);
        else null;
    end case;
    if new.run_no > 1 then
        update lab.samples set priority = 'RETEST' where lab_id = new.lab_id and priority = 'NORMAL';
    end if;
    return null;
end $$;
create trigger lab_tracking_new_run after insert on lab.lab_tracking
for each row execute function lab.lab_tracking_new_run();

-- A run that ends closes its row in the weighed group's table too.
create function lab.lab_tracking_run_ends() returns trigger language plpgsql
as $$
declare
    ended text := coalesce(new.date_completed, lab.getdate());
begin
    case new.test_group
        when 'KF' then update lab.testgroup_kf set date_completed = ended where lab_id = new.lab_id and run_no = new.run_no and date_completed is null;
        when 'TAN MAN' then update lab.testgroup_tanman set date_completed = ended where lab_id = new.lab_id and run_no = new.run_no and date_completed is null;
        when 'TAN AUTO' then update lab.testgroup_tanauto set date_completed = ended where lab_id = new.lab_id and run_no = new.run_no and date_completed is null;
        when 'TBN' then update lab.testgroup_tbn set date_completed = ended where lab_id = new.lab_id and run_no = new.run_no and date_completed is null;
        when 'SpecGravity' then update lab.testgroup_SpecGravity set date_completed = ended where lab_id = new.lab_id and run_no = new.run_no and date_completed is null;
        else null;
    end case;
    return null;
end $$;
create trigger lab_tracking_run_ends after update of status on lab.lab_tracking
for each row when (new.status <> 'READY' and old.status = 'READY')
execute function lab.lab_tracking_run_ends();
