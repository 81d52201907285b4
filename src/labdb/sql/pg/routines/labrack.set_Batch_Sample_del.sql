-- Removes one position from an open batch; the same answer (ERROR 0 to 2,
-- MESSAGE, BATCH_ID, POSITION) as labrack.dbo.set_Batch_Sample_del of the
-- embedded lab database.
create or replace function labrack."set_Batch_Sample_del"(batch_id integer, "position" integer)
returns table ("ERROR" integer, "MESSAGE" text, "BATCH_ID" integer, "POSITION" integer)
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
    removed integer;
    b       record;
begin
    delete from labrack.batch_samples s
    where  s.batch_id = $1
    and    s.position = $2
    and    exists (select 1 from labrack.batches x where x.batch_id = $1 and x.date_completed is null);
    get diagnostics removed = row_count;
    select x.* into b from labrack.batches x where x.batch_id = $1;
    return query
    select case when removed > 0 then 0
                when b.date_completed is not null then 2
                else 1 end,
           case when removed > 0 then 'Position ' || $2 || ' removed from batch ' || b.batch_name || '.'
                when b.date_completed is not null then 'Batch ' || b.batch_name
                     || ' is closed; its positions cannot change.'
                when b.batch_id is null then 'Batch ' || coalesce($1::text, 'null') || ' does not exist.'
                else 'Batch ' || b.batch_name || ' has no position ' || coalesce($2::text, 'null') || '.' end,
           $1, $2;
end $$;
