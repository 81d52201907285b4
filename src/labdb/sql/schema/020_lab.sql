-- lab: the samples, their tests per test group (lab_tracking) and the
-- results that the test groups store.
--
-- Text keys compare without regard to letter case, as on the laboratory's
-- server. Times are text 'yyyy-MM-dd HH:mm:ss[.zzz]'.

-- Priority codes of the queue; rank 1 is the most pressing.
create table lab_priority_codes (
    priority     text primary key collate nocase,
    rank         integer not null unique,
    description  text not null
);

insert into lab_priority_codes (priority, rank, description) values
    ('CRITICAL', 1, 'samples that have a severe result'),
    ('URGENT',   2, 'samples older than 48 hours'),
    ('RUSH',     3, 'rush samples'),
    ('RETEST',   4, 'retests'),
    ('NORMAL',   5, 'ordinary samples');

-- Test groups. Weighed groups keep a weight per run in lab_testgroup_<x>.
create table lab_test_groups (
    test_group   text primary key collate nocase,
    description  text not null,
    is_weighed   integer not null default 0 check (is_weighed in (0, 1))
);

insert into lab_test_groups (test_group, description, is_weighed) values
    ('SCREEN',      'Visual and water screening',        0),
    ('KF',          'Water by Karl Fischer titration',   1),
    ('TAN MAN',     'Acid number, manual titration',     1),
    ('TAN AUTO',    'Acid number, automatic titrator',   1),
    ('TBN',         'Base number',                       1),
    ('SpecGravity', 'Specific gravity',                  1),
    ('PrtCount',    'Particle count',                    0);

create table lab_samples (
    lab_id             integer primary key,
    work_order_no      text not null unique,
    lab_code           text not null collate nocase,
    component_code     text not null,
    received_datetime  text not null,
    priority           text not null default 'NORMAL' collate nocase
                       references lab_priority_codes (priority),
    do_picture         integer not null default 0 check (do_picture in (0, 1)),
    desired_weight     numeric
);

-- One row per test run of a sample in a test group. A sample's current
-- test of a group is its highest run.
create table lab_lab_tracking (
    lab_id          integer not null references lab_samples (lab_id),
    test_group      text not null collate nocase references lab_test_groups (test_group),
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
create table lab_testgroup_screen (
    lab_id         integer not null references lab_samples (lab_id),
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
create table lab_testgroup_kf (
    lab_id integer not null references lab_samples (lab_id), run_no integer not null,
    weight numeric, result numeric, date_added text not null, date_completed text, completed_by integer,
    primary key (lab_id, run_no)
);
create table lab_testgroup_tanman (
    lab_id integer not null references lab_samples (lab_id), run_no integer not null,
    weight numeric, result numeric, date_added text not null, date_completed text, completed_by integer,
    primary key (lab_id, run_no)
);
create table lab_testgroup_tanauto (
    lab_id integer not null references lab_samples (lab_id), run_no integer not null,
    weight numeric, result numeric, date_added text not null, date_completed text, completed_by integer,
    primary key (lab_id, run_no)
);
create table lab_testgroup_tbn (
    lab_id integer not null references lab_samples (lab_id), run_no integer not null,
    weight numeric, result numeric, date_added text not null, date_completed text, completed_by integer,
    primary key (lab_id, run_no)
);
create table lab_testgroup_SpecGravity (
    lab_id integer not null references lab_samples (lab_id), run_no integer not null,
    weight numeric, result numeric, date_added text not null, date_completed text, completed_by integer,
    primary key (lab_id, run_no)
);

-- Every weighed run with its weight, whichever table holds it.
create view lab_weighed_runs as
select 'KF' as test_group, lab_id, run_no, weight, date_completed from lab_testgroup_kf
union all
select 'TAN MAN', lab_id, run_no, weight, date_completed from lab_testgroup_tanman
union all
select 'TAN AUTO', lab_id, run_no, weight, date_completed from lab_testgroup_tanauto
union all
select 'TBN', lab_id, run_no, weight, date_completed from lab_testgroup_tbn
union all
select 'SpecGravity', lab_id, run_no, weight, date_completed from lab_testgroup_SpecGravity;

-- A weight must be a number: the stations send it as text ('1.25').
create trigger lab_lab_tracking_weight before update of weight on lab_lab_tracking
when typeof(new.weight) not in ('integer', 'real', 'null')
begin select raise_error(8114, 'Error converting data type varchar to numeric.'); end;
create trigger lab_testgroup_kf_weight before update of weight on lab_testgroup_kf
when typeof(new.weight) not in ('integer', 'real', 'null')
begin select raise_error(8114, 'Error converting data type varchar to numeric.'); end;
create trigger lab_testgroup_tanman_weight before update of weight on lab_testgroup_tanman
when typeof(new.weight) not in ('integer', 'real', 'null')
begin select raise_error(8114, 'Error converting data type varchar to numeric.'); end;
create trigger lab_testgroup_tanauto_weight before update of weight on lab_testgroup_tanauto
when typeof(new.weight) not in ('integer', 'real', 'null')
begin select raise_error(8114, 'Error converting data type varchar to numeric.'); end;
create trigger lab_testgroup_tbn_weight before update of weight on lab_testgroup_tbn
when typeof(new.weight) not in ('integer', 'real', 'null')
begin select raise_error(8114, 'Error converting data type varchar to numeric.'); end;
create trigger lab_testgroup_SpecGravity_weight before update of weight on lab_testgroup_SpecGravity
when typeof(new.weight) not in ('integer', 'real', 'null')
begin select raise_error(8114, 'Error converting data type varchar to numeric.'); end;

-- A new run of a weighed test group gets its row in the group's table; a
-- rerun of an ordinary sample makes it a retest.
create trigger lab_lab_tracking_new_run after insert on lab_lab_tracking
begin
    insert into lab_testgroup_kf (lab_id, run_no, date_added)
    select new.lab_id, new.run_no, new.date_added where new.test_group = 'KF';
    insert into lab_testgroup_tanman (lab_id, run_no, date_added)
    select new.lab_id, new.run_no, new.date_added where new.test_group = 'TAN MAN';
    insert into lab_testgroup_tanauto (lab_id, run_no, date_added)
    select new.lab_id, new.run_no, new.date_added where new.test_group = 'TAN AUTO';
    insert into lab_testgroup_tbn (lab_id, run_no, date_added)
    select new.lab_id, new.run_no, new.date_added where new.test_group = 'TBN';
    insert into lab_testgroup_SpecGravity (lab_id, run_no, date_added)
    select new.lab_id, new.run_no, new.date_added where new.test_group = 'SpecGravity';
    update lab_samples set priority = 'RETEST'
    where  lab_id = new.lab_id and new.run_no > 1 and priority = 'NORMAL';
end;

-- A run that ends closes its row in the weighed group's table too.
create trigger lab_lab_tracking_run_ends after update of status on lab_lab_tracking
when new.status <> 'READY' and old.status = 'READY'
begin
    update lab_testgroup_kf set date_completed = coalesce(new.date_completed, getdate())
    where new.test_group = 'KF' and lab_id = new.lab_id and run_no = new.run_no and date_completed is null;
    update lab_testgroup_tanman set date_completed = coalesce(new.date_completed, getdate())
    where new.test_group = 'TAN MAN' and lab_id = new.lab_id and run_no = new.run_no and date_completed is null;
    update lab_testgroup_tanauto set date_completed = coalesce(new.date_completed, getdate())
    where new.test_group = 'TAN AUTO' and lab_id = new.lab_id and run_no = new.run_no and date_completed is null;
    update lab_testgroup_tbn set date_completed = coalesce(new.date_completed, getdate())
    where new.test_group = 'TBN' and lab_id = new.lab_id and run_no = new.run_no and date_completed is null;
    update lab_testgroup_SpecGravity set date_completed = coalesce(new.date_completed, getdate())
    where new.test_group = 'SpecGravity' and lab_id = new.lab_id and run_no = new.run_no and date_completed is null;
end;

-- Particle counts of a PrtCount run, per size channel (counts in the
-- sample volume).
create table lab_testgroup_prtcount (
    lab_id         integer not null references lab_samples (lab_id),
    run_no         integer not null,
    instrument_id  text not null,
    file_name      text,
    method         text not null,
    sample_volume  real not null check (sample_volume > 0),
    factor_volume  real not null,
    pc2m integer, pc5m integer, pc15m integer, pc25m integer, pc50m integer, pc100m integer, pc200m integer,
    emp_num        integer,
    date_imported  text not null,
    primary key (lab_id, run_no)
);

-- Test actions a station may apply to an open run instead of results.
create table lab_test_action_codes (
    action       text primary key collate nocase,
    description  text not null,
    new_run      integer not null default 0 check (new_run in (0, 1))
);

insert into lab_test_action_codes (action, description, new_run) values
    ('CANCEL',   'Test cancelled at the bench',          0),
    ('NOSAMPLE', 'Not enough sample for the test',       0),
    ('RERUN',    'Run repeated: a new run was added',    1);

create table lab_test_actions (
    action_id    integer primary key,
    lab_id       integer not null,
    test_group   text not null,
    run_no       integer not null,
    action       text not null,
    emp_num      integer,
    action_date  text not null
);
