#pragma once

#include <QString>

namespace bench {

// Station processes on one embedded lab database file: each takes a rack,
// loads it, saves its ratings and gives it back, for a fixed number of
// rounds, with 1, 2, 4 and 8 processes at once. Printed: failed statements,
// double holds found in the rack log, and the saves' p50/p99 against one
// station alone as ratios. False when a statement failed or a rack was
// held twice.
bool printStationFigures(const QString &folder, int rounds);

// One such station process (sampledesk-bench --station FILE INDEX ROUNDS):
// prints one "save MS" line per save and one "failed TEXT" line per
// statement that failed, then "taken N refused N".
int runStation(const QString &path, int index, int rounds);

} // namespace bench
