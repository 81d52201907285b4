-- labrack: sample racks, who holds them, the queue of outstanding work and
-- the instrument batches.

-- A rack is held by one employee at one station (curr_user and
-- curr_station) from a "GET" until the "PUT" that gives it back.
create table labrack_racks (
    rack_id       integer primary key,
    rack_desc     text not null unique collate nocase,
    lab_code      text not null collate nocase,
    curr_user     integer,
    curr_station  text collate nocase,
    date_taken    text,
    check ((curr_user is null) = (curr_station is null))
);

-- Up to 20 bottles per rack; a sample stands on one rack at a time.
create table labrack_rack_positions (
    rack_id   integer not null references labrack_racks (rack_id),
    position  integer not null check (position between 1 and 20),
    lab_id    integer not null unique references lab_samples (lab_id),
    primary key (rack_id, position)
);

-- Every take and give-back that was asked for, with its answer.
create table labrack_rack_log (
    log_id     integer primary key,
    rack_id    integer not null,
    emp_num    integer,
    station    text,
    action     text,
    error      integer not null,
    logged_at  text not null
);

-- Who holds a rack, in the words the rack screen shows.
create view labrack_rack_holders as
select r.rack_id,
       r.rack_desc,
       r.curr_user,
       r.curr_station,
       case when r.curr_user is null then ''
            else coalesce(trim(e.first_name) || ' ' || trim(e.last_name), 'employee ' || r.curr_user)
       end as holder_name,
       case when r.curr_user is null then 'Available'
            else 'In use by ' || coalesce(trim(e.first_name) || ' ' || trim(e.last_name), 'employee ' || r.curr_user)
                 || ' at ' || r.curr_station || ' since ' || substr(r.date_taken, 1, 16)
       end as status_text
from   labrack_racks r
left   join peldram_employees e on e.emp_num = r.curr_user;

-- Instruments that run batches of one test group.
create table labrack_instruments (
    instrument_id  text primary key collate nocase,
    test_group     text not null collate nocase references lab_test_groups (test_group),
    description    text not null,
    positions      integer not null
);

insert into labrack_instruments (instrument_id, test_group, description, positions) values
    ('KF01',  'KF',       'Karl Fischer titrator 1',      24),
    ('TANA1', 'TAN AUTO', 'Automatic acid number titrator', 30),
    ('PC002', 'PrtCount', 'Particle counter 2',            1);

-- Instrument batches: open until closed with the name of their export file.
create table labrack_batches (
    batch_id        integer primary key,
    batch_name      text not null unique collate nocase,
    instrument_id   text not null collate nocase references labrack_instruments (instrument_id),
    test_group      text not null collate nocase,
    lab_code        text not null collate nocase,
    date_created    text not null,
    date_updated    text,
    date_completed  text,
    file_name       text,
    export_dir      text
);

-- The positions of a batch: a sample (its lab number) or a blank or a
-- standard without one.
create table labrack_batch_samples (
    batch_id     integer not null references labrack_batches (batch_id),
    position     integer not null check (position >= 1),
    sample_id    text,
    sample_type  text,
    weight       numeric check (typeof(weight) in ('integer', 'real', 'null')),
    emp_num      integer,
    primary key (batch_id, position)
);

create trigger labrack_batch_samples_added after insert on labrack_batch_samples
begin update labrack_batches set date_updated = getdate() where batch_id = new.batch_id; end;
create trigger labrack_batch_samples_removed after delete on labrack_batch_samples
begin update labrack_batches set date_updated = getdate() where batch_id = old.batch_id; end;

-- The instrument batch log as the stations read it.
create view labrack_instrument_batch_log as
select b.batch_id        as BATCH_ID,
       b.batch_name      as BATCH_NAME,
       b.instrument_id   as INSTRUMENT_ID,
       b.test_group      as TEST_GROUP,
       b.lab_code        as LAB_CODE,
       b.date_created    as DATE_CREATED,
       b.date_updated    as DATE_UPDATED,
       b.date_completed  as DATE_COMPLETED,
       b.file_name       as FILENAME,
       (select count(*) from labrack_batch_samples s where s.batch_id = b.batch_id) as SAMPLE_COUNT,
       b.export_dir      as EXPORT_DIR
from   labrack_batches b;
