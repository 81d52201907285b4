#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace sd::test {

// Stations contending for one rack (SCR-101, 4101): each takes it, checks it
// holds it and gives it back, again and again. The lab database is a file
// path or a server's libpq connection string.

struct ContentionReport
{
    int taken = 0;
    int refused = 0;
    QStringList faults;
};

// One station, in this process, as employee `emp` at `station`.
ContentionReport contendForRack(const QString &target, int emp, const QString &station, int rounds);

// `stations` station processes (employees 1001 on), each this test program
// running the station of LabDbRackStation; every process must end well and
// report its takes. The takes per employee.
QMap<QString, int> runStationProcesses(const QString &target, int stations, int rounds);

// The rack log's granted entries in order ("emp GET", "emp PUT"), replayed:
// each GET finds the rack free and each PUT comes from its holder. The
// grants per employee.
QMap<QString, int> replayRackLog(const QStringList &log);

// The statement that reads that log, in both engines' dialect.
extern const QString RackLogStatement;

} // namespace sd::test
