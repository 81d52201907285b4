-- The board's role: what the lab's board (sampledesk-board) may do on the
-- laboratory's server, which is reading. It runs only the read procedures
-- the board shows (held racks, queue depth, racks given back), which run
-- with their owner's rights; it reads no table, view or password hash
-- itself and changes nothing. The board logs in as a role of its own that
-- is a member of this one:
--   create role lab_board login password '...' in role sampledesk_board;
do $$
begin
    if not exists (select 1 from pg_roles where rolname = 'sampledesk_board') then
        create role sampledesk_board nologin;
    end if;
exception when duplicate_object or unique_violation then
    null;
end $$;

do $$
begin
    execute format('grant connect on database %I to sampledesk_board', current_database());
end $$;

grant usage on schema labrack to sampledesk_board;
grant execute on function labrack.held_racks(text), labrack.queue_depth(text), labrack.racks_finished(text, text)
    to sampledesk_board;
