-- procedure Lab.dbo.import_PC002
-- param @labnumber text
-- param @instrumentid text
-- param @filename text = null
-- param @labcode text
-- param @method text = 'ISO4406'
-- param @sampleVolume text
-- param @factorVolume float = 1
-- param @pc2m text = null
-- param @pc5m text = null
-- param @pc15m text = null
-- param @pc25m text = null
-- param @pc50m text = null
-- param @pc100m text = null
-- param @pc200m text = null
-- param @empnum int = null
-- param @test text = 'N'
-- Imports the seven channel counts of a particle count (2 to 200 um; an
-- empty count was not measured) into the sample's open PrtCount run and
-- completes the run. Counts and the sample volume come as text and must be
-- numbers. @test = 'Y' checks the call and stores nothing. Answers the
-- run's STATUS (DONE once imported). An employee named must be an active
-- one of the lab.
select raise_error(50000, 'Unknown instrument ''' || coalesce(trim(@instrumentid), '') || ''' for particle counts.')
where  not exists (select 1 from labrack_instruments
                   where  instrument_id = trim(@instrumentid) and test_group = 'PrtCount');

select raise_error(8114, 'Error converting data type varchar to int.')
where  exists (select 1
               from   (select @pc2m as v union all select @pc5m union all select @pc15m union all select @pc25m
                       union all select @pc50m union all select @pc100m union all select @pc200m) c
               where  trim(coalesce(c.v, '')) <> '' and trim(c.v) glob '*[^0-9]*');

select raise_error(8114, 'Error converting data type varchar to float.')
where  trim(coalesce(@sampleVolume, '')) = ''
or     cast(trim(@sampleVolume) as real) <= 0
or     trim(@sampleVolume) glob '*[^0-9.]*';

select raise_error(50000, 'Lab number ' || coalesce(trim(@labnumber), 'null') || ' has no open PrtCount test.')
where  not exists (select 1 from lab_lab_tracking t join lab_samples s on s.lab_id = t.lab_id
                   where  ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0')
                   and    s.lab_code = trim(@labcode)
                   and    t.test_group = 'PrtCount'
                   and    t.status = 'READY');

select raise_error(50000, 'Employee ' || @empnum || ' is not an active employee of the laboratory.')
where  @empnum is not null
and    not exists (select 1 from peldram_employees e
                   where  e.emp_num = @empnum and e.dismissed = 'N' and e.lab_code = trim(@labcode));

insert into lab_testgroup_prtcount
       (lab_id, run_no, instrument_id, file_name, method, sample_volume, factor_volume,
        pc2m, pc5m, pc15m, pc25m, pc50m, pc100m, pc200m, emp_num, date_imported)
select t.lab_id, t.run_no, upper(trim(@instrumentid)), @filename, coalesce(@method, 'ISO4406'),
       cast(trim(@sampleVolume) as real), coalesce(@factorVolume, 1),
       cast(nullif(trim(@pc2m), '') as integer), cast(nullif(trim(@pc5m), '') as integer),
       cast(nullif(trim(@pc15m), '') as integer), cast(nullif(trim(@pc25m), '') as integer),
       cast(nullif(trim(@pc50m), '') as integer), cast(nullif(trim(@pc100m), '') as integer),
       cast(nullif(trim(@pc200m), '') as integer), @empnum, getdate()
from   lab_lab_tracking t
join   lab_samples s on s.lab_id = t.lab_id
where  upper(trim(coalesce(@test, 'N'))) <> 'Y'
and    ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0')
and    s.lab_code = trim(@labcode)
and    t.test_group = 'PrtCount'
and    t.status = 'READY'
on conflict (lab_id, run_no) do update
set    instrument_id = excluded.instrument_id, file_name = excluded.file_name, method = excluded.method,
       sample_volume = excluded.sample_volume, factor_volume = excluded.factor_volume,
       pc2m = excluded.pc2m, pc5m = excluded.pc5m, pc15m = excluded.pc15m, pc25m = excluded.pc25m,
       pc50m = excluded.pc50m, pc100m = excluded.pc100m, pc200m = excluded.pc200m,
       emp_num = excluded.emp_num, date_imported = excluded.date_imported;

update lab_lab_tracking
set    status = 'DONE', date_completed = getdate(), completed_by = @empnum
where  upper(trim(coalesce(@test, 'N'))) <> 'Y'
and    test_group = 'PrtCount'
and    status = 'READY'
and    lab_id in (select s.lab_id from lab_samples s
                  where  ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0')
                  and    s.lab_code = trim(@labcode));

select t.status      as STATUS,
       t.lab_id      as LAB_ID,
       t.run_no      as RUN_NO
from   lab_lab_tracking t
join   lab_samples s on s.lab_id = t.lab_id
where  ltrim(s.work_order_no, '0') = ltrim(trim(@labnumber), '0')
and    s.lab_code = trim(@labcode)
and    t.test_group = 'PrtCount'
and    t.run_no = (select max(x.run_no) from lab_lab_tracking x
                   where x.lab_id = t.lab_id and x.test_group = t.test_group);
