#pragma once

#include <QStringList>

namespace bench {

// The lab database on a PostgreSQL server: each statement through the
// station's path (sd::Database, the station's connection string, the T-SQL
// front end, libpq with bound values) against the same function called
// with libpq directly, prepared once. The server is the one
// SAMPLEDESK_BENCH_PG names (libpq key/value, a role that may create
// databases and roles; scripts/bench starts a throw-away one); without it
// the rows are skipped with the reason. False when a statement failed.
bool printServerFigures(int rounds, const QStringList &statements);

} // namespace bench
