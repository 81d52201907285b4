-- Work instructions. SCREEN's own comes first; PRESCREEN's also matches a
-- search for "SCREEN;" (a plain substring test); TBN's is not published yet.
insert into sop.documents (DOC_NO, Test_Group, DOC_ID, DOC_TYPE, TITLE, REVISION) values
    (1, 'SCREEN;VISUAL;SPAT;', 'LWI-SCR-014', 'pdf', 'Visual and water screening of oil samples', 'C'),
    (2, 'KF;',                 'LWI-KF-003',  'pdf', 'Water by coulometric Karl Fischer titration', 'F'),
    (3, 'TAN MAN;TAN AUTO;',   'LWI-TAN-007', 'pdf', 'Total acid number', 'B'),
    (4, 'PRESCREEN;',          'LWI-PRE-002', 'htm', 'Pre-screening of incoming bottles', 'A'),
    (5, 'TBN;',                'LWI-TBN-001', null,  'Total base number (draft)', null),
    (6, 'PrtCount;',           'LWI-PC-005',  'pdf', 'Particle count by light obscuration', 'D');
