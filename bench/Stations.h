#pragma once

#include "Rounds.h"

#include "labdb/LabEngine.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace bench {

// Station processes on one embedded lab database file: each takes a rack,
// loads it, saves its ratings and gives it back, for a fixed number of
// rounds, with 1, 2, 4 and 8 processes at once. Printed: failed statements,
// double holds found in the rack log, and the saves' p50/p99 against one
// station alone as ratios. False when a statement failed or a rack was
// held twice.
bool printStationFigures(const QString &folder, int rounds);

// What the station processes of one run said: each step's times (the rack
// query, its take, the samples' load, the save, the give-back), the
// failures they printed, and the racks they took or were refused.
struct StationsRun
{
    static inline const QStringList Operations = {QStringLiteral("query"), QStringLiteral("take"),
                                                  QStringLiteral("load"), QStringLiteral("save"),
                                                  QStringLiteral("give")};
    QHash<QString, Times> times;
    QStringList failures;
    int taken = 0;
    int refused = 0;
    bool ended = true;
};

// Starts `stations` station processes on `path` (a lab database file or a
// station's connection string naming a server) and waits for them.
StationsRun runStations(const QString &path, int stations, int rounds);

// Replays the rack log's granted takes and give-backs rack by rack (on a
// file or a server, as sampledesk-labdb names it): the racks held twice,
// described.
QStringList doubleHolds(const QString &target);

// One statement on a lab database file or server (a postgresql:// or
// key/value target), on a connection of its own.
sd::labdb::EngineResult readLab(const QString &target, const QString &sql);

// One such station process (sampledesk-bench --station FILE INDEX ROUNDS):
// prints one "STEP MS" line per step and one "failed TEXT" line per
// statement that failed, then "taken N refused N".
int runStation(const QString &path, int index, int rounds);

} // namespace bench
