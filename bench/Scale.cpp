/*
 * Runs the scale benchmarks. It measures how station operations grow with the database on the
 * embedded file engine and, when SAMPLEDESK_BENCH_PG reaches a PostgreSQL server, on that server,
 * and how they hold up with many station processes at once. printEngineGrowthFigures builds one
 * Target per engine and factor and checks that all answer alike. It then times each operation
 * beside its floor, prepared through Floor or a PreparedCall, and finally the real program via
 * programFigures. printLoadFigures runs runStations on a fresh database for each station count.
 */
#include "Scale.h"

#include "Floor.h"
#include "Program.h"
#include "Rounds.h"
#include "ServerRows.h"
#include "Stations.h"

#include "app/RecordKinds.h"
#include "db/Settings.h"
#include "labdb/LabEngine.h"
#include "labdb/LabGrowth.h"
#include "labdb/ServerLab.h"
#include "rack/Rack.h"
#include "screening/Screen.h"
#include "station/StationContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <vector>

namespace bench {

namespace {

const QString RackDesc = QStringLiteral("SCR-101");
const QString TestGroup = QStringLiteral("SCREEN");
const QString LabNumber = QStringLiteral("00000823");

// Three decimals below 10, otherwise one.
QString ms(double value)
{
    return QString::number(value, 'f', value < 10 ? 3 : 1);
}

bool exec(PGconn *conn, const QByteArray &sql)
{
    PGresult *result = PQexec(conn, sql.constData());
    // Success is either a command with no rows or a query returning rows; any other status is
    // false.
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    return ok;
}

QByteArray value(PGconn *conn, const QByteArray &sql)
{
    PGresult *result = PQexec(conn, sql.constData());
    // Only a result of exactly one row yields its first field. No rows, several rows or an error
    // give an empty array, which callers read as absent.
    const QByteArray answer = PQntuples(result) == 1 ? QByteArray(PQgetvalue(result, 0, 0)) : QByteArray();
    PQclear(result);
    return answer;
}

// A lab database grown `factor` times, as a file or on the bench's server,
// with a station on it and the database's floor beside it.
struct Target
{
    // "file" or "server"; this picks which floor openStation makes and labels the columns and
    // homes.
    QString engine;
    int factor = 1;
    QString target;     // the file, or the server's conninfo
    QString connection; // the station's connection string
    std::unique_ptr<sd::StationContext> context;
    std::unique_ptr<sd::Rack> rack;
    std::unique_ptr<Floor> fileFloor;
    PGconn *direct = nullptr; // the server's floor
    // Owns the server's prepared calls; unique_ptr keeps each one at a fixed address that the
    // floor closures hold.
    std::vector<std::unique_ptr<PreparedCall>> calls;
    // Messages the station would have shown; a non-empty list marks the target as having reported
    // a problem.
    QStringList shown;

    ~Target() { PQfinish(direct); }

    void openStation()
    {
        // The context lives on the heap so the rack and the handler, which captures `this`, keep
        // valid addresses; each Target is itself held by unique_ptr.
        context = std::make_unique<sd::StationContext>();
        context->messageBox.setHandler([this](const QString &text) { shown.append(text); });
        context->db.setConnection_String(connection);
        context->employee.setEmp_Num(1001);
        context->employee.setStation(QStringLiteral("SPAT"));
        rack = std::make_unique<sd::Rack>(*context, sd::stationRecords(*context));
        // A file target gets its own Floor handle on the file. A server target gets a direct libpq
        // connection beside the station's own.
        if (engine == u"file")
            fileFloor = std::make_unique<Floor>(target);
        else
            direct = PQconnectdb(target.toUtf8().constData());
    }

    QList<sd::Screen *> screens()
    {
        QList<sd::Screen *> list;
        for (int k = 1; k <= rack->PosCount(); ++k)
            if (rack->Pos(k)->Lab_Id() != u"0")
                if (auto *screen = dynamic_cast<sd::Screen *>(rack->Pos(k)->Rec()))
                    list.append(screen);
        return list;
    }

    // The floor of one procedure call: prepared once, run as often as asked.
    std::function<void()> floor(const QString &sql)
    {
        // On a file, every call goes through Floor::run in its prepared mode, so repeats reuse the
        // statement prepared for that SQL text.
        if (fileFloor)
            return [this, sql] { fileFloor->run(sql, true); };
        // Each server call gets the next number, starting at 1, in the order floors are asked for
        // on this target.
        calls.push_back(std::make_unique<PreparedCall>(direct, sql, int(calls.size()) + 1));
        PreparedCall *call = calls.back().get();
        return [call] { call->run(); };
    }

    // What the operations answer, to compare the sizes by.
    QString answers()
    {
        // Reloads the rack, then joins the lab ids with a space and the search result for
        // LabNumber. The front target's text is the reference.
        rack->setRack_Desc(RackDesc);
        rack->Rack_Load(RackDesc, TestGroup);
        QStringList labIds;
        for (int k = 1; k <= rack->PosCount(); ++k)
            labIds.append(rack->Pos(k)->Lab_Id());
        return labIds.join(u',') + u' ' + rack->Sample_Found(LabNumber, TestGroup);
    }
};

// A copy of the demo database grown `factor` times at `path`.
bool makeFile(const QString &path, const QString &keep, int factor, QString *error)
{
    // Same reuse through `keep` as for the growth rows: a kept file of the same name is copied in
    // and nothing is grown.
    const QString kept = keep.isEmpty() ? QString() : QDir(keep).filePath(QFileInfo(path).fileName());
    if (!kept.isEmpty() && QFile::exists(kept))
        return QFile::copy(kept, path) || (*error = QStringLiteral("cannot copy %1").arg(kept), false);
    QElapsedTimer timer;
    timer.start();
    if (!sd::labdb::LabEngine::create(path, error) || !sd::labdb::growDatabase(path, factor, error))
        return false;
    // elapsed() is in ms, so 83500 prints as 83.5 s.
    QTextStream(stdout) << "grew the file to " << factor << "x in " << ms(double(timer.elapsed()) / 1000) << " s"
                        << Qt::endl;
    if (!kept.isEmpty()) {
        QDir().mkpath(keep);
        QFile::copy(path, kept);
    }
    return true;
}

// The server's database grown `factor` times: taken when a kept one is whole
// (the schema of this program, the history of that factor), made otherwise.
bool makeServerDatabase(PGconn *admin, const QString &adminInfo, const QByteArray &name, int factor,
                        QString *error)
{
    const QString conninfo = adminInfo + QStringLiteral(" dbname=") + QString::fromUtf8(name);
    // A catalog query tells whether the database exists. If it does, its schema version and its
    // count of racks with id 10001 and up are checked.
    if (!value(admin, "select 1 from pg_database where datname = '" + name + "'").isEmpty()) {
        PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
        // Whole means the version equals ServerLab's latest and the count equals (factor - 1) * 5:
        // 0 at 1x, 4995 at 1000x.
        const bool whole = value(conn, "select version from lab.labdb_meta").toInt()
                               == sd::labdb::ServerLab::latestVersion()
                           && value(conn, "select count(*) from labrack.racks where rack_id >= 10001").toInt()
                                  == (factor - 1) * 5;
        PQfinish(conn);
        if (whole)
            return true;
        // A database that is not whole is dropped with FORCE, which ends any sessions on it, and
        // is made again below.
        exec(admin, "drop database " + name + " with (force)");
    }
    QElapsedTimer timer;
    timer.start();
    // Creates the empty database, lays the program's schema with ServerLab::create, then grows it.
    // If a step fails, false is returned and what was made is left.
    if (!exec(admin, "create database " + name) || !sd::labdb::ServerLab::create(conninfo, error)
        || !sd::labdb::growServerDatabase(conninfo, factor, error))
        return false;
    QTextStream(stdout) << "grew the server's database to " << factor << "x in "
                        << ms(double(timer.elapsed()) / 1000) << " s" << Qt::endl;
    return true;
}

// The real program's start, login and first rack painted, on each target in
// turn (10 rounds after one that warms the caches): p50 in ms.
QList<double> programFigures(const QString &folder, const std::vector<std::unique_ptr<Target>> &targets)
{
    qputenv("QT_LOGGING_RULES", "sampledesk.station.info=false");
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/sampledesk-testkit");
    QList<QStringList> commands;
    QStringList homes;
    for (const auto &t : targets) {
        // Homes are named by engine and factor, e.g. home-server-1000x, so each target keeps its
        // own data and state.
        const QString home = QDir(folder).filePath(QStringLiteral("home-%1-%2x").arg(t->engine).arg(t->factor));
        QDir().mkpath(home + QStringLiteral("/sampledesk"));
        homes.append(home);
        if (t->engine == u"file") {
            // A file target runs in demo mode on its copied file, as in the growth rows.
            QFile::copy(t->target, home + QStringLiteral("/sampledesk/demo.db"));
            commands.append(loginToRackCommand(program));
            continue;
        }
        // A station of the demo's kind on the server, its settings in a file.
        const QString config = home + QStringLiteral("/station.conf");
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        // The config names a SPAT station of lab ZLVMIS, a simulated camera, a pictures folder
        // inside the home, and the quoted station connection string.
        file.write(QStringLiteral("[station]\ntype=SPAT\nlab_code=ZLVMIS\n[camera]\nbackend=simulated\n"
                                  "[pictures]\nshare=%1/pictures\n[database]\nconnection=\"%2\"\n")
                       .arg(home, t->connection)
                       .toUtf8());
        QStringList command = loginToRackCommand(program);
        // Without --demo the program takes its database from --config.
        command.removeAll(QStringLiteral("--demo"));
        commands.append(command + QStringList{QStringLiteral("--config"), config});
    }
    QList<Times> times(targets.size());
    for (int round = -1; round < 10; ++round)
        for (qsizetype i = 0; i < commands.size(); ++i) {
            // Set in this process before each run so the spawned program inherits both, each
            // pointing into the target's own home.
            qputenv("XDG_DATA_HOME", QFile::encodeName(homes[i]));
            qputenv("XDG_STATE_HOME", QFile::encodeName(homes[i]));
            const Run run = runProgram(commands[i]);
            // A single failed run discards all figures, and the caller reports it as one warning.
            if (run.wallMs < 0)
                return {};
            // Round -1 warms the caches and is not recorded, leaving ten timed runs per target.
            if (round >= 0)
                times[i].ms.append(run.wallMs);
        }
    QList<double> medians;
    for (const Times &t : times)
        medians.append(t.median());
    return medians;
}

} // namespace

bool printEngineGrowthFigures(const QString &folder, const QString &keep, int rounds, const QList<int> &factors)
{
    QTextStream out(stdout);
    QLoggingCategory::setFilterRules(QStringLiteral("sampledesk.station.info=false"));
    std::vector<std::unique_ptr<Target>> targets;
    QString error;
    // File targets come first, one per factor in the given order; the column base arithmetic below
    // relies on this grouping.
    for (int factor : factors) {
        auto t = std::make_unique<Target>();
        t->engine = QStringLiteral("file");
        t->factor = factor;
        t->target = QDir(folder).filePath(QStringLiteral("lab-%1x.db").arg(factor));
        t->connection = sd::embeddedConnectionString(t->target);
        if (!makeFile(t->target, keep, factor, &error)) {
            out << "growth: " << error << Qt::endl;
            return false;
        }
        targets.push_back(std::move(t));
    }
    const QString adminInfo = qEnvironmentVariable("SAMPLEDESK_BENCH_PG");
    // An empty variable leaves `admin` null. That case and an unreachable server both fail the
    // CONNECTION_OK check, so the server columns are skipped.
    PGconn *admin = adminInfo.isEmpty() ? nullptr : PQconnectdb(adminInfo.toUtf8().constData());
    QList<QByteArray> made;
    if (PQstatus(admin) == CONNECTION_OK) {
        for (int factor : factors) {
            // Databases are named by factor, e.g. sampledesk_grown_1000, so kept ones are found
            // again by makeServerDatabase.
            const QByteArray name = "sampledesk_grown_" + QByteArray::number(factor);
            if (!makeServerDatabase(admin, adminInfo, name, factor, &error)) {
                out << "growth: the server's database: " << error << Qt::endl;
                PQfinish(admin);
                return false;
            }
            made.append(name);
            auto t = std::make_unique<Target>();
            t->engine = QStringLiteral("server");
            t->factor = factor;
            t->target = adminInfo + QStringLiteral(" dbname=") + QString::fromUtf8(name);
            // A short-lived connection used only to learn the host, port and user that libpq
            // resolved; these go into the station's own connection string.
            PGconn *conn = PQconnectdb(t->target.toUtf8().constData());
            t->connection = QStringLiteral("Driver={sampledesk-labdb};Server=%1;Port=%2;Database=%3;UID=%4;")
                                .arg(QString::fromUtf8(PQhost(conn)), QString::fromUtf8(PQport(conn)),
                                     QString::fromUtf8(name), QString::fromUtf8(PQuser(conn)));
            PQfinish(conn);
            targets.push_back(std::move(t));
        }
    } else {
        out << "growth: the server's columns are skipped (SAMPLEDESK_BENCH_PG names no server it can reach)"
            << Qt::endl;
    }
    // Stations and floors are opened only after every database exists.
    for (const auto &t : targets)
        t->openStation();
    const QString expected = targets.front()->answers();
    for (const auto &t : targets)
        if (t->answers() != expected || !t->shown.isEmpty()) {
            out << "growth: " << t->engine << " " << t->factor << "x answers differently: " << t->answers() << " "
                << t->shown.value(0) << Qt::endl;
            return false;
        }

    using Operation = std::function<void(Target &)>;
    using FloorOf = std::function<std::function<void()>(Target &)>;
    const struct
    {
        QString name;
        Operation work;
        FloorOf floor; // none where the operation is more than one statement
    } operations[] = {
        {QStringLiteral("queue list (outstanding_racks)"),
         [](Target &t) { readAll(t.rack->Get_Samples(TestGroup, QString())); },
         [](Target &t) { return t.floor(t.rack->samplesStatement(TestGroup, QString())); }},
        {QStringLiteral("priority icons (get_rack_priority)"),
         [](Target &t) { readAll(t.rack->Get_Rack_Priority(QStringLiteral("ZLVMIS"), TestGroup)); },
         [](Target &t) { return t.floor(t.rack->rackPriorityStatement(QStringLiteral("ZLVMIS"), TestGroup)); }},
        {QStringLiteral("rack query (outstanding_rackTests)"),
         [](Target &t) { t.rack->Rack_Load(RackDesc, TestGroup); },
         [](Target &t) { return t.floor(t.rack->rackStatement(RackDesc, TestGroup)); }},
        {QStringLiteral("rack load (rack, GET, tgrp_query each)"),
         [](Target &t) {
             t.rack->setRack_Desc(RackDesc);
             t.rack->Rack_Load(RackDesc, TestGroup);
             t.rack->Rack_Status_Update(QStringLiteral("GET"));
             for (sd::Screen *screen : t.screens())
                 screen->Get_Current_Results();
         },
         nullptr},
        {QStringLiteral("search by work order (Get_RackSample)"),
         [](Target &t) { t.rack->Sample_Found(LabNumber, TestGroup); },
         [](Target &t) { return t.floor(t.rack->sampleFoundStatement(LabNumber, TestGroup)); }},
        {QStringLiteral("last grant (rack log)"), [](Target &t) { t.rack->Last_Grant(QStringLiteral("4101")); },
         nullptr},
    };

    out << "growth on both engines: ";
    for (int factor : factors)
        out << factor << "x ";
    out << rounds << " rounds interleaved; p50 in ms at 1x, the others as ratios to it; floor = the same "
           "SQL prepared once"
        << Qt::endl;
    bool ok = true;
    for (const auto &operation : operations) {
        QList<std::function<void()>> work;
        QStringList columns;
        for (const auto &t : targets) {
            work.append([&operation, target = t.get()] { operation.work(*target); });
            columns.append(QStringLiteral("%1 %2x").arg(t->engine).arg(t->factor));
        }
        // Floor columns are appended after all the work columns, in the same target order, so each
        // block of factors.size() columns shares engine and kind.
        if (operation.floor)
            for (const auto &t : targets) {
                work.append(operation.floor(*t));
                columns.append(QStringLiteral("%1 floor %2x").arg(t->engine).arg(t->factor));
            }
        const QList<Times> times = sideBySide(rounds, work);
        out << operation.name << ":";
        for (qsizetype i = 0; i < times.size(); ++i) {
            // With factors {1, 1000} and both engines, the columns are file 1x, file 1000x, server
            // 1x, server 1000x, then the same four floors; i = 3 gives base 2, server 1x. This
            // holds only while factors starts with 1.
            const qsizetype base = i - i % factors.size(); // the 1x of its engine and kind
            out << "  " << columns[i] << " "
                << (i == base ? ms(times[i].median()) + QStringLiteral(" ms")
                              : QStringLiteral("%1x").arg(times[i].median() / times[base].median(), 0, 'f', 2));
        }
        out << Qt::endl;
    }
    // Reported after the table and without stopping it, unlike the answer check above.
    for (const auto &t : targets)
        if (!t->shown.isEmpty()) {
            out << "warning: " << t->engine << " " << t->factor << "x: " << t->shown.first() << Qt::endl;
            ok = false;
        }
    // Targets keep the same order, so the same base arithmetic finds each engine's 1x.
    const QList<double> program = programFigures(folder, targets);
    if (program.isEmpty()) {
        out << "warning: the program did not log in on every database" << Qt::endl;
        ok = false;
    } else {
        out << "start, log in and the first rack painted:";
        for (qsizetype i = 0; i < program.size(); ++i) {
            const qsizetype base = i - i % factors.size();
            out << "  " << targets[i]->engine << " " << targets[i]->factor << "x "
                << (i == base ? ms(program[i]) + QStringLiteral(" ms")
                              : QStringLiteral("%1x").arg(program[i] / program[base], 0, 'f', 2));
        }
        out << Qt::endl;
    }
    // Destroying the targets closes the stations and the direct connections before any database is
    // dropped.
    targets.clear();
    // With `keep`, the server databases stay for reuse. `made` lists only server databases, so
    // nothing is dropped when the server was skipped.
    if (keep.isEmpty())
        for (const QByteArray &name : std::as_const(made))
            exec(admin, "drop database if exists " + name + " with (force)");
    PQfinish(admin);
    return ok;
}

bool printLoadFigures(const QString &folder, int rounds)
{
    QTextStream out(stdout);
    out << "load: station processes at once, " << rounds
        << " rounds each (rack query, take, load, save of its samples, give back); p50 / p99 in ms, in brackets "
           "the ratio to one station alone"
        << Qt::endl;
    bool sound = true;
    // Lists each held rack as "rack user station", taken from racks whose curr_user is set.
    const auto heldRacks = [](const QString &target) {
        QStringList held;
        const sd::labdb::EngineResult answer = readLab(
            target, QStringLiteral("select rack_id, curr_user, curr_station from labrack.dbo.racks "
                                   "where curr_user is not null"));
        for (const QVariantList &row : answer.rows)
            held.append(row.value(0).toString() + u' ' + row.value(1).toString() + u' ' + row.value(2).toString());
        return held;
    };
    const auto measure = [&](const QString &engine, const QList<int> &counts,
                             const std::function<QString(int, QString *)> &fresh) {
        QHash<QString, Times> alone;
        // Counts are taken in order and the first is the baseline: its own ratios print 1.00x, and
        // later counts divide by it.
        for (int stations : counts) {
            QString target;
            const QString connection = fresh(stations, &target);
            // `fresh` returns an empty connection with the reason in `target`. The engine's
            // remaining counts are then skipped and the result becomes false.
            if (connection.isEmpty()) {
                out << "load: " << engine << ": the database cannot be made: " << target << Qt::endl;
                sound = false;
                return;
            }
            // A hold the demo had may be given back by a station of the same
            // employee and station; a hold it did not have must not be left.
            const QStringList heldBefore = heldRacks(target);
            const StationsRun run = runStations(connection, stations, rounds);
            const QStringList holds = doubleHolds(target);
            // Only holds that were absent before the run count; a hold already present with the
            // same rack, user and station does not.
            qsizetype leftHeld = 0;
            for (const QString &held : heldRacks(target))
                leftHeld += !heldBefore.contains(held);
            if (stations == counts.first())
                alone = run.times;
            out << engine << " " << stations << " station(s):";
            for (const QString &step : StationsRun::Operations) {
                const Times &t = run.times.value(step);
                const Times &one = alone.value(step);
                // A zero baseline prints a ratio of 0.00 instead of dividing by it.
                out << "  " << step << " " << ms(t.median()) << " / " << ms(t.quantile(0.99)) << " ("
                    << QString::number(one.median() > 0 ? t.median() / one.median() : 0, 'f', 2) << "x / "
                    << QString::number(one.quantile(0.99) > 0 ? t.quantile(0.99) / one.quantile(0.99) : 0, 'f', 2)
                    << "x)";
            }
            out << "; racks taken " << run.taken << ", refused " << run.refused << "; failed statements "
                << run.failures.size() << ", double holds " << holds.size() << ", racks left held " << leftHeld
                << Qt::endl;
            // At most three failed statements and three double holds are listed.
            for (const QString &line : run.failures.mid(0, 3) + holds.mid(0, 3))
                out << "  " << line << Qt::endl;
            if (!run.ended)
                out << "  a station process did not end well" << Qt::endl;
            // A count is sound only with no failed statement, no double hold, no rack left held,
            // and every process ended well; `sound` keeps any earlier failure.
            sound &= run.failures.isEmpty() && holds.isEmpty() && leftHeld == 0 && run.ended;
        }
    };
    // Each file count gets its own new file, load-N.db, whose path also serves as the station
    // connection.
    measure(QStringLiteral("file"), {1, 2, 4, 8}, [&](int stations, QString *target) {
        *target = QStringLiteral("%1/load-%2.db").arg(folder).arg(stations);
        QString error;
        if (!sd::labdb::LabEngine::create(*target, &error)) {
            *target = error;
            return QString();
        }
        return *target;
    });
    std::unique_ptr<BenchServer> server;
    if (qEnvironmentVariableIsEmpty("SAMPLEDESK_BENCH_PG")) {
        out << "load: the server's rows are skipped (SAMPLEDESK_BENCH_PG names no server)" << Qt::endl;
        // Without the variable, only the file rows run.
        return sound;
    }
    measure(QStringLiteral("server"), {1, 5, 20, 50}, [&](int, QString *target) {
        // Assigning releases the previous count's server once the new one exists.
        server = std::make_unique<BenchServer>(); // a fresh database for each count
        if (!server->ready()) {
            *target = server->error;
            return QString();
        }
        // The target given to heldRacks and doubleHolds is a conninfo built from the direct
        // connection's host, port, user and database.
        PGconn *direct = server->direct();
        *target = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                      .arg(QString::fromUtf8(PQhost(direct)), QString::fromUtf8(PQport(direct)),
                           QString::fromUtf8(PQuser(direct)), QString::fromUtf8(PQdb(direct)));
        // The stations beyond the demo's four employees' sixteen holders.
        exec(direct, "insert into peldram.employees (emp_num, first_name, last_name, lab_code) "
                     "select n, 'Bench', 'Station ' || n, 'ZLVMIS' from generate_series(5016, 5099) n");
        return server->stationConnectionString();
    });
    return sound;
}

bool printScaleFigures(const QString &folder, const QString &keep, int rounds, int largest)
{
    QList<int> factors{1, 1000};
    // A largest factor above 1000 adds a third column; factors always begin with 1 and 1000, as
    // the ratio bases need.
    if (largest > 1000)
        factors.append(largest);
    // largest = 0 skips the growth figures. Growth uses half the rounds and load a tenth, each at
    // least 10: 100 rounds give 50 and 10.
    const bool grown = largest == 0 || printEngineGrowthFigures(folder, keep, qMax(10, rounds / 2), factors);
    // Load is evaluated first, so it runs even when growth failed; both must succeed for the
    // result to be true.
    return printLoadFigures(folder, qMax(10, rounds / 10)) && grown;
}

} // namespace bench
