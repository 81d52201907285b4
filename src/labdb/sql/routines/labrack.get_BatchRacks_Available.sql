-- procedure labrack.dbo.get_BatchRacks_Available
-- param @instrument_id text
-- param @test_group text
-- readonly
-- Racks whose samples can go on the instrument: racks holding open tests
-- of the test group that are in no open batch yet, in queue order. An
-- instrument that does not run the test group has none.
select q.rack_desc                  as RACK_DESC,
       q.rack_id                    as RACK_ID,
       count(*)                     as SAMPLES,
       sum(q.sample_weighed)        as WEIGHED,
       min(q.received_datetime)     as OLDEST_RECEIVED
from   labrack_queue q
join   labrack_instruments i on i.instrument_id = trim(@instrument_id) and i.test_group = q.test_group
where  q.test_group = trim(@test_group)
and    not exists (select 1
                   from   labrack_batch_samples bs
                   join   labrack_batches b on b.batch_id = bs.batch_id
                   where  b.date_completed is null
                   and    b.test_group = q.test_group
                   and    ltrim(bs.sample_id, '0') = ltrim(q.work_order_no, '0'))
group  by q.rack_id
order  by min(q.priority_rank), min(q.received_datetime), q.rack_desc;
