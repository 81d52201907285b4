// Several stations on one database file: two stations (threads with their
// own connections, then separate processes) take and give back the same
// rack many times. At any moment at most one of them holds it, and the
// rack log shows every take followed by the same station's give-back.

#include "LabEngineProbe.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <thread>

namespace sd::test {
namespace {

constexpr int Rounds = 150;
const QString WorkerVariable = QStringLiteral("SAMPLEDESK_RACK_WORKER");

struct ContentionReport
{
    int taken = 0;
    int refused = 0;
    QStringList faults;
};

// One station: GET the rack; when it is granted, check that the rack is
// ours and give it back; when it is refused, check that someone else holds it.
ContentionReport contendForRack(const QString &path, int emp, const QString &station, int rounds)
{
    ContentionReport report;
    labdb::LabEngine engine;
    ProviderMessages errors;
    if (!engine.open(path, errors)) {
        report.faults.append(QStringLiteral("cannot open the database"));
        return report;
    }
    const QString request = QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 4101, @emp_num = %1, "
                                           "@station = '%2', @action = '%3'")
                                .arg(emp)
                                .arg(station);
    const QString rack = QStringLiteral(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'SCR-101', @test_group = 'SCREEN'");
    const QString me = QString::number(emp);
    for (int round = 0; round < rounds; ++round) {
        const labdb::EngineResult get = engine.execute(request.arg(QStringLiteral("GET")));
        if (get.failed) {
            report.faults.append(QStringLiteral("GET failed: ") + get.messages.value(0).description);
            continue;
        }
        const QString holder = columnValues(get, QStringLiteral("CURR_USER")).value(0);
        if (columnValues(get, QStringLiteral("ERROR")).value(0) != QLatin1String("0")) {
            ++report.refused;
            if (holder == me || holder == QLatin1String("NULL"))
                report.faults.append(QStringLiteral("refused, holder %1").arg(holder));
            continue;
        }
        ++report.taken;
        const QString heldBy = columnValues(engine.execute(rack), QStringLiteral("CURR_USER")).value(0);
        if (heldBy != me)
            report.faults.append(QStringLiteral("granted, but the rack is held by %1").arg(heldBy));
        const labdb::EngineResult put = engine.execute(request.arg(QStringLiteral("PUT")));
        if (put.failed || columnValues(put, QStringLiteral("ERROR")).value(0) != QLatin1String("0"))
            report.faults.append(QStringLiteral("PUT refused"));
    }
    return report;
}

// The log of the rack, replayed: each granted GET finds the rack free and
// each granted PUT comes from its holder. Returns the grants per employee.
QMap<QString, int> replayRackLog(LabEngineProbe &lab)
{
    QMap<QString, int> grants;
    QString holder;
    const QStringList log = lab.column(QStringLiteral(
        "select emp_num || ' ' || action from labrack.dbo.rack_log where rack_id = 4101 and error = 0 order by log_id"));
    for (const QString &entry : log) {
        const QString emp = entry.section(u' ', 0, 0);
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

void expectIntactRack(LabEngineProbe &lab)
{
    EXPECT_EQ(integrityCheck(lab.file.path()), QStringLiteral("ok"));
    EXPECT_EQ(lab.column(QStringLiteral("select coalesce(curr_user, 'free') from labrack.dbo.racks where rack_id = 4101")),
              QStringList{"free"});
}

TEST(LabDbRackAcquisition, TwoConnectionsInThreadsNeverHoldTheRackTogether)
{
    LabEngineProbe lab;
    ContentionReport first, second;
    std::thread a([&] { first = contendForRack(lab.file.path(), 1001, QStringLiteral("SPAT"), Rounds); });
    std::thread b([&] { second = contendForRack(lab.file.path(), 1002, QStringLiteral("VISUAL"), Rounds); });
    a.join();
    b.join();

    EXPECT_EQ(first.faults, QStringList());
    EXPECT_EQ(second.faults, QStringList());
    EXPECT_EQ(first.taken + first.refused, Rounds);
    EXPECT_EQ(second.taken + second.refused, Rounds);
    EXPECT_GT(first.taken + second.taken, 0);
    const QMap<QString, int> grants = replayRackLog(lab);
    EXPECT_EQ(grants.value(QStringLiteral("1001")), first.taken);
    EXPECT_EQ(grants.value(QStringLiteral("1002")), second.taken);
    expectIntactRack(lab);
}

TEST(LabDbRackAcquisition, TwoStationProcessesNeverHoldTheRackTogether)
{
    LabEngineProbe lab;
    const struct
    {
        int emp;
        const char *station;
    } stations[] = {{1001, "SPAT"}, {1002, "VISUAL"}};
    QList<QProcess *> processes;
    for (const auto &s : stations) {
        auto *process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(WorkerVariable, QStringLiteral("%1|%2|%3|%4")
                                               .arg(lab.file.path())
                                               .arg(s.emp)
                                               .arg(QString::fromUtf8(s.station))
                                               .arg(Rounds));
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=LabDbRackStation.DISABLED_TakesAndGivesBackTheRack")});
        processes.append(process);
    }
    QMap<QString, int> reported;
    for (int i = 0; i < processes.size(); ++i) {
        QProcess *process = processes[i];
        ASSERT_TRUE(process->waitForFinished(120000));
        const QString output = QString::fromUtf8(process->readAllStandardOutput());
        EXPECT_EQ(process->exitCode(), 0) << qPrintable(output);
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("taken (\\d+) refused (\\d+)")).match(output);
        ASSERT_TRUE(match.hasMatch()) << qPrintable(output);
        EXPECT_EQ(match.captured(1).toInt() + match.captured(2).toInt(), Rounds);
        reported[QString::number(stations[i].emp)] = match.captured(1).toInt();
    }
    qDeleteAll(processes);

    const QMap<QString, int> grants = replayRackLog(lab);
    EXPECT_EQ(grants.value(QStringLiteral("1001")), reported.value(QStringLiteral("1001")));
    EXPECT_EQ(grants.value(QStringLiteral("1002")), reported.value(QStringLiteral("1002")));
    EXPECT_GT(reported.value(QStringLiteral("1001")) + reported.value(QStringLiteral("1002")), 0);
    expectIntactRack(lab);
}

// The station process of the test above: disabled, so that only that test
// runs it (and it skips itself without its job).
TEST(LabDbRackStation, DISABLED_TakesAndGivesBackTheRack)
{
    const QStringList job = qEnvironmentVariable(qPrintable(WorkerVariable)).split(u'|');
    if (job.size() != 4)
        GTEST_SKIP() << "runs as a station process of TwoStationProcessesNeverHoldTheRackTogether";
    const ContentionReport report = contendForRack(job[0], job[1].toInt(), job[2], job[3].toInt());
    EXPECT_EQ(report.faults, QStringList());
    std::printf("taken %d refused %d\n", report.taken, report.refused);
    std::fflush(stdout);
}

} // namespace
} // namespace sd::test
