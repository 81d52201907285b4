-- procedure labrack.dbo.set_Batch_Sample_del
-- param @batch_id int
-- param @position int
-- Removes one position from an open batch. ERROR 0 when it was removed;
-- otherwise ERROR 1 (no such position) or 2 (the batch is closed) and a
-- MESSAGE.
delete from labrack_batch_samples
where  batch_id = @batch_id
and    position = @position
and    exists (select 1 from labrack_batches b where b.batch_id = @batch_id and b.date_completed is null);

select case when changes() > 0 then 0
            when b.date_completed is not null then 2
            else 1 end                                                  as ERROR,
       case when changes() > 0 then 'Position ' || @position || ' removed from batch ' || b.batch_name || '.'
            when b.date_completed is not null then 'Batch ' || b.batch_name || ' is closed; its positions cannot change.'
            when b.batch_id is null then 'Batch ' || coalesce(@batch_id, 'null') || ' does not exist.'
            else 'Batch ' || b.batch_name || ' has no position ' || coalesce(@position, 'null') || '.' end
                                                                        as MESSAGE,
       @batch_id                                                        as BATCH_ID,
       @position                                                        as POSITION
from   (select 1) one
left   join labrack_batches b on b.batch_id = @batch_id;
