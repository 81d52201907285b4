// sampledesk-bench: what a statement, a rack load and a rack save cost the
// station against the database's own floor, ODBC with and without pooling,
// the program's own time per touch on the real windows, and the program's
// cold start. Run by scripts/bench; figures go to the README, never into
// tests.

#include "Floor.h"
#include "Growth.h"
#include "Program.h"
#include "Rounds.h"
#include "Scale.h"
#include "ServerRows.h"
#include "Stations.h"
#include "TouchFigures.h"

#include "db/ConnectionPool.h"
#include "db/OdbcConnection.h"
#include "db/Settings.h"
#include "labdb/EmbeddedConnection.h"
#include "labdb/LabEngine.h"
#include "labdb/Routines.h"
#include "labdb/Statement.h"
#include "app/RecordKinds.h"
#include "rack/Rack.h"
#include "screening/Screen.h"
#include "station/StationContext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

using namespace sd;
using bench::readAll;
using bench::runProgram;
using bench::Run;

namespace {

QTextStream out(stdout);

// Passes every statement on to the real back end and keeps its text.
class RecordingConnection final : public Connection
{
public:
    RecordingConnection(std::unique_ptr<Connection> inner, QStringList *sent)
        : m_inner(std::move(inner))
        , m_sent(sent)
    {
    }
    bool open(const QString &cs, const Timeouts &t) override { return m_inner->open(cs, t); }
    ExecOutcome execute(const QString &sql, std::unique_ptr<Cursor> *rows) override
    {
        m_sent->append(sql);
        return m_inner->execute(sql, rows);
    }
    const ProviderMessages &errors() const override { return m_inner->errors(); }

private:
    std::unique_ptr<Connection> m_inner;
    QStringList *m_sent;
};

// The real program, started offscreen on a fresh demo database in `dir`:
// the cold start until the login window is painted and its peak memory,
// and the peak memory of a station logged in with a rack open.
void programFigures(const QTemporaryDir &dir)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/sampledesk-testkit");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const QStringList start{program, QStringLiteral("--demo"), QStringLiteral("--exit-when-shown")};
    runProgram(start); // creates the demo database
    out << Qt::endl;

    // Runs `arguments` `times` times: wall times, and the highest peak.
    const auto repeat = [](const QStringList &arguments, int times, bench::Times *wall) -> long {
        long peak = 0;
        for (int i = 0; i < times; ++i) {
            const Run run = runProgram(arguments);
            if (run.wallMs < 0) {
                out << "warning: " << arguments.mid(1).join(u' ') << " failed" << Qt::endl;
                return -1;
            }
            wall->ms.append(run.wallMs);
            peak = qMax(peak, run.peakKb);
        }
        return peak;
    };
    const auto megabytes = [](long kb) { return QString::number(double(kb) / 1024, 'f', 1); };

    bench::Times coldStart;
    const long startPeak = repeat(start, 10, &coldStart);
    out << QStringLiteral("cold start to the login window painted: %1 / %2 ms (p50 / p95 of %3), peak %4 MB")
               .arg(coldStart.median(), 0, 'f', 1)
               .arg(coldStart.p95(), 0, 'f', 1)
               .arg(coldStart.ms.size())
               .arg(megabytes(startPeak))
        << Qt::endl;

    // Login, keyboard and Enter by touches; the first rack opens by itself.
    bench::Times withRack;
    const long rackPeak =
        repeat(bench::loginToRackCommand(program), 5, &withRack);
    out << QStringLiteral("start, log in and the rack screen painted: %1 ms (p50 of %2), peak %3 MB")
               .arg(withRack.median(), 0, 'f', 1)
               .arg(withRack.ms.size())
               .arg(megabytes(rackPeak))
        << Qt::endl;

    bench::Times tourTime;
    const long tourPeak = repeat({program, QStringLiteral("--demo"), QStringLiteral("--screenshots"),
                                  dir.filePath(QStringLiteral("shots"))},
                                 1, &tourTime);
    out << QStringLiteral("peak memory of the screenshot tour (every window, racks loaded): %1 MB")
               .arg(megabytes(tourPeak))
        << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    // The windows are driven offscreen unless a platform is named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The touches run in a process of their own (the bench starts itself
    // with --touches ROUNDS FOLDER): the windows stay out of this process,
    // whose size the programs it starts would otherwise report as their
    // peak memory.
    if (argc == 4 && qstrcmp(argv[1], "--touches") == 0) {
        QApplication app(argc, argv);
        return bench::printTouchFigures(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[2]).toInt()) ? 0
                                                                                                                  : 1;
    }
    QCoreApplication app(argc, argv);
    // The stations' operational log would otherwise fill the output.
    QLoggingCategory::setFilterRules(QStringLiteral("sampledesk.station.info=false"));
    // A station process of the figures of several stations on one file.
    if (argc == 5 && qstrcmp(argv[1], "--station") == 0)
        return bench::runStation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt(),
                                 QString::fromLocal8Bit(argv[4]).toInt());
    // sampledesk-bench [ROUNDS] [--keep-grown DIR] [--growth-only] [--files-only] [--busy-only]
    //                  [--scale-only [--up-to-1000|--load-only]]
    QStringList args = app.arguments().mid(1);
    const bool growthOnly = args.removeAll(QStringLiteral("--growth-only")) > 0;
    const bool scaleOnly = args.removeAll(QStringLiteral("--scale-only")) > 0;
    const int largest = args.removeAll(QStringLiteral("--load-only")) > 0    ? 0
                        : args.removeAll(QStringLiteral("--up-to-1000")) > 0 ? 1000
                                                                             : 10000;
    // Only what the embedded file costs: the statement rows and the
    // station processes on one file.
    const bool filesOnly = args.removeAll(QStringLiteral("--files-only")) > 0;
    const bool busyOnly = args.removeAll(QStringLiteral("--busy-only")) > 0;
    QString keepGrown;
    if (const qsizetype keep = args.indexOf(QStringLiteral("--keep-grown")); keep >= 0 && keep + 1 < args.size()) {
        keepGrown = args[keep + 1];
        args.remove(keep, 2);
    }
    const int rounds = args.isEmpty() ? 200 : args.first().toInt();
    QTemporaryDir dir;
    // The window thread's longest busy stretch, on the file and the server.
    const auto windowBusy = [&] {
        const bench::BenchServer server;
        return bench::printWindowBusyFigures(dir.path(), keepGrown,
                                             server.ready() ? server.stationConnectionString() : QString(),
                                             qMax(5, rounds / 10));
    };
    if (growthOnly)
        return bench::printGrowthFigures(dir.path(), keepGrown, qMax(10, rounds / 2)) ? 0 : 1;
    if (scaleOnly) // both engines grown, and many station processes at once
        return bench::printScaleFigures(dir.path(), keepGrown, rounds, largest) ? 0 : 1;
    if (busyOnly)
        return windowBusy() ? 0 : 1;
    const QString path = dir.filePath(QStringLiteral("lab.db"));
    QString error;
    if (!labdb::LabEngine::create(path, &error)) {
        out << "cannot create the lab database: " << error << Qt::endl;
        return 1;
    }

    QStringList sent;
    StationContext station([&sent](const QString &cs) -> std::unique_ptr<Connection> {
        return std::make_unique<RecordingConnection>(makeConnection(cs), &sent);
    });
    QStringList shown;
    station.messageBox.setHandler([&](const QString &text) { shown.append(text); });
    station.db.setConnection_String(embeddedConnectionString(path));
    station.employee.setEmp_Num(1001);
    station.employee.setStation(QStringLiteral("SPAT"));
    Rack rack{station, stationRecords(station)};

    // The demo rack with the most samples.
    QString rackDesc;
    int most = -1;
    for (int n = 101; n <= 110; ++n) {
        const QString desc = QStringLiteral("SCR-%1").arg(n);
        rack.Rack_Load(desc, QStringLiteral("SCREEN"));
        int occupied = 0;
        for (int k = 1; k <= rack.PosCount(); ++k)
            occupied += rack.Pos(k)->Lab_Id() != u"0";
        if (occupied > most)
            most = occupied, rackDesc = desc;
    }
    const auto screens = [&] {
        QList<Screen *> list;
        for (int k = 1; k <= rack.PosCount(); ++k)
            if (rack.Pos(k)->Lab_Id() != u"0")
                if (auto *screen = dynamic_cast<Screen *>(rack.Pos(k)->Rec()))
                    list.append(screen);
        return list;
    };

    // Each piece of model work records what it sent; F and G replay it.
    QStringList replay;
    const auto model = [&](const std::function<void()> &work) {
        return [&, work] {
            sent.clear();
            work();
            replay = sent;
        };
    };
    bench::Floor floor(path);
    bool floorFailed = false;
    const auto replayOn = [&](bool prepared) {
        return [&, prepared] {
            for (const QString &sql : std::as_const(replay))
                floorFailed |= !floor.run(sql, prepared);
        };
    };
    const auto unpooled = [&](const std::function<void()> &work) {
        return [work] {
            setConnectionPooling(false);
            work();
            setConnectionPooling(true);
        };
    };

    const auto load = [&] {
        rack.setRack_Desc(rackDesc);
        rack.Rack_Load(rackDesc, QStringLiteral("SCREEN"));
        rack.Rack_Status_Update(QStringLiteral("GET"));
        for (Screen *screen : screens())
            screen->Get_Current_Results();
    };
    bool normal = false;
    const auto save = [&] {
        normal = !normal;
        for (Screen *screen : screens()) {
            screen->SetValues(QStringLiteral("VISUAL"), normal);
            screen->Save_Screen(1001, QStringLiteral("SPAT"));
        }
    };
    load();
    const QString tgrpQuery = screens().first()->currentResultsStatement();
    const QString outstanding = sent.first();
    const auto statement = [&](const QString &sql) { return [&, sql] { readAll(station.db.Get_Recordset(sql)); }; };

    out << "sampledesk-bench: " << rounds << " rounds, rack " << rackDesc << " with " << most
        << " samples; medians / p95 in ms; model = through the station's model and sd::Database, "
           "F = same SQL on one open handle compiled each time, G = prepared once, unpooled = pooling off"
        << Qt::endl;
    bench::printHeader({QStringLiteral("model"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("unpooled")});
    const int rackRounds = qMax(10, rounds / 5);
    const struct
    {
        QString name;
        std::function<void()> work;
        int rounds;
    } pieces[] = {
        {QStringLiteral("tgrp_query"), statement(tgrpQuery), rounds},
        {QStringLiteral("outstanding_rackTests"), statement(outstanding), rounds},
        {QStringLiteral("rack load (rack, GET, tgrp_query each)"), load, rackRounds},
        {QStringLiteral("rack save (tgrp_Screen_upd each)"), save, rackRounds},
    };
    for (const auto &piece : pieces)
        bench::printRow(piece.name, bench::sideBySide(piece.rounds, {model(piece.work), replayOn(false), replayOn(true),
                                                                     unpooled(piece.work)}));
    if (floorFailed || !shown.isEmpty())
        out << "warning: a statement failed: " << shown.value(0) << Qt::endl;

    out << Qt::endl;
    if (!bench::printStationFigures(dir.path(), qMax(10, rounds / 10)))
        out << "warning: a station process met a failed statement or a rack held twice" << Qt::endl;
    if (filesOnly)
        return floorFailed || !shown.isEmpty() ? 1 : 0;

    // ODBC through the SQLite ODBC driver: the select of tgrp_query.
    {
        const labdb::ParsedStatement parsed = labdb::parseStatement(tgrpQuery);
        const labdb::Routine *routine = labdb::Routines::builtIn().find(labdb::objectKey(parsed.call.name));
        ProviderMessages errors;
        const QString body = labdb::substituteParameters(
            routine->body, *labdb::Routines::bind(*routine, parsed.call.arguments, errors));
        const QString select = body.mid(body.indexOf(QStringLiteral("select t.lab_id")));
        QStringList odbcShown;
        Database odbc([](const QString &) { return std::make_unique<OdbcConnection>(); },
                      [&](const QString &text) { odbcShown.append(text); });
        odbc.setConnection_String(QStringLiteral("Driver=SQLite3;Database=%1;").arg(path));
        const auto query = [&] { readAll(odbc.Get_Recordset(select)); };
        out << Qt::endl;
        bench::printHeader({QStringLiteral("fresh"), QStringLiteral("pooled")});
        bench::printRow(QStringLiteral("ODBC SQLite3: tgrp_query's select"),
                        bench::sideBySide(rounds, {unpooled(query), query}));
        if (!odbcShown.isEmpty())
            out << "warning: ODBC: " << odbcShown.first() << Qt::endl;
    }

    if (!bench::printServerFigures(rounds, {tgrpQuery, outstanding}))
        out << "warning: a statement on the server failed" << Qt::endl;

    out << Qt::endl;
    if (runProgram({QCoreApplication::applicationFilePath(), QStringLiteral("--touches"),
                    QString::number(qMax(20, rounds / 2)), dir.path()})
            .wallMs
        < 0)
        out << "warning: the touches could not be measured" << Qt::endl;
    programFigures(dir);
    out << Qt::endl;
    const bool grown = bench::printGrowthFigures(dir.path(), keepGrown, qMax(10, rounds / 2));
    return windowBusy() && grown ? 0 : 1;
}
