-- Demo samples of lab ZLVMIS and their tests. The work order number is the
-- lab id written with eight digits. Fixed times in March 2024.
--
--   801-820  SCREEN, rack SCR-101 (full rack)          841-846  SCREEN reruns, rack SCR-104
--   821-832  SCREEN, rack SCR-102 (gaps)               847-856  SCREEN, rack SCR-105 (water done)
--   833-840  SCREEN, rack SCR-103 (urgent)             857      SCREEN, rack SCR-106 (position 20)
--   858-861  SCREEN, rack SCR-107 (all done)           501-512  KF and TBN, rack WGT-201
--   513-520  TAN MAN, TAN AUTO, SpecGravity, WGT-202   591      KF done, batch KF01-0006
--   601-606  PrtCount, rack PC-301                     901      lab QRTNEX, rack QRT-001

insert into lab.samples
       (lab_id, work_order_no, lab_code, component_code, received_datetime, priority, do_picture, desired_weight)
values
    -- SCR-101
    (801, '00000801', 'ZLVMIS', 'ENG', '2024-03-11 07:40:00', 'NORMAL', 1, null),
    (802, '00000802', 'ZLVMIS', 'HYD', '2024-03-11 07:41:00', 'NORMAL', 0, 2.5),
    (803, '00000803', 'ZLVMIS', 'GBX', '2024-03-11 07:43:00', 'NORMAL', 0, null),
    (804, '00000804', 'ZLVMIS', 'ENG', '2024-03-11 07:44:00', 'RUSH',   0, null),
    (805, '00000805', 'ZLVMIS', 'CMP', '2024-03-11 07:46:00', 'NORMAL', 1, null),
    (806, '00000806', 'ZLVMIS', 'HYD', '2024-03-11 07:47:00', 'NORMAL', 0, null),
    (807, '00000807', 'ZLVMIS', 'TRN', '2024-03-11 07:49:00', 'NORMAL', 0, null),
    (808, '00000808', 'ZLVMIS', 'ENG', '2024-03-11 07:50:00', 'NORMAL', 0, null),
    (809, '00000809', 'ZLVMIS', 'TRB', '2024-03-11 07:52:00', 'NORMAL', 1, null),
    (810, '00000810', 'ZLVMIS', 'GBX', '2024-03-11 07:53:00', 'NORMAL', 0, 5.0),
    (811, '00000811', 'ZLVMIS', 'ENG', '2024-03-11 07:55:00', 'NORMAL', 0, null),
    (812, '00000812', 'ZLVMIS', 'HYD', '2024-03-11 07:56:00', 'NORMAL', 0, null),
    (813, '00000813', 'ZLVMIS', 'CMP', '2024-03-11 07:58:00', 'NORMAL', 1, null),
    (814, '00000814', 'ZLVMIS', 'ENG', '2024-03-11 07:59:00', 'NORMAL', 0, null),
    (815, '00000815', 'ZLVMIS', 'TRN', '2024-03-11 08:01:00', 'RUSH',   0, null),
    (816, '00000816', 'ZLVMIS', 'ENG', '2024-03-11 08:02:00', 'NORMAL', 0, null),
    (817, '00000817', 'ZLVMIS', 'GBX', '2024-03-11 08:04:00', 'NORMAL', 1, null),
    (818, '00000818', 'ZLVMIS', 'HYD', '2024-03-11 08:05:00', 'NORMAL', 0, null),
    (819, '00000819', 'ZLVMIS', 'ENG', '2024-03-11 08:07:00', 'NORMAL', 0, null),
    (820, '00000820', 'ZLVMIS', 'TRB', '2024-03-11 08:08:00', 'NORMAL', 0, null),
    -- SCR-102
    (821, '00000821', 'ZLVMIS', 'ENG', '2024-03-11 09:02:00', 'NORMAL',   1, null),
    (822, '00000822', 'ZLVMIS', 'GBX', '2024-03-11 09:05:00', 'CRITICAL', 1, null),
    (823, '00000823', 'ZLVMIS', 'HYD', '2024-03-11 09:11:00', 'CRITICAL', 0, null),
    (824, '00000824', 'ZLVMIS', 'ENG', '2024-03-11 09:14:00', 'NORMAL',   0, null),
    (825, '00000825', 'ZLVMIS', 'CMP', '2024-03-11 09:20:00', 'NORMAL',   0, null),
    (826, '00000826', 'ZLVMIS', 'TRN', '2024-03-11 09:23:00', 'RUSH',     1, null),
    (827, '00000827', 'ZLVMIS', 'ENG', '2024-03-11 09:29:00', 'NORMAL',   0, null),
    (828, '00000828', 'ZLVMIS', 'HYD', '2024-03-11 09:32:00', 'NORMAL',   0, null),
    (829, '00000829', 'ZLVMIS', 'GBX', '2024-03-11 09:38:00', 'NORMAL',   0, null),
    (830, '00000830', 'ZLVMIS', 'ENG', '2024-03-11 09:41:00', 'NORMAL',   0, null),
    (831, '00000831', 'ZLVMIS', 'TRB', '2024-03-11 09:47:00', 'NORMAL',   0, null),
    (832, '00000832', 'ZLVMIS', 'ENG', '2024-03-11 09:50:00', 'NORMAL',   0, null),
    -- SCR-103: received more than 48 hours before the others
    (833, '00000833', 'ZLVMIS', 'ENG', '2024-03-08 14:10:00', 'URGENT', 0, null),
    (834, '00000834', 'ZLVMIS', 'HYD', '2024-03-08 14:12:00', 'URGENT', 0, null),
    (835, '00000835', 'ZLVMIS', 'GBX', '2024-03-08 14:15:00', 'URGENT', 0, null),
    (836, '00000836', 'ZLVMIS', 'ENG', '2024-03-08 14:17:00', 'URGENT', 0, null),
    (837, '00000837', 'ZLVMIS', 'CMP', '2024-03-08 14:20:00', 'URGENT', 0, null),
    (838, '00000838', 'ZLVMIS', 'ENG', '2024-03-08 14:22:00', 'URGENT', 0, null),
    (839, '00000839', 'ZLVMIS', 'TRN', '2024-03-08 14:25:00', 'URGENT', 0, null),
    (840, '00000840', 'ZLVMIS', 'HYD', '2024-03-08 14:27:00', 'URGENT', 0, null),
    -- SCR-104: reruns
    (841, '00000841', 'ZLVMIS', 'ENG', '2024-03-11 11:00:00', 'RETEST', 1, null),
    (842, '00000842', 'ZLVMIS', 'HYD', '2024-03-11 11:04:00', 'RETEST', 1, null),
    (843, '00000843', 'ZLVMIS', 'GBX', '2024-03-11 11:08:00', 'RETEST', 1, null),
    (844, '00000844', 'ZLVMIS', 'ENG', '2024-03-11 11:12:00', 'RETEST', 1, null),
    (845, '00000845', 'ZLVMIS', 'CMP', '2024-03-11 11:16:00', 'RETEST', 1, null),
    (846, '00000846', 'ZLVMIS', 'TRB', '2024-03-11 11:20:00', 'RETEST', 1, null),
    -- SCR-105: water screened, visual screening outstanding
    (847, '00000847', 'ZLVMIS', 'ENG', '2024-03-12 08:00:00', 'NORMAL',   1, null),
    (848, '00000848', 'ZLVMIS', 'HYD', '2024-03-12 08:02:00', 'NORMAL',   1, null),
    (849, '00000849', 'ZLVMIS', 'GBX', '2024-03-12 08:04:00', 'NORMAL',   1, null),
    (850, '00000850', 'ZLVMIS', 'ENG', '2024-03-12 08:06:00', 'NORMAL',   1, null),
    (851, '00000851', 'ZLVMIS', 'CMP', '2024-03-12 08:08:00', 'NORMAL',   0, null),
    (852, '00000852', 'ZLVMIS', 'TRN', '2024-03-12 08:10:00', 'NORMAL',   0, null),
    (853, '00000853', 'ZLVMIS', 'ENG', '2024-03-12 08:12:00', 'NORMAL',   0, null),
    (854, '00000854', 'ZLVMIS', 'HYD', '2024-03-12 08:14:00', 'NORMAL',   0, null),
    (855, '00000855', 'ZLVMIS', 'GBX', '2024-03-12 08:16:00', 'CRITICAL', 0, null),
    (856, '00000856', 'ZLVMIS', 'ENG', '2024-03-12 08:18:00', 'NORMAL',   0, null),
    -- SCR-106
    (857, '00000857', 'ZLVMIS', 'ENG', '2024-03-12 07:15:00', 'RUSH', 0, null),
    -- SCR-107: all done
    (858, '00000858', 'ZLVMIS', 'ENG', '2024-03-07 10:00:00', 'NORMAL', 0, null),
    (859, '00000859', 'ZLVMIS', 'HYD', '2024-03-07 10:03:00', 'NORMAL', 0, null),
    (860, '00000860', 'ZLVMIS', 'GBX', '2024-03-07 10:06:00', 'NORMAL', 0, null),
    (861, '00000861', 'ZLVMIS', 'ENG', '2024-03-07 10:09:00', 'NORMAL', 0, null),
    -- WGT-201: KF and TBN
    (501, '00000501', 'ZLVMIS', 'ENG', '2024-03-11 13:00:00', 'NORMAL', 0, 1.0),
    (502, '00000502', 'ZLVMIS', 'HYD', '2024-03-11 13:02:00', 'NORMAL', 0, 1.0),
    (503, '00000503', 'ZLVMIS', 'GBX', '2024-03-11 13:04:00', 'NORMAL', 0, 1.0),
    (504, '00000504', 'ZLVMIS', 'ENG', '2024-03-11 13:06:00', 'NORMAL', 0, 1.0),
    (505, '00000505', 'ZLVMIS', 'TRB', '2024-03-11 13:08:00', 'RUSH',   0, 1.0),
    (506, '00000506', 'ZLVMIS', 'CMP', '2024-03-11 13:10:00', 'NORMAL', 0, 1.0),
    (507, '00000507', 'ZLVMIS', 'ENG', '2024-03-11 13:12:00', 'NORMAL', 0, 2.0),
    (508, '00000508', 'ZLVMIS', 'ENG', '2024-03-11 13:14:00', 'NORMAL', 0, 2.0),
    (509, '00000509', 'ZLVMIS', 'ENG', '2024-03-11 13:16:00', 'NORMAL', 0, 2.0),
    (510, '00000510', 'ZLVMIS', 'ENG', '2024-03-11 13:18:00', 'NORMAL', 0, 2.0),
    (511, '00000511', 'ZLVMIS', 'ENG', '2024-03-11 13:20:00', 'NORMAL', 0, 2.0),
    (512, '00000512', 'ZLVMIS', 'ENG', '2024-03-11 13:22:00', 'NORMAL', 0, 2.0),
    -- WGT-202: acid number and specific gravity
    (513, '00000513', 'ZLVMIS', 'TRB', '2024-03-12 10:00:00', 'NORMAL', 0, 5.0),
    (514, '00000514', 'ZLVMIS', 'TRB', '2024-03-12 10:02:00', 'NORMAL', 0, 5.0),
    (515, '00000515', 'ZLVMIS', 'HYD', '2024-03-12 10:04:00', 'NORMAL', 0, 5.0),
    (516, '00000516', 'ZLVMIS', 'CMP', '2024-03-12 10:06:00', 'NORMAL', 0, 5.0),
    (517, '00000517', 'ZLVMIS', 'HYD', '2024-03-12 10:08:00', 'NORMAL', 0, 5.0),
    (518, '00000518', 'ZLVMIS', 'GBX', '2024-03-12 10:10:00', 'NORMAL', 0, null),
    (519, '00000519', 'ZLVMIS', 'GBX', '2024-03-12 10:12:00', 'NORMAL', 0, null),
    (520, '00000520', 'ZLVMIS', 'TRN', '2024-03-12 10:14:00', 'NORMAL', 0, null),
    -- KF sample of the closed batch, on no rack
    (591, '00000591', 'ZLVMIS', 'ENG', '2024-03-10 15:00:00', 'NORMAL', 0, 1.0),
    -- PC-301: particle counts
    (601, '00000601', 'ZLVMIS', 'HYD', '2024-03-12 09:30:00', 'NORMAL', 0, null),
    (602, '00000602', 'ZLVMIS', 'HYD', '2024-03-12 09:32:00', 'NORMAL', 0, null),
    (603, '00000603', 'ZLVMIS', 'TRB', '2024-03-12 09:34:00', 'NORMAL', 0, null),
    (604, '00000604', 'ZLVMIS', 'TRB', '2024-03-12 09:36:00', 'RUSH',   0, null),
    (605, '00000605', 'ZLVMIS', 'HYD', '2024-03-12 09:38:00', 'NORMAL', 0, null),
    (606, '00000606', 'ZLVMIS', 'HYD', '2024-03-12 09:40:00', 'NORMAL', 0, null),
    -- another laboratory's sample, never in ZLVMIS's queue
    (901, '00000901', 'QRTNEX', 'ENG', '2024-03-11 07:00:00', 'RUSH', 0, null);

-- Tests: every sample's runs, open (READY) unless stated.
insert into lab.lab_tracking (lab_id, test_group, run_no, status, date_added)
select lab_id, 'SCREEN', 1, 'READY', received_datetime
from   lab.samples
where  lab_id between 801 and 861 or lab_id = 901;

update lab.lab_tracking
set    status = 'DONE', date_completed = '2024-03-11 15:20:00', completed_by = 1001
where  test_group = 'SCREEN' and lab_id in (821, 838, 854, 856, 858, 859, 860, 861);
update lab.lab_tracking
set    status = 'PENDING', date_completed = '2024-03-11 15:25:00', completed_by = 1001
where  test_group = 'SCREEN' and lab_id in (822, 855);

-- Reruns on SCR-104: run 1 done, run 2 open; 845 is on its third run.
update lab.lab_tracking
set    status = 'DONE', date_completed = '2024-03-11 16:00:00', completed_by = 1002
where  test_group = 'SCREEN' and lab_id between 841 and 846;
insert into lab.lab_tracking (lab_id, test_group, run_no, status, class, date_added, date_completed, completed_by)
values (845, 'SCREEN', 2, 'DONE', 'RERUN', '2024-03-11 16:00:00', '2024-03-12 09:00:00', 1002);
insert into lab.lab_tracking (lab_id, test_group, run_no, status, class, date_added)
values (841, 'SCREEN', 2, 'READY', 'RERUN', '2024-03-11 16:00:00'),
       (842, 'SCREEN', 2, 'READY', 'RERUN', '2024-03-11 16:00:00'),
       (843, 'SCREEN', 2, 'READY', 'RERUN', '2024-03-11 16:00:00'),
       (844, 'SCREEN', 2, 'READY', 'RERUN', '2024-03-11 16:00:00'),
       (845, 'SCREEN', 3, 'READY', 'RERUN', '2024-03-12 09:00:00'),
       (846, 'SCREEN', 2, 'READY', 'RERUN', '2024-03-11 16:00:00');

-- Weighed test groups (their result rows follow from the trigger).
insert into lab.lab_tracking (lab_id, test_group, run_no, status, date_added)
select lab_id,
       case when lab_id between 501 and 506 then 'KF'
            when lab_id between 507 and 512 then 'TBN'
            when lab_id between 513 and 515 then 'TAN MAN'
            when lab_id between 516 and 517 then 'TAN AUTO'
            when lab_id between 518 and 520 then 'SpecGravity'
            else 'KF' end,
       1, 'READY', received_datetime
from   lab.samples
where  lab_id between 501 and 520 or lab_id = 591;

-- Particle counts.
insert into lab.lab_tracking (lab_id, test_group, run_no, status, date_added)
select lab_id, 'PrtCount', 1, 'READY', received_datetime from lab.samples where lab_id between 601 and 606;

-- Stored SCREEN results.
insert into lab.testgroup_screen
       (lab_id, run_no, white_metal, babbitt, precipitate, silt, debris, dirt, appearance, odor, h2o_emul, h2o_free,
        status_visual, status_spat, status_image, date_updated)
values
    -- 806: visual screening done, water not yet
    (806, 1, 'NONE', 'NONE', 'NONE', 'VLITE', 'NONE', 'NONE', 'NORML', 'NORML', null, null, 0, -1, 0, '2024-03-11 10:15:00'),
    -- 821: done; 822: done with heavy debris, awaiting review
    (821, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NORML', 'NORML', 'NEG', 'NEG', 0, 0, 0, '2024-03-11 15:20:00'),
    (822, 1, 'LIGHT', 'NONE', 'VLITE', 'MODER', 'HEAVY', 'LTMOD', 'HAZY', 'BURNT', '0.1%', 'NEG', 0, 0, 0, '2024-03-11 15:25:00'),
    -- 824: visual done; 825: water done
    (824, 1, 'NONE', 'VLITE', 'NONE', 'NONE', 'NONE', 'VLITE', 'NORML', 'NORML', null, null, 0, -1, -1, '2024-03-11 14:40:00'),
    (825, 1, null, null, null, null, null, null, null, null, 'NEG', '0.1%', -1, 0, -1, '2024-03-11 14:45:00'),
    -- 838 done
    (838, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NORML', 'NORML', 'NEG', 'NEG', 0, 0, 0, '2024-03-11 15:20:00'),
    -- SCR-104 earlier runs
    (841, 1, 'NONE', 'NONE', 'NONE', 'LIGHT', 'NONE', 'NONE', 'HAZY', 'NORML', '0.5%', 'NEG', 0, 0, 0, '2024-03-11 16:00:00'),
    (842, 1, 'VLITE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NORML', 'NORML', 'NEG', 'NEG', 0, 0, 0, '2024-03-11 16:00:00'),
    (843, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'LIGHT', 'NONE', 'NORML', 'SOLVT', 'NEG', 'NEG', 0, 0, 0, '2024-03-11 16:00:00'),
    (844, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'MILKY', 'NORML', '2.0%', '0.5%', 0, 0, 0, '2024-03-11 16:00:00'),
    (845, 1, 'NONE', 'NONE', 'VLITE', 'NONE', 'NONE', 'NONE', 'NORML', 'NORML', 'NEG', 'NEG', 0, 0, 0, '2024-03-11 16:00:00'),
    (845, 2, 'NONE', 'NONE', 'LIGHT', 'NONE', 'NONE', 'NONE', 'NORML', 'NORML', 'NEG', 'NEG', 0, 0, 0, '2024-03-12 09:00:00'),
    (846, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'LAYRD', 'NORML', 'NEG', '1.0%', 0, 0, 0, '2024-03-11 16:00:00'),
    -- SCR-105: water screened on every open sample
    (847, 1, null, null, null, null, null, null, null, null, 'NEG', 'NEG', -1, 0, -1, '2024-03-12 09:10:00'),
    (848, 1, null, null, null, null, null, null, null, null, 'NEG', 'NEG', -1, 0, -1, '2024-03-12 09:10:00'),
    (849, 1, null, null, null, null, null, null, null, null, '0.1%', 'NEG', -1, 0, -1, '2024-03-12 09:10:00'),
    (850, 1, null, null, null, null, null, null, null, null, 'NEG', 'NEG', -1, 0, -1, '2024-03-12 09:10:00'),
    (851, 1, null, null, null, null, null, null, null, null, 'NEG', 'NEG', -1, 0, 0, '2024-03-12 09:10:00'),
    (852, 1, null, null, null, null, null, null, null, null, 'NEG', '0.5%', -1, 0, 0, '2024-03-12 09:10:00'),
    (853, 1, null, null, null, null, null, null, null, null, 'NEG', 'NEG', -1, 0, 0, '2024-03-12 09:10:00'),
    (854, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NORML', 'NORML', 'NEG', 'NEG', 0, 0, 0, '2024-03-12 09:40:00'),
    (855, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'GLYCL', 'NORML', '5.0%', 'NEG', 0, 0, 0, '2024-03-12 09:45:00'),
    (856, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NORML', 'NORML', 'NEG', 'NEG', 0, 0, 0, '2024-03-12 09:50:00'),
    -- SCR-107
    (858, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NORML', 'NORML', 'NEG', 'NEG', 0, 0, 0, '2024-03-07 12:00:00'),
    (859, 1, 'NONE', 'NONE', 'NONE', 'VLITE', 'NONE', 'NONE', 'NORML', 'NORML', 'NEG', 'NEG', 0, 0, 0, '2024-03-07 12:00:00'),
    (860, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NORML', 'NORML', 'NEG', '0.1%', 0, 0, 0, '2024-03-07 12:00:00'),
    (861, 1, 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NONE', 'NORML', 'AMMON', 'NEG', 'NEG', 0, 0, 0, '2024-03-07 12:00:00');

-- Weights already taken, and the finished weighed runs.
update lab.testgroup_kf  set weight = 1.02 where lab_id = 501 and run_no = 1;
update lab.testgroup_kf  set weight = 0.98 where lab_id = 502 and run_no = 1;
update lab.testgroup_kf  set weight = 1.10 where lab_id = 503 and run_no = 1;
update lab.testgroup_tbn set weight = 2.01 where lab_id = 507 and run_no = 1;
update lab.lab_tracking  set weight = 2.01 where lab_id = 507 and test_group = 'TBN';
update lab.testgroup_tanman set weight = 5.03 where lab_id = 513 and run_no = 1;
update lab.lab_tracking  set weight = 5.03 where lab_id = 513 and test_group = 'TAN MAN';
update lab.testgroup_SpecGravity set weight = 12.4, result = 0.872 where lab_id = 520 and run_no = 1;
update lab.lab_tracking  set weight = 12.4, status = 'DONE', date_completed = '2024-03-12 11:30:00', completed_by = 1003
where  lab_id = 520 and test_group = 'SpecGravity';
update lab.testgroup_kf  set weight = 0.95, result = 112 where lab_id = 591 and run_no = 1;
update lab.lab_tracking  set status = 'DONE', date_completed = '2024-03-11 16:30:00', completed_by = 1003
where  lab_id = 591 and test_group = 'KF';

-- A finished particle count.
insert into lab.testgroup_prtcount
       (lab_id, run_no, instrument_id, file_name, method, sample_volume, factor_volume,
        pc2m, pc5m, pc15m, pc25m, pc50m, pc100m, pc200m, emp_num, date_imported)
values (606, 1, 'PC002', 'USER_INTERFACE', 'ISO4406', 10, 1, 15230, 4120, 388, 97, 12, 2, 0, 1003, '2024-03-12 10:30:00');
update lab.lab_tracking set status = 'DONE', date_completed = '2024-03-12 10:30:00', completed_by = 1003
where  lab_id = 606 and test_group = 'PrtCount';
