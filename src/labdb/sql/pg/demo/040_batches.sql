-- Instrument batches of the Karl Fischer titrator: KF01-0006 was run and
-- closed; KF01-0007 is open with a blank and two weighed samples.
insert into labrack.batches
       (batch_id, batch_name, instrument_id, test_group, lab_code, date_created, date_updated, date_completed, file_name, export_dir)
values (6, 'KF01-0006', 'KF01', 'KF', 'ZLVMIS', '2024-03-11 15:40:00', '2024-03-11 15:55:00', '2024-03-11 16:30:00',
        'KF01-0006.txt', '/srv/instruments/kf01'),
       (7, 'KF01-0007', 'KF01', 'KF', 'ZLVMIS', '2024-03-12 14:00:00', null, null, null, '/srv/instruments/kf01');

insert into labrack.batch_samples (batch_id, position, sample_id, sample_type, weight, emp_num) values
    (6, 1, null,       'BLANK',  null, null),
    (6, 2, '00000591', 'SAMPLE', 0.95, 1003),
    (7, 1, null,       'BLANK',  null, null),
    (7, 2, '00000501', 'SAMPLE', 1.02, 1003),
    (7, 3, '00000502', 'SAMPLE', 0.98, 1003);

-- The triggers stamped the batches with the time of creation; keep the
-- demo's own times.
update labrack.batches set date_updated = '2024-03-11 15:55:00' where batch_id = 6;
update labrack.batches set date_updated = '2024-03-12 14:05:00' where batch_id = 7;

-- New batches number on from the demo's.
select setval(pg_get_serial_sequence('labrack.batches', 'batch_id'), (select max(batch_id) from labrack.batches));
