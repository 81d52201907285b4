-- The priority codes with an icon present among the open tests of the lab's
-- queue, most pressing first; as labrack.dbo.get_rack_priority of the
-- embedded lab database. @test changes nothing.
create or replace function labrack.get_rack_priority(lab_code text, test_group text, spat integer, visual integer,
                                          weight_required integer, "isWeighed" integer, test integer)
returns table ("PRIORITY" text)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
select pc.priority
from   lab.priority_codes pc
where  pc.priority <> 'NORMAL'
and    exists (select 1
               from   labrack.queue q
               where  q.priority = pc.priority
               and    q.lab_code = trim($1)
               and    (nullif(trim($2), '') is null or q.test_group = trim($2))
               and    (coalesce($3, 0) <> -1 or q.status_spat <> 0)
               and    (coalesce($4, 0) <> -1 or q.status_visual <> 0)
               and    (coalesce($5, 0) = 0 or q.group_is_weighed = 1)
               and    ($6 is null or q.sample_weighed = $6))
order  by pc.rank;
$$;
