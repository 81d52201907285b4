-- Outstanding work per test group of the lab: open tests on racks, the
-- racks they stand on and, for weighed groups (isWeighed 1), how many
-- samples still wait for their weight; as the table-valued function
-- labrack.dbo.TBL_TestGroup_Count of the embedded lab database. The columns
-- are named in lower case, as a plain text names them unquoted.
create or replace function labrack.tbl_testgroup_count(lab_code text, test_group text)
returns table (test_group text, description text, isweighed integer, outstanding bigint, racks bigint,
               to_weigh bigint)
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
select g.test_group::text,
       g.description,
       g.is_weighed,
       count(q.lab_id),
       count(distinct q.rack_id),
       count(q.lab_id) filter (where g.is_weighed = 1 and q.sample_weighed = 0)
from   lab.test_groups g
left   join labrack.queue q on q.test_group = g.test_group and q.lab_code = trim($1)
where  nullif(trim($2), '') is null or g.test_group = trim($2)
group  by g.test_group, g.description, g.is_weighed
order  by g.test_group;
$$;
