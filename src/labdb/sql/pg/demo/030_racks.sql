-- Demo racks. SCR-105 is held by Tomas Velde at a VISUAL station, so taking
-- it elsewhere is refused until he gives it back.
insert into labrack.racks (rack_id, rack_desc, lab_code, curr_user, curr_station, date_taken) values
    (4101, 'SCR-101', 'ZLVMIS', null, null, null),
    (4102, 'SCR-102', 'ZLVMIS', null, null, null),
    (4103, 'SCR-103', 'ZLVMIS', null, null, null),
    (4104, 'SCR-104', 'ZLVMIS', null, null, null),
    (4105, 'SCR-105', 'ZLVMIS', 1002, 'VISUAL', '2024-03-12 09:30:00'),
    (4106, 'SCR-106', 'ZLVMIS', null, null, null),
    (4107, 'SCR-107', 'ZLVMIS', null, null, null),
    (4201, 'WGT-201', 'ZLVMIS', null, null, null),
    (4202, 'WGT-202', 'ZLVMIS', null, null, null),
    (4301, 'PC-301',  'ZLVMIS', null, null, null),
    (4901, 'QRT-001', 'QRTNEX', null, null, null);

-- SCR-101: a full rack, positions 1 to 20.
insert into labrack.rack_positions (rack_id, position, lab_id)
select 4101, lab_id - 800, lab_id from lab.samples where lab_id between 801 and 820;

-- SCR-102: twelve samples with gaps.
insert into labrack.rack_positions (rack_id, position, lab_id) values
    (4102, 1, 821), (4102, 2, 822), (4102, 3, 823), (4102, 5, 824), (4102, 6, 825), (4102, 8, 826),
    (4102, 9, 827), (4102, 11, 828), (4102, 12, 829), (4102, 15, 830), (4102, 16, 831), (4102, 19, 832);

-- SCR-103: eight samples.
insert into labrack.rack_positions (rack_id, position, lab_id)
select 4103, lab_id - 832, lab_id from lab.samples where lab_id between 833 and 840;

-- SCR-104: every second position.
insert into labrack.rack_positions (rack_id, position, lab_id)
select 4104, (lab_id - 840) * 2, lab_id from lab.samples where lab_id between 841 and 846;

-- SCR-105: ten samples.
insert into labrack.rack_positions (rack_id, position, lab_id)
select 4105, lab_id - 846, lab_id from lab.samples where lab_id between 847 and 856;

-- SCR-106: one sample, in the last position.
insert into labrack.rack_positions (rack_id, position, lab_id) values (4106, 20, 857);

-- SCR-107: four finished samples.
insert into labrack.rack_positions (rack_id, position, lab_id)
select 4107, lab_id - 857, lab_id from lab.samples where lab_id between 858 and 861;

insert into labrack.rack_positions (rack_id, position, lab_id)
select 4201, lab_id - 500, lab_id from lab.samples where lab_id between 501 and 512;
insert into labrack.rack_positions (rack_id, position, lab_id)
select 4202, lab_id - 512, lab_id from lab.samples where lab_id between 513 and 520;
insert into labrack.rack_positions (rack_id, position, lab_id)
select 4301, lab_id - 600, lab_id from lab.samples where lab_id between 601 and 606;
insert into labrack.rack_positions (rack_id, position, lab_id) values (4901, 1, 901);

insert into labrack.rack_log (rack_id, emp_num, station, action, error, logged_at)
values (4105, 1002, 'VISUAL', 'GET', 0, '2024-03-12 09:30:00');
