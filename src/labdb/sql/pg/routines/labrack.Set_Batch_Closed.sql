-- Closes an open batch with the name of its export file; the same answer
-- (ERROR 0 to 3, MESSAGE, BATCH_ID, BATCH_NAME, FILE_NAME) as
-- labrack.dbo.Set_Batch_Closed of the embedded lab database.
create or replace function labrack."Set_Batch_Closed"(batch_id integer, file_name text)
returns table ("ERROR" integer, "MESSAGE" text, "BATCH_ID" integer, "BATCH_NAME" text, "FILE_NAME" text)
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
    closed integer;
    b      record;
begin
    update labrack.batches x
    set    file_name = trim($2), date_completed = lab.getdate()
    where  x.batch_id = $1
    and    x.date_completed is null
    and    nullif(trim($2), '') is not null
    and    exists (select 1 from labrack.batch_samples s where s.batch_id = $1);
    get diagnostics closed = row_count;
    select x.* into b from labrack.batches x where x.batch_id = $1;
    return query
    select case when closed > 0 then 0
                when b.batch_id is null then 1
                when b.date_completed is not null then 2
                else 3 end,
           case when closed > 0 then 'Batch ' || b.batch_name || ' closed with file ' || b.file_name || '.'
                when b.batch_id is null then 'Batch ' || coalesce($1::text, 'null') || ' does not exist.'
                when b.date_completed is not null then 'Batch ' || b.batch_name || ' was closed on '
                     || substr(b.date_completed, 1, 16) || ' with file ' || b.file_name || '.'
                when nullif(trim($2), '') is null then 'Name the export file of batch ' || b.batch_name || '.'
                else 'Batch ' || b.batch_name || ' has no samples to export.' end,
           b.batch_id::integer, b.batch_name::text, b.file_name::text;
end $$;
