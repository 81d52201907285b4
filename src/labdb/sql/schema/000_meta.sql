-- Marks the file as an embedded lab database.
create table labdb_meta (version integer not null);
insert into labdb_meta (version) values (1);
