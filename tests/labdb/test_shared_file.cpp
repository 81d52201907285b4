// One embedded lab database file used by several processes at once: a
// station process saves while others open, query and close the file again
// and again (the sampledesk-labdb tool, and a second station without
// connection pooling). Every save the station was told succeeded is read
// back by a third process, also after the station is killed with SIGKILL;
// the station's write-ahead log is never deleted under it, and nobody is
// told a sound file is damaged.
//
// SAMPLEDESK_SHARED_FILE_RUNS sets how many times the whole run is made
// (each on a fresh file with fresh processes); one by default.

#include "LabEngineProbe.h"

#include "db/ConnectionPool.h"
#include "db/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

namespace sd::test {
namespace {

const char *const JobVariable = "SAMPLEDESK_SHARED_FILE_JOB";
constexpr int SavesPerRun = 4;
const QString ReadBack = QStringLiteral("select component_code from lab.dbo.samples where lab_id = 812");

// This test program again, running one of the disabled helper tests below
// with its job in the environment.
void startHelper(QProcess &process, const QString &test, const QString &job)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(JobVariable), job);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
}

// What a third process reads: the tool's one value, or its error.
QString readBack(const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), {QStringLiteral("exec"), path, ReadBack});
    if (!tool.waitForFinished(60000))
        return QStringLiteral("<the tool did not answer>");
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return tool.exitCode() == 0 && lines.size() == 2 ? lines[1] : lines.join(u' ');
}

// The files a process holds open that were deleted since, by name.
QStringList deletedOpenFiles(qint64 pid, const QString &path)
{
    QStringList deleted;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(path) && target.endsWith(QLatin1String(" (deleted)")))
            deleted.append(target);
    }
    return deleted;
}

// Waits for the station's answer to save `round`: its line.
QString stationAnswer(QProcess &station)
{
    // The test framework's own lines come first.
    for (;;) {
        while (!station.canReadLine())
            if (!station.waitForReadyRead(60000))
                return QStringLiteral("<no answer: %1>").arg(QString::fromUtf8(station.readAllStandardError()));
        const QString line = QString::fromUtf8(station.readLine()).trimmed();
        if (line.startsWith(QLatin1String("saved")) || line.startsWith(QLatin1String("failed")))
            return line;
    }
}

} // namespace

TEST(LabDbSharedFile, EverySaveSurvivesOtherProcessesOpeningAndClosingTheFile)
{
    const int runs = qMax(1, qEnvironmentVariableIntValue("SAMPLEDESK_SHARED_FILE_RUNS"));
    for (int run = 1; run <= runs; ++run) {
        SCOPED_TRACE(run);
        const LabDbFile file;
        // The tool opens, queries and closes the file in a loop; so does a
        // second station with pooling off.
        const QString stop = file.path() + QStringLiteral(".stop");
        QProcess toolLoop;
        // However the run ends, the tool's loop ends with it.
        const auto stopLoop = qScopeGuard([&stop] { QFile(stop).open(QIODevice::WriteOnly); });
        toolLoop.start(QStringLiteral("bash"),
            {QStringLiteral("-c"),
                QStringLiteral("until [ -e \"$2\" ]; do out=$(\"$0\" exec \"$1\" 'select "
                               "count(*) as n from "
                               "lab.dbo.samples' 2>&1) || echo \"tool failed: $out\"; done"),
                QStringLiteral(SAMPLEDESK_LABDB_TOOL), file.path(), stop});
        QProcess visitor;
        startHelper(visitor, QStringLiteral("LabDbSharedFile.DISABLED_StationWithoutPooling"), file.path());
        QProcess station;
        startHelper(station, QStringLiteral("LabDbSharedFile.DISABLED_SavingStation"), file.path());
        ASSERT_TRUE(station.waitForStarted());

        for (int save = 1; save <= SavesPerRun; ++save) {
            station.write(QByteArray::number(save) + '\n');
            ASSERT_EQ(stationAnswer(station), QStringLiteral("saved %1").arg(save));
            EXPECT_EQ(deletedOpenFiles(station.processId(), file.path()), QStringList());
            EXPECT_EQ(readBack(file.path()), QStringLiteral("SAVE%1").arg(save));
        }
        station.kill();
        station.waitForFinished();
        EXPECT_EQ(readBack(file.path()), QStringLiteral("SAVE%1").arg(SavesPerRun)) << "after SIGKILL";

        visitor.kill();
        visitor.waitForFinished();
        QFile(stop).open(QIODevice::WriteOnly);
        EXPECT_TRUE(toolLoop.waitForFinished(60000));
        const QString toolOutput = QString::fromUtf8(toolLoop.readAllStandardOutput());
        EXPECT_FALSE(toolOutput.contains(QLatin1String("tool failed"))) << qPrintable(toolOutput);
        const QString visitorOutput = QString::fromUtf8(visitor.readAllStandardOutput());
        EXPECT_FALSE(visitorOutput.contains(QLatin1String("failed:"))) << qPrintable(visitorOutput);
        EXPECT_TRUE(visitorOutput.contains(QLatin1String("read"))) << "the second station read the file meanwhile";
        EXPECT_EQ(labdb::LabEngine::checkWholeFile(file.path()), QStringList());
    }
}

// The saving station: one save per line read, answered "saved N" or
// "failed N: message"; its pooled connection stays open in between.
TEST(LabDbSharedFile, DISABLED_SavingStation)
{
    const QString path = qEnvironmentVariable(JobVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a process of the shared file test";
    StationContext station;
    QString shown;
    station.messageBox.setHandler([&](const QString &text) { shown = text; });
    station.db.setConnection_String(embeddedConnectionString(path));
    for (std::string line; std::getline(std::cin, line);) {
        shown.clear();
        const bool saved = station.db.Execute_SQL(QStringLiteral("update lab.dbo.samples set component_code = 'SAVE%1' "
                                                                 "where lab_id = 812")
                                                      .arg(QString::fromStdString(line)));
        if (saved)
            std::printf("saved %s\n", line.c_str());
        else
            std::printf("failed %s: %s\n", line.c_str(), qPrintable(shown));
        std::fflush(stdout);
    }
}

// The second station with pooling off: every statement opens and closes
// the file; it reads until it is killed, saying each failure.
TEST(LabDbSharedFile, DISABLED_StationWithoutPooling)
{
    const QString path = qEnvironmentVariable(JobVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a process of the shared file test";
    setConnectionPooling(false);
    StationContext station;
    QString shown;
    station.messageBox.setHandler([&](const QString &text) { shown = text; });
    station.db.setConnection_String(embeddedConnectionString(path));
    // Says "read" once, then only what failed, so that its output stays
    // small while nobody reads it.
    for (bool said = false;;) {
        shown.clear();
        RecordSet rs = station.db.Get_Recordset(QStringLiteral("select count(*) as n from lab.dbo.samples"), true);
        if (!rs.isOpen())
            std::printf("failed: %s\n", qPrintable(shown));
        else if (!said)
            std::printf("read\n");
        said = said || rs.isOpen();
        std::fflush(stdout);
        QThread::msleep(5);
    }
}

} // namespace sd::test
