-- Demo staff of lab ZLVMIS (passwords in the README) and one of another lab.
insert into peldram_employees
       (emp_num, first_name, last_name, lab_code, func_group, job_desc, supervisor_id, dismissed, is_admin, password_hash,
        password_lookup)
values (1001, 'Mara',  'Ostrova',  'ZLVMIS', 'SCREENING', 'Technician',  1004, 'N', 0, password_hash('bench1'),
        password_lookup('bench1', (select salt from peldram_login_key))),
       (1002, ' Tomas ', ' Velde ', 'ZLVMIS', 'SCREENING', 'Technician', 1004, 'N', 0, password_hash('bench2'),
        password_lookup('bench2', (select salt from peldram_login_key))),
       (1003, 'Ines',  'Kallio',   'ZLVMIS', 'WEIGHING',  'Technician',  1004, 'N', 0, password_hash('bench3'),
        password_lookup('bench3', (select salt from peldram_login_key))),
       (1004, 'Petra', 'Lindqvist','ZLVMIS', 'SCREENING', 'Supervisor',  null, 'N', 1, password_hash('admin1'),
        password_lookup('admin1', (select salt from peldram_login_key))),
       (1005, 'Oskar', 'Brenner',  'ZLVMIS', 'SCREENING', 'Technician',  1004, 'Y', 0, password_hash('gone1'),
        password_lookup('gone1', (select salt from peldram_login_key))),
       (2001, 'Lena',  'Marsh',    'QRTNEX', 'SCREENING', 'Technician',  null, 'N', 0, password_hash('other1'),
        password_lookup('other1', (select salt from peldram_login_key)));
