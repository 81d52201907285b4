#pragma once

#include <QList>
#include <QString>

namespace bench {

// Growth on both engines: the demo lab database (1x) and copies grown
// `factors` times, as files and as databases on the bench's server
// (SAMPLEDESK_BENCH_PG; the server's columns are skipped without it), and
// every station operation on each, through the rack model as the station
// sends it, interleaved round by round and printed as ratios to 1x; beside
// each, its floor on the same database (on the file the routine's SQL
// prepared once on one SQLite handle, on the server the function prepared
// once through libpq). Then the real program's start, login and first rack
// on each. Grown files are made in `folder`, or taken from and left in
// `keep`; the server's grown databases (sampledesk_grown_N) are left on
// the server when `keep` is given and taken again when they are whole.
// False when something could not be made or an operation failed.
bool printEngineGrowthFigures(const QString &folder, const QString &keep, int rounds, const QList<int> &factors);

// Many station processes at once, each doing the station's cycle (the rack
// query, take, load, save of its samples, give back) for `rounds` rounds:
// 1, 2, 4 and 8 on a file, 1, 5, 20 and 50 on the bench's server (when
// there is one). Per step p50/p99 and the ratio to one station alone,
// failed statements, double holds in the rack log and racks left held
// beyond those held before (all three must be none). False when one of
// those is not none.
bool printLoadFigures(const QString &folder, int rounds);

// Both: the growth at 1x, 1000x and, unless `largest` is 1000, 10000x (half
// the rounds; none when `largest` is 0), then the load (a tenth of the
// rounds, at least 10).
bool printScaleFigures(const QString &folder, const QString &keep, int rounds, int largest);

} // namespace bench
