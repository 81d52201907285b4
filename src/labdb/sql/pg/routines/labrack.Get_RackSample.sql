-- Where a sample stands (rack and position), by lab number or lab id; as
-- labrack.dbo.Get_RackSample of the embedded lab database. @test changes
-- nothing.
create or replace function labrack."Get_RackSample"(lab_number text, lab_code text, lab_id integer, test_group text,
                                         weight_required integer, "showWeighed" integer, status text, test text)
returns table ("RACK_DESC" text, "RACK_ID" integer, "POSITION" integer, "LAB_ID" integer, "WORK_ORDER_NO" text,
               "TEST_GROUP" text, "RUN_NO" integer, "STATUS" text)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
select r.rack_desc, r.rack_id, p.position, s.lab_id, s.work_order_no, t.test_group, t.run_no, t.status
from   lab.samples s
join   labrack.rack_positions p  on p.lab_id = s.lab_id
join   labrack.racks r           on r.rack_id = p.rack_id
join   lab.lab_tracking t        on t.lab_id = s.lab_id
join   lab.test_groups g         on g.test_group = t.test_group
left   join lab.weighed_runs w
       on w.lab_id = t.lab_id and w.run_no = t.run_no and w.test_group = t.test_group collate lab.nocase
where  s.lab_code = trim($2)
-- The samples of the lab number when one is given, otherwise the lab id's:
-- two branches, so that each can use its index.
and    s.lab_id in (select x.lab_id from lab.samples x
                    where  ltrim(x.work_order_no, '0') = ltrim(trim($1), '0')
                    and    nullif(trim($1), '') is not null
                    union all
                    select $3 where nullif(trim($1), '') is null)
and    ($3 is null or s.lab_id = $3)
and    (nullif(trim($4), '') is null or t.test_group = trim($4))
and    t.run_no = (select max(x.run_no) from lab.lab_tracking x
                   where x.lab_id = t.lab_id and x.test_group = t.test_group)
and    (nullif(trim($7), '') is null or t.status = trim($7) collate lab.nocase)
and    (coalesce($5, 0) = 0 or g.is_weighed = 1)
and    (coalesce($6, 1) <> 0 or w.weight is null)
order  by t.test_group;
$$;
