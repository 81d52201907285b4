#pragma once

#include <QString>
#include <QStringList>

namespace bench {

// One run of a program: its wall time and peak memory; -1 when it failed.
struct Run
{
    double wallMs;
    long peakKb;
};

// Starts the program (arguments[0]), waits for it, and returns its time and
// peak memory.
Run runProgram(const QStringList &arguments);

// The real program on the lab database `dataHome`/sampledesk/demo.db: it
// starts, logs in by touches with a demo password and ends once the rack
// screen that opens on the login has been painted.
QStringList loginToRackCommand(const QString &program);
Run runLoginToRack(const QString &program, const QString &dataHome);

} // namespace bench
