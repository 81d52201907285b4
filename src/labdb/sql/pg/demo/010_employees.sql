-- Demo staff of lab ZLVMIS (passwords in the README) and one of another lab.
-- The demo's passwords are published, so their hashes are made at a low
-- cost that keeps a demo login quick; sampledesk-labdb password sets a
-- real one at the full cost.
insert into peldram.employees
       (emp_num, first_name, last_name, lab_code, func_group, job_desc, supervisor_id, dismissed, is_admin)
values (1001, 'Mara',  'Ostrova',  'ZLVMIS', 'SCREENING', 'Technician',  1004, 'N', 0),
       (1002, ' Tomas ', ' Velde ', 'ZLVMIS', 'SCREENING', 'Technician', 1004, 'N', 0),
       (1003, 'Ines',  'Kallio',   'ZLVMIS', 'WEIGHING',  'Technician',  1004, 'N', 0),
       (1004, 'Petra', 'Lindqvist','ZLVMIS', 'SCREENING', 'Supervisor',  null, 'N', 1),
       (1005, 'Oskar', 'Brenner',  'ZLVMIS', 'SCREENING', 'Technician',  1004, 'Y', 0),
       (2001, 'Lena',  'Marsh',    'QRTNEX', 'SCREENING', 'Technician',  null, 'N', 0);

update peldram.employees e
set    password_hash = peldram.password_hash(d.password, 6), password_lookup = peldram.password_lookup(d.password)
from   (values (1001, 'bench1'), (1002, 'bench2'), (1003, 'bench3'), (1004, 'admin1'), (1005, 'gone1'),
               (2001, 'other1')) d (emp_num, password)
where  e.emp_num = d.emp_num;
