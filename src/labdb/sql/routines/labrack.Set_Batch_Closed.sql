-- procedure labrack.dbo.Set_Batch_Closed
-- param @batch_id int
-- param @file_name text
-- Closes an open batch with the name of its export file. ERROR 0 when it
-- was closed; otherwise ERROR 1 (no such batch), 2 (already closed) or 3
-- (no positions, nothing to export) and a MESSAGE.
update labrack_batches
set    file_name = trim(@file_name), date_completed = getdate()
where  batch_id = @batch_id
and    date_completed is null
and    nullif(trim(@file_name), '') is not null
and    exists (select 1 from labrack_batch_samples s where s.batch_id = @batch_id);

select case when changes() > 0 then 0
            when b.batch_id is null then 1
            when b.date_completed is not null then 2
            else 3 end                                                  as ERROR,
       case when changes() > 0 then 'Batch ' || b.batch_name || ' closed with file ' || b.file_name || '.'
            when b.batch_id is null then 'Batch ' || coalesce(@batch_id, 'null') || ' does not exist.'
            when b.date_completed is not null then 'Batch ' || b.batch_name || ' was closed on '
                                                   || substr(b.date_completed, 1, 16) || ' with file ' || b.file_name || '.'
            when nullif(trim(@file_name), '') is null then 'Name the export file of batch ' || b.batch_name || '.'
            else 'Batch ' || b.batch_name || ' has no samples to export.' end
                                                                        as MESSAGE,
       b.batch_id                                                       as BATCH_ID,
       b.batch_name                                                     as BATCH_NAME,
       b.file_name                                                      as FILE_NAME
from   (select 1) one
left   join labrack_batches b on b.batch_id = @batch_id;
