/*
 * Exercises the lock on rack 4101 from several stations at once. runStationProcesses starts copies
 * of this test program, each given a job through an environment variable. The disabled station
 * test reads that job, runs contendForRack and prints its taken and refused counts, which the
 * parent parses. replayRackLog then checks the rack_log rows picked by RackLogStatement, so that
 * grants and returns alternate with one holder at a time.
 */
#include "RackContention.h"

#include "LabEngineProbe.h"

#include "labdb/ServerLab.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <functional>
#include <memory>

namespace sd::test {

namespace {

const QString WorkerVariable = QStringLiteral("SAMPLEDESK_RACK_WORKER");
const char *const Stations[] = {"SPAT", "VISUAL", "SCREENING", "KF"};

} // namespace

// Each row reads as employee and action, such as 1002 GET, for successful entries in log order,
// the form replayRackLog expects.
const QString RackLogStatement = QStringLiteral(
    "select emp_num || ' ' || action from labrack.dbo.rack_log where rack_id = 4101 and error = 0 order by log_id");

ContentionReport contendForRack(const QString &target, int emp, const QString &station, int rounds)
{
    ContentionReport report;
    // Whichever backend opens is wrapped here. The lambdas capture locals by reference, and both
    // locals stay alive until return. An empty function means neither backend opened.
    std::function<labdb::EngineResult(const QString &)> execute;
    ProviderMessages errors;
    labdb::LabEngine engine;
    labdb::ServerLab server;
    if (labdb::ServerLab::isServerTarget(target)) {
        if (server.open(target, 60, errors))
            execute = [&](const QString &sql) { return server.execute(sql); };
    } else if (engine.open(target, errors)) {
        execute = [&](const QString &sql) { return engine.execute(sql); };
    }
    if (!execute) {
        report.faults.append(QStringLiteral("cannot open the database: ") + errors.value(0).description);
        return report;
    }
    // %3 stays open for the action: for emp 1002 at VISUAL the text ends @station = 'VISUAL',
    // @action = '%3', and request.arg fills it with GET or PUT each round.
    const QString request = QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 4101, @emp_num = %1, "
                                           "@station = '%2', @action = '%3'")
                                .arg(emp)
                                .arg(station);
    const QString rack = QStringLiteral(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'SCR-101', @test_group = 'SCREEN'");
    const QString me = QString::number(emp);
    for (int round = 0; round < rounds; ++round) {
        const labdb::EngineResult get = execute(request.arg(QStringLiteral("GET")));
        if (get.failed) {
            report.faults.append(QStringLiteral("GET failed: ") + get.messages.value(0).description);
            continue;
        }
        const QString holder = columnValues(get, QStringLiteral("CURR_USER")).value(0);
        // Any ERROR other than 0, including a missing column read as empty, counts as a refusal,
        // which must name some other employee as holder.
        if (columnValues(get, QStringLiteral("ERROR")).value(0) != QLatin1String("0")) {
            ++report.refused;
            // A refusal names the holder, another station.
            if (holder == me || holder == QLatin1String("NULL") || holder.isEmpty())
                report.faults.append(QStringLiteral("refused, holder %1").arg(holder));
            continue;
        }
        ++report.taken;
        // After a grant, a separate read of the rack must show this employee as CURR_USER before
        // the rack is given back.
        const QString heldBy = columnValues(execute(rack), QStringLiteral("CURR_USER")).value(0);
        if (heldBy != me)
            report.faults.append(QStringLiteral("granted, but the rack is held by %1").arg(heldBy));
        const labdb::EngineResult put = execute(request.arg(QStringLiteral("PUT")));
        if (put.failed || columnValues(put, QStringLiteral("ERROR")).value(0) != QLatin1String("0"))
            report.faults.append(QStringLiteral("PUT refused"));
    }
    return report;
}

QMap<QString, int> runStationProcesses(const QString &target, int stations, int rounds)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < stations; ++i) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The job is target|emp|station|rounds. Station i gets employee 1001 + i and the four
        // station names repeat, so i = 5 is 1006 at VISUAL.
        environment.insert(WorkerVariable, QStringLiteral("%1|%2|%3|%4")
                                               .arg(target)
                                               .arg(1001 + i)
                                               .arg(QString::fromUtf8(Stations[i % 4]))
                                               .arg(rounds));
        process->setProcessEnvironment(environment);
        // The child runs this same executable, limited to the disabled station test, which the
        // second flag lets run.
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=LabDbRackStation.DISABLED_TakesAndGivesBackTheRack")});
        processes.push_back(std::move(process));
    }
    QMap<QString, int> reported;
    for (int i = 0; i < stations; ++i) {
        QProcess &process = *processes[i];
        EXPECT_TRUE(process.waitForFinished(240000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(output);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("taken (\\d+) refused (\\d+)")).match(output);
        EXPECT_TRUE(match.hasMatch()) << qPrintable(output);
        // Each round must have ended as taken or refused. The taken count is kept under the
        // employee number as text, the same key replayRackLog produces.
        EXPECT_EQ(match.captured(1).toInt() + match.captured(2).toInt(), rounds);
        reported[QString::number(1001 + i)] = match.captured(1).toInt();
    }
    return reported;
}

QMap<QString, int> replayRackLog(const QStringList &log)
{
    QMap<QString, int> grants;
    QString holder;
    for (const QString &entry : log) {
        const QString emp = entry.section(u' ', 0, 0);
        // Any entry not ending in GET counts as a return. For 1001 GET, 1001 PUT, 1003 GET, 1003
        // PUT the result is 1001 and 1003 once each.
        if (entry.endsWith(QLatin1String("GET"))) {
            EXPECT_TRUE(holder.isEmpty()) << "GET by " << qPrintable(emp) << " while " << qPrintable(holder)
                                          << " held the rack";
            holder = emp;
            ++grants[emp];
        } else {
            EXPECT_EQ(holder, emp) << "PUT by a station that did not hold the rack";
            holder.clear();
        }
    }
    EXPECT_TRUE(holder.isEmpty());
    return grants;
}

// The station process of runStationProcesses: disabled, so that only those
// tests run it (and it skips itself without its job).
TEST(LabDbRackStation, DISABLED_TakesAndGivesBackTheRack)
{
    const QStringList job = qEnvironmentVariable(qPrintable(WorkerVariable)).split(u'|');
    // Without the job variable, the split gives one empty field, so an ordinary test run skips
    // here.
    if (job.size() != 4)
        GTEST_SKIP() << "runs as a station process of the rack acquisition tests";
    const ContentionReport report = contendForRack(job[0], job[1].toInt(), job[2], job[3].toInt());
    EXPECT_EQ(report.faults, QStringList());
    // The parent's taken/refused pattern matches this line, and the flush sends it to the pipe
    // before the process ends.
    std::printf("taken %d refused %d\n", report.taken, report.refused);
    std::fflush(stdout);
}

} // namespace sd::test
