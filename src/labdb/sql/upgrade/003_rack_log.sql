-- A rack's last take is looked up by the rack.
create index if not exists labrack_rack_log_rack on labrack_rack_log (rack_id, log_id);
