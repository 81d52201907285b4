#pragma once

#include <QString>

namespace sd::labdb {

// Grows a lab database with a laboratory's history, so that a laboratory
// can see how the station fares at its own size. Factor 1 is the demo
// database as it is; every further step adds one working day before the
// demo's: five racks of twenty samples (three SCREEN racks, a rack of the
// weighed test groups, a particle-count rack) with 113 tests (reruns and
// Karl Fischer tests on screening samples among them), finished, with
// their results, weights, counts and the racks' takes and give-backs. The
// days go back about a day and a half each, so a factor of 1000 spans
// several years. The newest generated day is not finished: the last four
// samples of each of its racks wait, so every queue holds a few more racks
// whatever the factor.
// Growing a file again to a larger factor adds only the days it lacks.
// False with `error` set when the file cannot be grown.
bool growDatabase(const QString &path, int factor, QString *error);
// The same history on a lab database on a PostgreSQL server (`conninfo`),
// one transaction per day, the statements of a day sent without waiting
// for each answer; the tables are analysed at the end.
bool growServerDatabase(const QString &conninfo, int factor, QString *error);

// The largest factor growDatabase() takes.
constexpr int MaxGrowthFactor = 10000;

} // namespace sd::labdb
