/*
 * Measures how station operations behave on the demo lab database and on copies grown 10, 100 and
 * 1000 times, and prints the tables to stdout. Grown files come from makeGrownFile, which can
 * reuse or fill the `keep` folder. Each file gets a Station whose context, rack and collected
 * messages serve every operation. printGrowthFigures first requires every size to answer like the
 * 1x, then times each operation interleaved through sideBySide, and finally runs the real program
 * through runLoginToRack. printWindowBusyFigures instead wraps each operation in longestBusy to
 * find the longest stall of the event loop. A message shown by any station turns the result false.
 */
#include "Growth.h"

#include "Program.h"
#include "Rounds.h"

#include "db/Settings.h"
#include "labdb/LabEngine.h"
#include "labdb/LabGrowth.h"
#include "app/RecordKinds.h"
#include "board/BoardData.h"
#include "rack/Rack.h"
#include "screening/Screen.h"
#include "station/StationContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>

namespace bench {

namespace {

// Column order of the growth table. The first entry is the baseline that every ratio divides by,
// so it must stay 1.
const int Factors[] = {1, 10, 100, 1000};
const QString RackDesc = QStringLiteral("SCR-101");
const QString TestGroup = QStringLiteral("SCREEN");

// A copy of the demo database grown `factor` times, at `path`.
bool makeGrownFile(const QString &path, const QString &keep, int factor, QString *error)
{
    // The kept copy has the same file name inside `keep`, e.g. lab-1000x.db. An empty `keep` turns
    // off both reuse and saving.
    const QString kept = keep.isEmpty() ? QString() : QDir(keep).filePath(QFileInfo(path).fileName());
    if (!kept.isEmpty() && QFile::exists(kept))
        return QFile::copy(kept, path) || (*error = QStringLiteral("cannot copy %1").arg(kept), false);
    // Otherwise the demo database is created at `path` and then grown; either failure leaves its
    // reason in `error`.
    if (!sd::labdb::LabEngine::create(path, error) || !sd::labdb::growDatabase(path, factor, error))
        return false;
    if (!kept.isEmpty()) {
        QDir().mkpath(keep);
        // Saving the copy is best effort: its result is not checked and true is returned
        // regardless.
        QFile::copy(path, kept);
    }
    return true;
}

// A station of the SPAT kind on one file.
struct Station
{
    // Members are built in declaration order, so `context` exists before `m_rack` takes it. The
    // constructor body then sets the connection, the employee and the station kind on that same
    // context.
    explicit Station(const QString &file)
        : path(file)
    {
        // The handler captures `this`, so a Station must stay at one address; the callers hold
        // each one in a unique_ptr. Every message the code would show is collected here instead,
        // and a non-empty `shown` marks the station as having reported a problem.
        context.messageBox.setHandler([this](const QString &text) { shown.append(text); });
        context.db.setConnection_String(sd::embeddedConnectionString(path));
        context.employee.setEmp_Num(1001);
        context.employee.setStation(QStringLiteral("SPAT"));
    }

    QList<sd::Screen *> screens()
    {
        QList<sd::Screen *> list;
        // Positions run from 1 to PosCount. Those whose lab id is "0" are skipped, and only
        // records that are sd::Screen are kept.
        for (int k = 1; k <= rack().PosCount(); ++k)
            if (rack().Pos(k)->Lab_Id() != u"0")
                if (auto *screen = dynamic_cast<sd::Screen *>(rack().Pos(k)->Rec()))
                    list.append(screen);
        return list;
    }
    sd::Rack &rack() { return m_rack; }

    // What the operations answer, to compare the sizes by.
    QString answers()
    {
        // The rack is loaded afresh on each call, so the text reflects the file rather than
        // earlier state. It is the comma-joined lab ids of every position, a space, and the answer
        // of a search for one lab number.
        rack().setRack_Desc(RackDesc);
        rack().Rack_Load(RackDesc, TestGroup);
        QStringList labIds;
        for (int k = 1; k <= rack().PosCount(); ++k)
            labIds.append(rack().Pos(k)->Lab_Id());
        return labIds.join(u',') + u' ' + rack().Sample_Found(QStringLiteral("00000823"), TestGroup);
    }

    QString path;
    sd::StationContext context;
    QStringList shown;

private:
    // Declared after `context`, so it is initialized from an already constructed context.
    sd::Rack m_rack{context, sd::stationRecords(context)};
};

QString ms(double value)
{
    // Three decimals below 10 and one decimal above: 4.56789 prints as 4.568, and 123.456 as
    // 123.5.
    return QString::number(value, 'f', value < 10 ? 3 : 1);
}

// The CPU time the calling thread has used, in ns.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds times 10^9 plus nanoseconds; e.g. 2 s and 500 ns give 2000000500.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest stretch the main thread spends away from its event loop while
// `work` runs there: the longest gap between the ticks of a 1 ms timer (the
// start and the end of the work count as ticks), and the CPU time the
// thread itself used in that gap (on a loaded machine a long gap with
// little CPU is the thread waiting for a core, not working), in ms.
struct Busy
{
    double wallMs = 0;
    double cpuMs = 0;
};

// The work is started from a zero-delay single shot, so it runs inside loop.exec(). The 1 ms
// ticker can fire only when the work lets the event loop run, for example while it waits in a
// nested loop. A fully synchronous work therefore yields one gap, from the start to the closing
// tick. Example: blocking 20 ms, yielding, then blocking 5 ms gives a longest gap of about 20 ms.
Busy longestBusy(const std::function<void()> &work)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0, lastCpu = 0;
    qint64 longest = 0, longestCpu = 0;
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed(), cpu = threadCpuNs();
        // The CPU delta is kept only for the gap that set the record, so the two figures describe
        // the same stretch.
        if (now - last > longest)
            longest = now - last, longestCpu = cpu - lastCpu;
        last = now;
        lastCpu = cpu;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    QTimer::singleShot(0, &loop, [&] {
        // The clock starts here and not at construction, so `last` = 0 marks the start of the work
        // and queue time before it is not counted.
        clock.start();
        lastCpu = threadCpuNs();
        ticker.start();
        work();
        // The closing tick counts the end of the work, so the final stretch is measured even if
        // the timer never fired.
        tick();
        loop.quit();
    });
    loop.exec();
    return {double(longest) / 1e6, double(longestCpu) / 1e6};
}

} // namespace

bool printWindowBusyFigures(const QString &folder, const QString &keep, const QString &serverConnection, int rounds)
{
    QTextStream out(stdout);
    // Hides the station's info-level log so it does not interleave with the table.
    QLoggingCategory::setFilterRules(QStringLiteral("sampledesk.station.info=false"));
    struct Target
    {
        QString name;
        std::unique_ptr<Station> station;
    };
    std::vector<Target> targets;
    // Only the 1x and 1000x files are used. An existing file at the path is taken as it is,
    // without checking its size.
    for (int factor : {1, 1000}) {
        // The growth rows' files serve when they were made already.
        const QString path = QDir(folder).filePath(QStringLiteral("lab-%1x.db").arg(factor));
        QString error;
        if (!QFile::exists(path) && !makeGrownFile(path, keep, factor, &error)) {
            out << "window busy: " << error << Qt::endl;
            return false;
        }
        targets.push_back({QStringLiteral("file %1x").arg(factor), std::make_unique<Station>(path)});
    }
    if (!serverConnection.isEmpty()) {
        // The station is built on an empty path and its connection string is then replaced, so
        // this target talks to the server instead of a file.
        targets.push_back({QStringLiteral("server 1x"), std::make_unique<Station>(QString())});
        targets.back().station->context.db.setConnection_String(serverConnection);
    } else {
        out << "window busy: the server column is skipped (SAMPLEDESK_BENCH_PG names no server)" << Qt::endl;
    }

    using Operation = std::function<void(Station &)>;
    // Shared by the save operation across all targets and rounds, so successive saves pick
    // successive entries of the water scale.
    int round = 0;
    const struct
    {
        QString name;
        Operation work;
    } operations[] = {
        {QStringLiteral("login (validate_password)"),
         [](Station &s) { s.context.employee.Login(QStringLiteral("bench1")); }},
        {QStringLiteral("rack load (rack, GET, tgrp_query each)"),
         [](Station &s) {
             s.context.employee.setEmp_Num(1001);
             s.rack().setRack_Desc(RackDesc);
             s.rack().Rack_Load(RackDesc, TestGroup);
             s.rack().Rack_Status_Update(QStringLiteral("GET"));
             for (sd::Screen *screen : s.screens())
                 screen->Get_Current_Results();
         }},
        {QStringLiteral("rack save (tgrp_Screen_upd each)"),
         [&round](Station &s) {
             // WaterScale is split on '~' and the index advances before use: with four entries,
             // rounds 1, 2, 3 and 4 pick entries 1, 2, 3 and 0.
             const QStringList scale = sd::Screen::WaterScale.split(u'~');
             for (sd::Screen *screen : s.screens()) {
                 screen->setH2O_Free(scale.at(++round % scale.size()));
                 screen->setEdited(true);
                 screen->saveChanges(1001, QStringLiteral("SPAT"));
             }
         }},
    };
    out << Qt::endl
        << "window busy: the longest stretch the window thread is away from its event loop during each "
           "operation (goal <= 16 ms, one frame), "
        << rounds << " rounds; p50 / max in ms, and the window thread's own CPU time in the longest stretch"
        << Qt::endl;
    out << qSetFieldWidth(42) << Qt::left << "operation" << qSetFieldWidth(0);
    for (const Target &target : targets)
        out << qSetFieldWidth(28) << target.name << qSetFieldWidth(0);
    out << Qt::endl;
    bool ok = true;
    // Before every operation, the first included, each target gets an untimed rack load through
    // operations[1]. So even the login is measured on a station whose rack is loaded.
    for (const auto &operation : operations) {
        // The rack loaded first, so that a save has samples to save.
        for (const Target &target : targets)
            operations[1].work(*target.station);
        out << qSetFieldWidth(42) << Qt::left << operation.name << qSetFieldWidth(0);
        for (const Target &target : targets) {
            // `busy` collects each round's longest wall stall for the median. `longest` keeps the
            // whole round with the highest stall, so its CPU figure belongs to that same round.
            Times busy;
            Busy longest;
            for (int i = 0; i < rounds; ++i) {
                const Busy round = longestBusy([&] { operation.work(*target.station); });
                busy.ms.append(round.wallMs);
                if (round.wallMs > longest.wallMs)
                    longest = round;
            }
            out << qSetFieldWidth(28)
                << QStringLiteral("%1 / %2 (cpu %3)").arg(ms(busy.median()), ms(longest.wallMs), ms(longest.cpuMs))
                << qSetFieldWidth(0);
            // `shown` is never cleared, so once a target shows a message every later operation
            // warns for it again. The table continues, but the result becomes false.
            if (!target.station->shown.isEmpty()) {
                out << Qt::endl << "warning: " << target.name << ": " << target.station->shown.first() << Qt::endl;
                ok = false;
            }
        }
        out << Qt::endl;
    }
    return ok;
}

bool printGrowthFigures(const QString &folder, const QString &keep, int rounds)
{
    QTextStream out(stdout);
    // The stations' operational log would otherwise fill the output.
    QLoggingCategory::setFilterRules(QStringLiteral("sampledesk.station.info=false"));
    // Unlike the window-busy figures, each file here is made, or copied from `keep`, whatever is
    // already at the path.
    std::vector<std::unique_ptr<Station>> stations;
    for (int factor : Factors) {
        const QString path = QDir(folder).filePath(QStringLiteral("lab-%1x.db").arg(factor));
        QString error;
        if (!makeGrownFile(path, keep, factor, &error)) {
            out << "growth: " << error << Qt::endl;
            return false;
        }
        stations.push_back(std::make_unique<Station>(path));
    }
    // The 1x station's answers are the reference. A size that answers differently, or any station
    // that showed a message, stops the run before timing, since the timings would not be of the
    // same work.
    const QString expected = stations.front()->answers();
    for (const auto &station : stations)
        if (station->answers() != expected || !station->shown.isEmpty()) {
            // answers() is called again for the printout, so the rack is reloaded once more.
            out << "growth: " << QFileInfo(station->path).fileName() << " answers differently: "
                << station->answers() << " " << station->shown.value(0) << Qt::endl;
            return false;
        }

    using Operation = std::function<void(Station &)>;
    const struct
    {
        QString name;
        Operation work;
    } operations[] = {
        // First, as a station's first connection comes before its writes.
        {QStringLiteral("first connection (start-up check)"),
         [](Station &s) {
             // A fresh engine opens the file each round, so every run pays a first connection. Its
             // outcome in `errors` is not read; only its time counts.
             sd::labdb::LabEngine engine;
             sd::ProviderMessages errors;
             engine.open(s.path, errors, true);
         }},
        {QStringLiteral("rack query (outstanding_rackTests)"),
         [](Station &s) { s.rack().Rack_Load(RackDesc, TestGroup); }},
        {QStringLiteral("rack load (rack, GET, tgrp_query each)"),
         [](Station &s) {
             s.rack().setRack_Desc(RackDesc);
             s.rack().Rack_Load(RackDesc, TestGroup);
             s.rack().Rack_Status_Update(QStringLiteral("GET"));
             for (sd::Screen *screen : s.screens())
                 screen->Get_Current_Results();
         }},
        {QStringLiteral("queue list (outstanding_racks)"),
         [](Station &s) { readAll(s.rack().Get_Samples(TestGroup, QString())); }},
        {QStringLiteral("priority icons (get_rack_priority)"),
         [](Station &s) { readAll(s.rack().Get_Rack_Priority(QStringLiteral("ZLVMIS"), TestGroup)); }},
        {QStringLiteral("search by lab number (Get_RackSample)"),
         [](Station &s) { s.rack().Sample_Found(QStringLiteral("00000823"), TestGroup); }},
        // The lab's board: its three read procedures, as one refresh
        // sends them.
        {QStringLiteral("board refresh (holds, queues, finished)"),
         [](Station &s) {
             sd::BoardData board(s.context.db, QStringLiteral("ZLVMIS"));
             board.read(QDateTime::currentDateTime(), nullptr);
         }},
    };

    out << "growth: the demo lab database (1x) and copies grown 10, 100 and 1000 times, " << rounds
        << " rounds interleaved; p50 in ms, ratio to 1x in brackets" << Qt::endl;
    out << qSetFieldWidth(42) << Qt::left << "operation" << qSetFieldWidth(0);
    for (int factor : Factors)
        out << qSetFieldWidth(18) << QStringLiteral("%1x").arg(factor) << qSetFieldWidth(0);
    out << Qt::endl;
    for (const auto &operation : operations) {
        // One closure per station, each capturing the operation by reference and the station by
        // raw pointer; both outlive the sideBySide call.
        QList<std::function<void()>> work;
        for (const auto &station : stations)
            work.append([&operation, s = station.get()] { operation.work(*s); });
        const QList<Times> times = sideBySide(rounds, work);
        out << qSetFieldWidth(42) << Qt::left << operation.name << qSetFieldWidth(0);
        // The first column prints its median in ms, the others their median over the first's:
        // 2.000 ms at 1x and 5.000 at 1000x prints "5.000 (2.50x)".
        for (const Times &t : times)
            out << qSetFieldWidth(18)
                << (&t == &times.first() ? ms(t.median()) + QStringLiteral(" ms")
                                         : QStringLiteral("%1 (%2x)").arg(ms(t.median())).arg(
                                               t.median() / times.first().median(), 0, 'f', 2))
                << qSetFieldWidth(0);
        out << Qt::endl;
    }
    // A message shown during timing also fails the run, but only after the table is printed.
    for (const auto &station : stations)
        if (!station->shown.isEmpty()) {
            out << "warning: " << station->shown.first() << Qt::endl;
            return false;
        }

    // The real program on the 1x and the 1000x file, run in turn, without
    // its operational log's routine lines.
    qputenv("QT_LOGGING_RULES", "sampledesk.station.info=false");
    const QString sampledesk = QCoreApplication::applicationDirPath() + QStringLiteral("/sampledesk-testkit");
    QStringList homes;
    for (int factor : {1, 1000}) {
        const QString home = QDir(folder).filePath(QStringLiteral("home-%1x").arg(factor));
        // Each home gets a sampledesk folder holding the grown file as demo.db, which
        // runLoginToRack points the program at through XDG_DATA_HOME.
        QDir().mkpath(home + QStringLiteral("/sampledesk"));
        QFile::copy(QDir(folder).filePath(QStringLiteral("lab-%1x.db").arg(factor)),
                    home + QStringLiteral("/sampledesk/demo.db"));
        homes.append(home);
    }
    QList<Times> program(homes.size());
    // Round -1 runs but is not recorded, so each home gets five timed runs, alternating between 1x
    // and 1000x.
    for (int round = -1; round < 5; ++round) // the first round warms the caches
        for (qsizetype i = 0; i < homes.size(); ++i) {
            const Run run = runLoginToRack(sampledesk, homes[i]);
            // A negative time means the program could not be started or did not exit with status
            // 0.
            if (run.wallMs < 0) {
                out << "warning: the program did not log in on " << homes[i] << Qt::endl;
                return false;
            }
            if (round >= 0)
                program[i].ms.append(run.wallMs);
        }
    // The ratio is the 1000x median over the 1x median, and the last figure is the sample count,
    // five.
    out << QStringLiteral("start, log in and the rack painted: 1x %1 ms, 1000x %2 ms (%3x), p50 of %4")
               .arg(ms(program[0].median()), ms(program[1].median()))
               .arg(program[1].median() / program[0].median(), 0, 'f', 2)
               .arg(program[0].ms.size())
        << Qt::endl;
    return true;
}

} // namespace bench
