/*
 * Runs the station's rack cycle in many child processes at once against one lab database, either
 * an embedded file or a server, and checks the outcome. runStations re-launches this executable
 * once per station with --station, so each child enters runStation. runStation prints one timing
 * line per step plus a final taken/refused line, and the parent parses that output. doubleHolds
 * replays the rack log to find racks granted to two holders at once. printStationFigures creates a
 * fresh file per station count, runs the stations, and reports save percentiles against the
 * single-station run.
 */
#include "Stations.h"

#include "Rounds.h"

#include "app/RecordKinds.h"
#include "db/Settings.h"
#include "labdb/LabEngine.h"
#include "labdb/ServerLab.h"
#include "rack/Rack.h"
#include "screening/Screen.h"
#include "station/StationContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

using namespace sd;

namespace {

constexpr int Racks = 10; // the demo's screening racks SCR-101 .. SCR-110

} // namespace

StationsRun runStations(const QString &path, int stations, int rounds)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < stations; ++i) {
        auto process = std::make_unique<QProcess>();
        // Every child is started before any is awaited, so all stations run concurrently; each
        // gets the database path, its index and the round count.
        process->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--station"), path, QString::number(i), QString::number(rounds)});
        processes.push_back(std::move(process));
    }
    StationsRun run;
    for (const auto &process : processes) {
        // The wait is up to 600000 ms, ten minutes; one child that times out or exits non-zero
        // clears ended.
        run.ended &= process->waitForFinished(600000) && process->exitCode() == 0;
        for (const QString &line :
            QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(u' ');
            // A child prints "step ms" for each timed step and "taken N refused M" at its end;
            // every other line, such as a failed statement or a failed give-back, is kept as a
            // failure.
            if (words.size() == 2 && StationsRun::Operations.contains(words[0]))
                run.times[words[0]].ms.append(words[1].toDouble());
            else if (words[0] == QLatin1String("taken") && words.size() == 4)
                run.taken += words[1].toInt(), run.refused += words[3].toInt();
            else
                run.failures.append(line);
        }
    }
    return run;
}

// Replays the rack log's granted takes and give-backs rack by rack: a take
// must find its rack free, a give-back must come from its holder. The
// racks that were held twice, described.
QStringList doubleHolds(const QString &path)
{
    // Only rows with error = 0, that is granted actions, are replayed, in log_id order; a holder
    // is "employee station", and upper() makes the action comparison case-insensitive.
    const labdb::EngineResult log
        = readLab(path, QStringLiteral("select rack_id, emp_num || ' ' || station as holder, "
                                       "upper(action) as action from labrack.dbo.rack_log "
                                       "where error = 0 order by log_id"));
    if (log.failed)
        return {QStringLiteral("cannot read the rack log: ") + log.messages.value(0).description};
    QHash<QString, QString> holders;
    QStringList found;
    for (const QVariantList &row : log.rows) {
        // operator[] inserts an empty holder for a rack not yet seen, so its first take finds it
        // free.
        QString &holder = holders[row.value(0).toString()];
        const QString who = row.value(1).toString();
        if (row.value(2).toString() == QLatin1String("GET")) {
            if (!holder.isEmpty() && holder != who)
                found.append(
                    QStringLiteral("rack %1 taken by %2 while %3 held it").arg(row.value(0).toString(), who, holder));
            holder = who;
        } else if (holder == who) {
            holder.clear();
        } else if (!holder.isEmpty()) {
            found.append(
                QStringLiteral("rack %1 given back by %2 while %3 held it").arg(row.value(0).toString(), who, holder));
        }
    }
    return found;
}

labdb::EngineResult readLab(const QString &target, const QString &sql)
{
    labdb::EngineResult answer;
    ProviderMessages errors;
    // A server target is opened with ServerLab and anything else as an embedded file; when open
    // fails, the answer is marked failed and carries open's messages.
    if (labdb::ServerLab::isServerTarget(target)) {
        labdb::ServerLab server;
        if (server.open(target, 0, errors))
            return server.execute(sql);
    } else {
        labdb::LabEngine engine;
        if (engine.open(target, errors))
            return engine.execute(sql);
    }
    answer.failed = true;
    answer.messages = errors;
    return answer;
}

int runStation(const QString &path, int index, int rounds)
{
    StationContext station;
    station.messageBox.setHandler(
        [](const QString &text) { std::printf("failed %s\n", qPrintable(QString(text).replace(u'\n', u' '))); });
    // A lab database file, or a station's connection string naming a server.
    station.db.setConnection_String(path.startsWith(QLatin1String("Driver=")) ? path : embeddedConnectionString(path));
    // Four active demo employees at the four station types that rate
    // screening samples: each process a holder of its own (employee and
    // station type), whose racks' samples are rated and saved.
    const QString types[] = {QStringLiteral("SPAT"), QStringLiteral("VISUAL"), QStringLiteral("SCREENING"),
                             QStringLiteral("SCREEN")};
    // Beyond sixteen processes each is an employee of its own, 5000 + its
    // index, which the load bench adds to its server's staff.
    const qint16 emp = qint16(index < 16 ? 1001 + index % 4 : 5000 + index);
    // Below sixteen, employee and type cycle independently: index 6 gives 1003 at SCREENING. From
    // sixteen on, index 20 gives employee 5020 at VISUAL.
    const QString type = types[(index / 4) % 4];
    station.employee.setEmp_Num(emp);
    station.employee.setStation(type);
    Rack rack{station, stationRecords(station)};
    int taken = 0, refused = 0;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        // Each station starts at a different rack and moves one rack per round: index 3 in round 8
        // gives (3 + 8) % 10 = 1, SCR-102. Stations ten apart in index share a rack every round.
        const QString desc = QStringLiteral("SCR-%1").arg(101 + (index + round) % Racks);
        rack.setRack_Desc(desc);
        timer.start();
        // A rack that cannot be loaded skips the round without printing a timing.
        if (!rack.Rack_Load(desc, QStringLiteral("SCREEN")))
            continue;
        std::printf("query %.3f\n", double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        const Outcome got = rack.Rack_Status_Update(QStringLiteral("GET"));
        std::printf("take %.3f\n", double(timer.nsecsElapsed()) / 1e6);
        if (!got) {
            // A refusal that is not a failure, such as a rack held by another station, counts as
            // refused; a failed take's message is printed by the handler and is counted by the
            // parent as a failure.
            refused += !got.failed();
            continue;
        }
        ++taken;
        QList<Screen *> screens;
        // Only occupied positions (Lab_Id not "0") whose record is a Screen are rated and saved.
        for (int k = 1; k <= rack.PosCount(); ++k)
            if (rack.Pos(k)->Lab_Id() != u"0")
                if (auto *screen = dynamic_cast<Screen *>(rack.Pos(k)->Rec()))
                    screens.append(screen);
        timer.start();
        for (Screen *screen : std::as_const(screens))
            screen->Get_Current_Results();
        std::printf("load %.3f\n", double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        // A failed statement is shown, and so printed, by the station.
        for (Screen *screen : std::as_const(screens)) {
            // Every sample's ratings change: rated normal, or cleared
            // where another round left them normal.
            screen->SetValues(QStringLiteral("VISUAL"), true);
            // Rating VISUAL normal does not change a sample an earlier round already left normal,
            // so it is cleared instead, and every save writes a change.
            if (!screen->isChanged())
                screen->SetValues(QStringLiteral("VISUAL"), false);
            screen->Save_Screen(emp, type);
        }
        // A rack with no screening samples prints no save time, so it adds no zero to the
        // percentiles.
        if (!screens.isEmpty())
            std::printf("save %.3f\n", double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        if (!rack.Rack_Status_Update(QStringLiteral("PUT")))
            std::printf("failed to give back %s\n", qPrintable(desc));
        else
            std::printf("give %.3f\n", double(timer.nsecsElapsed()) / 1e6);
    }
    // The flush makes sure the parent reads the final counts before the child exits.
    std::printf("taken %d refused %d\n", taken, refused);
    std::fflush(stdout);
    return 0;
}

bool printStationFigures(const QString &folder, int rounds)
{
    QTextStream out(stdout);
    out << "station processes on one embedded file, " << rounds
        << " rounds each (take, load, save, give back a rack); saves p50/p99 in "
           "ms, ratio to one station alone"
        << Qt::endl;
    bool sound = true;
    double aloneP50 = 0, aloneP99 = 0;
    // One station runs first, so the lone-station p50/p99 are set before any ratio is printed; the
    // > 0 guards print 0 when no save was timed.
    for (int stations : {1, 2, 4, 8}) {
        const QString path = QStringLiteral("%1/stations-%2.db").arg(folder).arg(stations);
        QString error;
        if (!labdb::LabEngine::create(path, &error)) {
            out << "cannot create the lab database: " << error << Qt::endl;
            return false;
        }
        const StationsRun run = runStations(path, stations, rounds);
        const QStringList holds = doubleHolds(path);
        const Times &saves = run.times[QStringLiteral("save")];
        const double p50 = saves.median(), p99 = saves.quantile(0.99);
        if (stations == 1)
            aloneP50 = p50, aloneP99 = p99;
        out << QStringLiteral("%1 station(s): saves %2 / %3 ms (%4x / %5x), racks "
                              "taken %6 refused %7, "
                              "failed statements %8, double holds %9")
                   .arg(stations)
                   .arg(p50, 0, 'f', 1)
                   .arg(p99, 0, 'f', 1)
                   .arg(aloneP50 > 0 ? p50 / aloneP50 : 0, 0, 'f', 2)
                   .arg(aloneP99 > 0 ? p99 / aloneP99 : 0, 0, 'f', 2)
                   .arg(run.taken)
                   .arg(run.refused)
                   .arg(run.failures.size())
                   .arg(holds.size())
            << Qt::endl;
        // At most three failures and three double holds are shown per station count.
        for (const QString &line : run.failures.mid(0, 3) + holds.mid(0, 3))
            out << "  " << line << Qt::endl;
        if (!run.ended)
            out << "  a station process did not end well" << Qt::endl;
        // A count passes only with no failed statements, no double holds and every child ending
        // with exit code zero.
        sound &= run.failures.isEmpty() && holds.isEmpty() && run.ended;
    }
    return sound;
}

} // namespace bench
