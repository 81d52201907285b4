// Stations side by side: real sampledesk processes on one embedded lab
// database file, each playing a technician's script (--play), contend for
// the queue; the database is read back with sampledesk-labdb afterwards.

#include "station/WorkJournal.h"
#include "support/QtPrinters.h"
#include "support/SmallDisk.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include <signal.h>

namespace {

// The steps of a login by password on the on-screen keyboard.
QString login(const QString &password)
{
    return QStringLiteral("when Form_KeyInput\n  type %1\n  touch lbl_Key_52\nend\ntouch cmd_Login\n").arg(password);
}

struct Station
{
    QString name;
    std::unique_ptr<QProcess> process;
    QStringList out; // what its script printed
    QString err;
    int exitCode = -1;
};

class StationsSideBySide : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("run"));
        QFile::setPermissions(path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess init;
        init.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), {QStringLiteral("init"), database()});
        ASSERT_TRUE(init.waitForFinished(60000));
        ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
        QFile config(path(QStringLiteral("station.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[database]\nconnection=\"Driver={sampledesk-labdb};Database=%1;\"\n")
                         .arg(database())
                         .toUtf8());
        config.close();
        holdersAtStart = holders();
        lastLogAtStart = rows(QStringLiteral("select coalesce(max(log_id), 0) from labrack.dbo.rack_log")).value(0).toInt();
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QString stateFolder(const QString &bench) const { return path(QStringLiteral("state-") + bench); }
    QString database() const { return path(QStringLiteral("lab.db")); }

    // Starts a station process playing `script`; files named in the script
    // as @NAME lie in the test's folder. Each bench has its own state folder
    // (its work journal); a bench started again is named by `bench`.
    void start(const QString &name, QString script, const QString &config = {}, const QString &bench = {})
    {
        script.replace(QRegularExpression(QStringLiteral("@(\\w+)")), dir.path() + QStringLiteral("/\\1"));
        QFile file(path(name + QStringLiteral(".play")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        Station station{name, std::make_unique<QProcess>(), {}, {}, -1};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("SAMPLEDESK_CONNECTION"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), stateFolder(bench.isEmpty() ? name : bench));
        // The operational log's routine lines stay out of what the stations
        // say on stderr; its warnings (faults) do not.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("sampledesk.station.info=false"));
        station.process->setProcessEnvironment(environment);
        station.process->start(QStringLiteral(SAMPLEDESK_PROGRAM),
                               {QStringLiteral("--config"), config.isEmpty() ? path(QStringLiteral("station.conf")) : config,
                                QStringLiteral("--play"), file.fileName()});
        stations.push_back(std::move(station));
    }

    // Waits for every station, `seconds` at most in all: a station still
    // running then is killed and fails the test.
    void finish(int seconds)
    {
        const QDeadlineTimer deadline(seconds * 1000);
        for (Station &station : stations) {
            if (!station.process->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
                ADD_FAILURE() << station.name.toStdString() << " still running after " << seconds << " s";
                station.process->kill();
                station.process->waitForFinished();
            }
            station.exitCode = station.process->exitStatus() == QProcess::NormalExit ? station.process->exitCode() : -1;
            station.out = QString::fromUtf8(station.process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            station.err = QString::fromUtf8(station.process->readAllStandardError());
        }
    }

    // The station's script went through to its end.
    void expectPlayedThrough(const Station &station)
    {
        EXPECT_EQ(station.exitCode, 0) << station.name.toStdString() << " printed:\n"
                                       << station.out.join(u'\n').toStdString() << "\n"
                                       << station.err.toStdString();
    }

    // The rows of a select, sent through sampledesk-labdb, their columns
    // joined by a tab; the heading and provider messages left out.
    QStringList rows(const QString &sql)
    {
        QProcess tool;
        tool.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), {QStringLiteral("exec"), database(), sql});
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
            ADD_FAILURE() << "sampledesk-labdb exec failed: " << sql.toStdString() << "\n"
                          << tool.readAll().toStdString();
            return {};
        }
        QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString &line) { return line.startsWith(u"Error["); });
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }

    // Rack id -> the employee holding it ("" when free).
    QMap<QString, QString> holders()
    {
        QMap<QString, QString> held;
        for (const QString &row : rows(QStringLiteral("select rack_id, coalesce(curr_user, '') from labrack.dbo.racks")))
            held.insert(row.section(u'\t', 0, 0), row.section(u'\t', 1, 1));
        return held;
    }

    // Replays the rack log of the run from the holders at the start: every
    // rack granted was free or the same employee's, every refusal found it
    // held by another, every rack given back was the employee's; the
    // holders at the end are the database's. The grants, as "rack emp".
    QStringList expectOneHolderAtATime()
    {
        QMap<QString, QString> holder = holdersAtStart;
        QStringList grants;
        const QStringList log = rows(QStringLiteral("select rack_id, emp_num, upper(action), error from "
                                                    "labrack.dbo.rack_log where log_id > %1 order by log_id")
                                         .arg(lastLogAtStart));
        for (const QString &entry : log) {
            const QStringList f = entry.split(u'\t');
            const QString &rack = f.value(0);
            const QString &emp = f.value(1);
            const QString before = holder.value(rack);
            const bool free = before.isEmpty();
            const std::string line = entry.toStdString() + " (held by " + before.toStdString() + ")";
            if (f.value(2) == u"GET" && f.value(3) == u"0") {
                EXPECT_TRUE(free || before == emp) << "granted while held by another: " << line;
                holder[rack] = emp;
                grants.append(rack + u' ' + emp);
            } else if (f.value(2) == u"GET") {
                EXPECT_TRUE(!free && before != emp) << "refused though free: " << line;
            } else if (f.value(2) == u"PUT" && f.value(3) == u"0") {
                EXPECT_TRUE(free || before == emp) << "given back by another: " << line;
                holder[rack].clear();
            }
        }
        EXPECT_EQ(holder, holders()) << "the log does not explain the holders";
        return grants;
    }

    // What a station saw, in its "state" lines and its alerts: a rack shown
    // read-only was announced with its holder and never had a slot open; a
    // rack it worked on had been granted to its technician.
    void expectStationsAgreeWithTheLog(const QStringList &grants)
    {
        static const QRegularExpression state(
            QStringLiteral("^state emp=(\\d+) rack=(\\S+) readonly=(yes|no) open=(-?\\d+)$"));
        const QMap<QString, QString> rackIds = [this] {
            QMap<QString, QString> ids;
            for (const QString &row : rows(QStringLiteral("select rack_desc, rack_id from labrack.dbo.racks")))
                ids.insert(row.section(u'\t', 0, 0), row.section(u'\t', 1, 1));
            return ids;
        }();
        for (const Station &station : stations) {
            for (const QString &line : station.out) {
                const QRegularExpressionMatch m = state.match(line);
                if (!m.hasMatch())
                    continue;
                const std::string where = station.name.toStdString() + ": " + line.toStdString();
                if (m.captured(3) == u"yes") {
                    EXPECT_EQ(m.captured(4), u"-1") << "a slot opened on a rack held elsewhere: " << where;
                    const QString announced = QStringLiteral("dialog Form_Alert: Rack %1 is in use by ").arg(m.captured(2));
                    EXPECT_TRUE(station.out.indexOf(QRegularExpression(QRegularExpression::escape(announced) + QStringLiteral(".+")))
                                >= 0)
                        << "the holder was not shown: " << where;
                } else {
                    EXPECT_TRUE(grants.contains(rackIds.value(m.captured(2)) + u' ' + m.captured(1)))
                        << "worked on a rack never granted: " << where;
                }
            }
        }
    }

    QTemporaryDir dir;
    QMap<QString, QString> holdersAtStart;
    int lastLogAtStart = 0;
    std::vector<Station> stations;
};

TEST_F(StationsSideBySide, TwoStationsTheSecondSeesTheHolderAndTakesTheRackOnceGivenBack)
{
    start(QStringLiteral("first"), login(QStringLiteral("bench1")) + QStringLiteral(R"(
log state
signal @first_in
await @second_refused
touch img_Login
signal @first_out
)"));
    start(QStringLiteral("second"), QStringLiteral("await @first_in\n") + login(QStringLiteral("bench2"))
                                        + QStringLiteral(R"(
log state
touch lbl_sample_2
log state
signal @second_refused
await @first_out
touch bttn_Nav_1
touch bttn_Nav_0
touch lbl_sample_2
log state
answer Form_AlertYesNo lbl_no
touch img_Login
)"));
    finish(60);
    for (const Station &station : stations)
        expectPlayedThrough(station);

    EXPECT_TRUE(stations[0].out.contains(u"state emp=1001 rack=SCR-102 readonly=no open=-1"));
    const QStringList &second = stations[1].out;
    EXPECT_EQ(second.count(u"state emp=1002 rack=SCR-102 readonly=yes open=-1"), 2);
    EXPECT_GE(second.filter(QStringLiteral("dialog Form_Alert: Rack SCR-102 is in use by Mara Ostrova at SPAT since"))
                  .size(),
              2);
    EXPECT_TRUE(second.contains(u"state emp=1002 rack=SCR-102 readonly=no open=2"));
    const QStringList grants = expectOneHolderAtATime();
    EXPECT_EQ(grants.filter(QStringLiteral("4102 ")), (QStringList{QStringLiteral("4102 1001"), QStringLiteral("4102 1002")}));
    expectStationsAgreeWithTheLog(grants);
    EXPECT_EQ(holders(), holdersAtStart) << "every rack went back to the queue";
}

TEST_F(StationsSideBySide, FourStationsContendingNeverHoldARackTogether)
{
    // The first holds SCR-102 with a slot open until the three others were
    // refused it; then all move through the queue at once.
    const QString others[] = {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    QString everyoneIn;
    for (const QString &o : others)
        everyoneIn += QStringLiteral("await @%1_in\n").arg(o);
    start(QStringLiteral("a"), QStringLiteral("answer Form_AlertYesNo lbl_no\n") + login(QStringLiteral("bench1"))
                                   + QStringLiteral("touch lbl_sample_2\nlog state\nsignal @a_in\n") + everyoneIn
                                   + QStringLiteral("touch bttn_Nav_1\nlog state\ntouch bttn_Nav_1\nlog state\n"
                                                    "touch img_Login\n"));
    const QString passwords[] = {QStringLiteral("bench2"), QStringLiteral("bench3"), QStringLiteral("admin1")};
    for (int i = 0; i < 3; ++i) {
        start(others[i], QStringLiteral("answer Form_AlertYesNo lbl_no\nawait @a_in\n") + login(passwords[i])
                             + QStringLiteral("log state\ntouch lbl_sample_2\nlog state\nsignal @%1_in\n").arg(others[i])
                             + everyoneIn
                             + QStringLiteral("touch bttn_Nav_1\nlog state\ntouch bttn_Nav_1\nlog state\n"
                                              "touch bttn_Nav_0\nlog state\ntouch img_Login\n"));
    }
    finish(55);
    for (const Station &station : stations)
        expectPlayedThrough(station);

    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(stations[size_t(i)].out.filter(QRegularExpression(QStringLiteral("^state emp=\\d+ rack=SCR-102 "
                                                                                   "readonly=yes open=-1$")))
                      .size(),
                  2)
            << stations[size_t(i)].name.toStdString() << " was not refused SCR-102";
    }
    const QStringList grants = expectOneHolderAtATime();
    EXPECT_GE(grants.size(), 4);
    expectStationsAgreeWithTheLog(grants);
    EXPECT_EQ(holders(), holdersAtStart) << "every rack went back to the queue";
}

// Rating and saving at two stations at once: each rates the water of its
// own rack's sample on the picture panel and saves; neither rating is lost
// or overwritten. Runs once the rating screen is in the program.
TEST_F(StationsSideBySide, TwoStationsRateAndSaveTheirOwnRacks)
{
    // The probe leaves its rack held (the save question is cancelled): it
    // is the first bench, whose next start gives the rack back.
    start(QStringLiteral("probe"), login(QStringLiteral("bench1"))
                                       + QStringLiteral("touch lbl_sample_2\nwait img_opt_8 3000\ntouch img_Login\n"),
          {}, QStringLiteral("first"));
    finish(30);
    if (stations[0].err.contains(u"img_opt_8 was not shown"))
        GTEST_SKIP() << "the rating screen (img_opt_8) is not in the program yet: runs once it is merged";
    expectPlayedThrough(stations[0]);
    stations.clear();

    const QString rateSlot2 = QStringLiteral("touch lbl_sample_2\ntouch img_opt_8\ntouch lbl_pic_2\ntouch img_save\n");
    start(QStringLiteral("first"), QStringLiteral("answer Form_AlertYesNo lbl_no\n") + login(QStringLiteral("bench1"))
                                       + rateSlot2
                                       + QStringLiteral("log state\nsignal @first_saved\nawait @second_saved\n"
                                                        "touch img_Login\n"));
    start(QStringLiteral("second"), QStringLiteral("answer Form_AlertYesNo lbl_no\nawait @first_saved\n")
                                        + login(QStringLiteral("bench2"))
                                        + QStringLiteral("touch bttn_Nav_1\nlog state\n") + rateSlot2
                                        + QStringLiteral("signal @second_saved\ntouch img_Login\n"));
    finish(60);
    for (const Station &station : stations)
        expectPlayedThrough(station);
    EXPECT_TRUE(stations[1].out.contains(u"state emp=1002 rack=SCR-103 readonly=no open=-1"));

    // 823 on SCR-102 and 835 on SCR-103, rated alike.
    const QStringList water = rows(QStringLiteral("select lab_id, coalesce(h2o_free, '<none>') from "
                                                  "lab.dbo.testgroup_screen where lab_id in (823, 835) order by lab_id"));
    ASSERT_EQ(water.size(), 2) << water.join(u'\n').toStdString();
    const QString rating = water[0].section(u'\t', 1);
    EXPECT_NE(rating, u"<none>");
    EXPECT_EQ(water[1], QStringLiteral("835\t") + rating);
    expectStationsAgreeWithTheLog(expectOneHolderAtATime());
    EXPECT_EQ(holders(), holdersAtStart);
}

// The program killed (SIGKILL) while a screening station saves a rack of
// rated samples: every sample is saved whole (its ratings, and the test's
// status where they complete it) or not at all, and the next start works.
// Its first rack depends on the queue's order after the kill.
TEST_F(StationsSideBySide, KilledDuringARackSaveEverySampleIsSavedWholeOrNotAtAllAndTheNextStartWorks)
{
    // The ten samples of SCR-102 still to be tested, by slot; rated whole
    // they complete their test, but 824 and 825 whose pictures are not done.
    const int positions[] = {2, 4, 5, 7, 8, 10, 11, 14, 15, 18};
    const QString labIds = QStringLiteral("823, 824, 825, 826, 827, 828, 829, 830, 831, 832");
    const QString results = QStringLiteral("select t.lab_id, coalesce(r.silt, '-'), coalesce(r.h2o_free, '-'), "
                                           "coalesce(r.h2o_emul, '-'), coalesce(r.status_visual, '-'), "
                                           "coalesce(r.status_spat, '-'), coalesce(r.date_updated, '-'), t.status from "
                                           "lab.dbo.lab_tracking t left join lab.dbo.testgroup_screen r on "
                                           "r.lab_id = t.lab_id and r.run_no = t.run_no where t.test_group = 'SCREEN' "
                                           "and t.lab_id in (%1) order by t.lab_id")
                                .arg(labIds);
    const auto savedWhole = [](const QStringList &f) {
        const QString done = f.value(0) == u"824" || f.value(0) == u"825" ? QStringLiteral("READY") : QStringLiteral("DONE");
        return f.mid(1, 5) == QStringList{QStringLiteral("NONE"), QStringLiteral("1.0%"), QStringLiteral("0.5%"),
                                          QStringLiteral("0"), QStringLiteral("0")}
               && f.value(7) == done;
    };
    QMap<QString, QString> before;
    for (const QString &row : rows(results))
        before.insert(row.section(u'\t', 0, 0), row);
    ASSERT_EQ(before.size(), 10);
    QFile config(path(QStringLiteral("screening.conf")));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("station.conf")), config.fileName()));
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write("[station]\ntype=SCREENING\n[camera]\nbackend=simulated\n");
    config.close();
    // A screening station's queue starts with SCR-102.
    const QString firstRack;
    QString rateAll;
    for (const int k : positions)
        rateAll += QStringLiteral("touch lbl_sample_%1\ntouch img_Visual\ntouch img_opt_8\ntouch lbl_pic_3\n"
                                  "touch img_opt_9\ntouch lbl_pic_2\n")
                       .arg(k);
    start(QStringLiteral("killed"),
          QStringLiteral("answer Form_AlertYesNo lbl_no\n") + login(QStringLiteral("bench1")) + firstRack + rateAll
              + QStringLiteral("signal @saving\ntouch img_save\nsleep 60000\n"),
          config.fileName());

    // Killed as soon as the first sample's ratings are in the file.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(database()).constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(reader, 1000);
    const auto savedNow = [reader] {
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(reader,
                           "select count(*) from lab_testgroup_screen where h2o_free = '1.0%' and lab_id between 823 "
                           "and 832",
                           -1, &count, nullptr);
        const int saved = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
        sqlite3_finalize(count);
        return saved;
    };
    ASSERT_TRUE(stations[0].process->waitForStarted(10000));
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(path(QStringLiteral("saving"))) && !deadline.hasExpired())
        QThread::msleep(5);
    int saved = 0;
    while ((saved = savedNow()) == 0 && !deadline.hasExpired())
        ;
    stations[0].process->kill();
    ASSERT_TRUE(stations[0].process->waitForFinished(10000));
    sqlite3_close(reader);
    ASSERT_EQ(stations[0].process->exitStatus(), QProcess::CrashExit);
    EXPECT_GT(saved, 0) << stations[0].process->readAllStandardError().toStdString();
    EXPECT_LT(saved, 10) << "killed only after the whole rack was saved";

    // Each sample as it was, or with its ratings and its test's status.
    int whole = 0;
    for (const QString &row : rows(results)) {
        const bool asBefore = before.value(row.section(u'\t', 0, 0)) == row;
        const bool complete = savedWhole(row.split(u'\t'));
        EXPECT_TRUE(asBefore || complete) << "half saved: " << row.toStdString();
        whole += complete;
    }
    EXPECT_GE(whole, saved);
    EXPECT_EQ(holders().value(QStringLiteral("4102")), u"1001") << "the killed station still holds its rack";

    // The next start works: the login takes the first rack of the queue
    // (the queue's order depends on what was saved) and leaving gives it
    // back; the samples stay as the kill left them.
    QStringList afterKill = rows(results);
    stations.clear();
    start(QStringLiteral("next"),
          QStringLiteral("answer Form_AlertYesNo lbl_no\n") + login(QStringLiteral("bench1"))
              + QStringLiteral("log state\ntouch img_Login\n"),
          config.fileName(), QStringLiteral("killed"));
    finish(60);
    expectPlayedThrough(stations[0]);
    EXPECT_EQ(stations[0].out.filter(QRegularExpression(QStringLiteral("^state emp=1001 rack=SCR-10\\d readonly=no open=-1$"))).size(),
              1)
        << stations[0].out.join(u'\n').toStdString();
    EXPECT_EQ(rows(results), afterKill);
    EXPECT_TRUE(QStringList({QStringLiteral("1001"), QString()}).contains(holders().value(QStringLiteral("4102"))));
}

// A soak of FIND and EXIT on the search window: every search window closed
// is deleted while the script runs, so the station's memory and its
// widgets stay where they were after the first cycles.
TEST_F(StationsSideBySide, HundredsOfFindAndExitCyclesKeepTheStationsMemory)
{
    const QString cycle = QStringLiteral("when Form_Search\n  touch lbl_exit\nend\ntouch bttn_Nav_2\n");
    start(QStringLiteral("soak"), login(QStringLiteral("bench1")) + cycle.repeated(20) + QStringLiteral("log memory\n")
                                      + cycle.repeated(280) + QStringLiteral("log memory\ntouch img_Login\n"));
    finish(240);
    expectPlayedThrough(stations[0]);
    const QRegularExpression memory(QStringLiteral("^memory (\\d+) kB (\\d+) widgets$"));
    QList<QRegularExpressionMatch> seen;
    for (const QString &line : std::as_const(stations[0].out))
        if (const QRegularExpressionMatch m = memory.match(line); m.hasMatch())
            seen.append(m);
    ASSERT_EQ(seen.size(), 2) << stations[0].out.join(u'\n').toStdString();
    EXPECT_EQ(seen[1].captured(2), seen[0].captured(2)) << "search windows left undeleted";
    EXPECT_LT(seen[1].captured(1).toLongLong() - seen[0].captured(1).toLongLong(), 8 * 1024)
        << "kB grown over 280 cycles";
}

// A settings file with values the station cannot use: it starts, says what
// is wrong on stderr and in its message box (never the connection's
// password), and works once the file is right. A file that cannot be read
// as settings at all stops the program at once (tests/app/command_line.sh).
struct BadSettings
{
    const char *what;
    QByteArray content;
    QStringList said;
};

void PrintTo(const BadSettings &settings, std::ostream *os)
{
    *os << settings.what;
}

class StationStartUp : public StationsSideBySide, public ::testing::WithParamInterface<BadSettings>
{
};

TEST_P(StationStartUp, SaysWhatIsWrongWithTheSettingsAndWorksOnceTheyAreRight)
{
    const BadSettings &bad = GetParam();
    const QString file = path(QStringLiteral("bad.conf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad.content);
    }
    start(QStringLiteral("bad"), login(QStringLiteral("bench1")) + QStringLiteral("log state\n"), file);
    finish(30);
    const Station &station = stations[0];
    expectPlayedThrough(station);
    const QString output = station.out.join(u'\n') + station.err;
    for (const QString &said : bad.said) {
        EXPECT_TRUE(station.err.contains(QRegularExpression(QStringLiteral("^sampledesk: settings: .*")
                                                             + QRegularExpression::escape(said),
                                                             QRegularExpression::MultilineOption)))
            << output.toStdString();
        EXPECT_TRUE(station.out.value(0).startsWith(u"dialog MessageBox: The station's settings need attention:"));
        EXPECT_TRUE(station.out.value(0).contains(said)) << output.toStdString();
    }
    EXPECT_FALSE(output.contains(u"topsecret"));
    EXPECT_TRUE(station.out.contains(u"state emp=-1 rack=- readonly=no open=-1")) << "no login without a database";

    // Put right: no message, and the day starts.
    stations.clear();
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("station.conf")), file));
    start(QStringLiteral("good"), login(QStringLiteral("bench1")) + QStringLiteral("log state\ntouch img_Login\n"), file);
    finish(30);
    expectPlayedThrough(stations[0]);
    EXPECT_EQ(stations[0].out, QStringList{QStringLiteral("state emp=1001 rack=SCR-102 readonly=no open=-1")});
    EXPECT_EQ(stations[0].err, QString());
}

INSTANTIATE_TEST_SUITE_P(
    Files, StationStartUp,
    ::testing::Values(
        BadSettings{"unquoted", "[database]\nconnection=DSN=SAMPLEDESK_NO_SUCH_DSN;UID=u;PWD=topsecret\n",
                    {QStringLiteral("holds a semicolon outside double quotes")}},
        BadSettings{"nonsense",
                    "[database]\nconnection=PWD-topsecret no connection\npooling=banana\n"
                    "[documents]\nbrowser=\nhost=\n",
                    {QStringLiteral("is not a connection string"), QStringLiteral("pooling is \"banana\""),
                     QStringLiteral("(documents/browser)"), QStringLiteral("(documents/host)")}}),
    [](const ::testing::TestParamInfo<BadSettings> &info) { return std::string(info.param.what); });

// ---- Stations that stop ----

// Two samples of SCR-102 (lab ids 823 and 824) get their free water rated
// 0.5 % and 1.0 %; what the save stores of them, and of the rack's other
// samples that must not change.
const QString RateTwo = QStringLiteral("touch lbl_sample_2\ntouch img_opt_8\ntouch lbl_pic_2\n"
                                       "touch lbl_sample_4\ntouch img_opt_8\ntouch lbl_pic_3\n");
const QString RackResults = QStringLiteral(
    "select t.lab_id, coalesce(r.h2o_free, '-'), coalesce(r.h2o_emul, '-'), coalesce(r.silt, '-'), "
    "coalesce(r.status_spat, '-'), t.status from lab.dbo.lab_tracking t left join lab.dbo.testgroup_screen r on "
    "r.lab_id = t.lab_id and r.run_no = t.run_no where t.test_group = 'SCREEN' and t.lab_id between 823 and 832 "
    "order by t.lab_id");

// The journal a bench left, read once its process ended.
struct Kept
{
    std::optional<sd::JournalHold> hold;
    QMap<QString, QString> freeWater; // lab id -> the H2O FREE kept
    QStringList owners;               // employee numbers of the samples
};

Kept keptBy(const QString &stateFolder)
{
    sd::WorkJournal journal(stateFolder + QStringLiteral("/sampledesk"), [] { return QDateTime::currentDateTime(); });
    EXPECT_TRUE(journal.open()) << journal.errorString().toStdString();
    Kept kept{journal.hold(), {}, {}};
    for (const sd::JournalSample &sample : journal.samples()) {
        kept.freeWater.insert(sample.sampleId, sample.changes.value(QStringLiteral("H2O FREE")));
        kept.owners << QString::number(sample.empNum);
    }
    return kept;
}

// `rows` with the free water of the lab ids in `saved` as given; a sample
// saved for the first time gets its water status (-1, not complete).
QStringList withFreeWater(QStringList rows, const QMap<QString, QString> &saved)
{
    for (QString &row : rows) {
        QStringList f = row.split(u'\t');
        if (saved.contains(f.value(0))) {
            f[1] = saved.value(f.value(0));
            if (f[4] == u"-")
                f[4] = QStringLiteral("-1");
            row = f.join(u'\t');
        }
    }
    return rows;
}

struct Stop
{
    const char *what;
    int signal;
    bool orderly; // the station ends as Exit does
};

void PrintTo(const Stop &stop, std::ostream *os)
{
    *os << stop.what;
}

class StationStops : public StationsSideBySide, public ::testing::WithParamInterface<Stop>
{
protected:
    // Starts a station that rates the two samples and waits to be stopped,
    // then stops it with `signal`.
    void rateTwoAndStop(int signal)
    {
        start(QStringLiteral("stopped"),
              login(QStringLiteral("bench1")) + RateTwo + QStringLiteral("signal @rated\nsleep 60000\n"));
        ASSERT_TRUE(stations[0].process->waitForStarted(10000));
        const QDeadlineTimer deadline(60000);
        while (!QFile::exists(path(QStringLiteral("rated"))) && !deadline.hasExpired()
               && stations[0].process->state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_TRUE(QFile::exists(path(QStringLiteral("rated")))) << stations[0].process->readAllStandardError().toStdString();
        ::kill(pid_t(stations[0].process->processId()), signal);
        finish(30);
    }
};

TEST_P(StationStops, TheRatingsComeBackAtTheOwnersNextLoginAndASaveStoresExactlyThem)
{
    const Stop &stop = GetParam();
    const QStringList before = rows(RackResults);
    ASSERT_EQ(before.size(), 10);
    rateTwoAndStop(stop.signal);
    const Kept kept = keptBy(stateFolder(QStringLiteral("stopped")));
    const QMap<QString, QString> rated{{QStringLiteral("823"), QStringLiteral("0.5%")},
                                       {QStringLiteral("824"), QStringLiteral("1.0%")}};
    EXPECT_EQ(kept.freeWater, rated);
    EXPECT_EQ(kept.owners, (QStringList{QStringLiteral("1001"), QStringLiteral("1001")}));
    EXPECT_EQ(rows(RackResults), before) << "nothing was saved";
    if (stop.orderly) {
        EXPECT_EQ(stations[0].exitCode, 0) << stations[0].err.toStdString();
        EXPECT_EQ(holders(), holdersAtStart) << "the rack went back at the stop";
        EXPECT_FALSE(kept.hold.has_value());
    } else {
        EXPECT_EQ(holders().value(QStringLiteral("4102")), u"1001");
        ASSERT_TRUE(kept.hold.has_value());
        EXPECT_EQ(kept.hold->rackName, u"SCR-102");
    }

    // The next start gives a rack still held back before anyone logs in;
    // another technician's login neither sees nor touches the ratings.
    stations.clear();
    start(QStringLiteral("other"), login(QStringLiteral("bench2")) + QStringLiteral("log state\ntouch img_Login\n"), {},
          QStringLiteral("stopped"));
    finish(30);
    expectPlayedThrough(stations[0]);
    EXPECT_EQ(stations[0].out, QStringList{QStringLiteral("state emp=1002 rack=SCR-102 readonly=no open=-1")});
    EXPECT_EQ(keptBy(stateFolder(QStringLiteral("stopped"))).freeWater, rated);

    // The owner is offered them, restores them and saves: exactly they are
    // stored, and the journal lets them go.
    stations.clear();
    start(QStringLiteral("again"),
          QStringLiteral("answer Form_AlertYesNo lbl_Yes\n") + login(QStringLiteral("bench1"))
              + QStringLiteral("log state\ntouch img_save\ntouch img_Login\n"),
          {}, QStringLiteral("stopped"));
    finish(30);
    expectPlayedThrough(stations[0]);
    ASSERT_GE(stations[0].out.size(), 2) << stations[0].err.toStdString();
    EXPECT_TRUE(stations[0].out[0].startsWith(
        u"dialog Form_AlertYesNo: Unsaved ratings of 2 samples of SCR-102 from "))
        << stations[0].out[0].toStdString();
    EXPECT_TRUE(stations[0].out[0].endsWith(u" by Mara Ostrova: restore?")) << stations[0].out[0].toStdString();
    EXPECT_EQ(stations[0].out[1], u"state emp=1001 rack=SCR-102 readonly=no open=-1");
    EXPECT_EQ(rows(RackResults).join(u'\n').toStdString(), withFreeWater(before, rated).join(u'\n').toStdString());
    EXPECT_TRUE(keptBy(stateFolder(QStringLiteral("stopped"))).freeWater.isEmpty());
    expectOneHolderAtATime();
    EXPECT_EQ(holders(), holdersAtStart);
}

INSTANTIATE_TEST_SUITE_P(Signals, StationStops,
                         ::testing::Values(Stop{"SIGTERM", SIGTERM, true}, Stop{"SIGHUP", SIGHUP, true},
                                           Stop{"SIGKILL", SIGKILL, false}),
                         [](const ::testing::TestParamInfo<Stop> &info) { return std::string(info.param.what); });

// A journal cut in the middle of a record (a power cut while writing) is
// read up to its last whole record: the first sample comes back, the
// second, whose first record was cut, does not.
TEST_F(StationStops, AJournalCutInARecordIsReadUpToTheLastWholeRecord)
{
    const QStringList before = rows(RackResults);
    rateTwoAndStop(SIGKILL);
    QFile file(stateFolder(QStringLiteral("stopped")) + QStringLiteral("/sampledesk/work-journal"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    const qsizetype second = bytes.indexOf("\"sample\":\"824\"");
    ASSERT_GT(second, 0);
    const qsizetype record = bytes.lastIndexOf("SDJ1", second);
    ASSERT_TRUE(file.resize(record + (second - record) / 2));
    file.close();

    stations.clear();
    start(QStringLiteral("again"),
          QStringLiteral("answer Form_AlertYesNo lbl_Yes\n") + login(QStringLiteral("bench1"))
              + QStringLiteral("touch img_save\ntouch img_Login\n"),
          {}, QStringLiteral("stopped"));
    finish(30);
    expectPlayedThrough(stations[0]);
    EXPECT_TRUE(stations[0].out.value(0).startsWith(u"dialog Form_AlertYesNo: Unsaved ratings of 1 sample of SCR-102"))
        << stations[0].out.join(u'\n').toStdString();
    EXPECT_EQ(rows(RackResults), withFreeWater(before, {{QStringLiteral("823"), QStringLiteral("0.5%")}}));
    EXPECT_EQ(holders(), holdersAtStart);
}

// While the journal keeps both ratings, another station saves 823. At the
// owner's next login Yes restores 824 only; 823 is named and stays as the
// other station stored it, on screen and in the database.
TEST_F(StationStops, ARestoreLeavesASampleSavedElsewhereSinceAsStored)
{
    const QStringList before = rows(RackResults);
    rateTwoAndStop(SIGTERM);
    ASSERT_EQ(holders(), holdersAtStart);

    stations.clear();
    start(QStringLiteral("other"), login(QStringLiteral("bench2"))
                                       + QStringLiteral("touch lbl_sample_2\ntouch img_opt_8\ntouch lbl_pic_4\n"
                                                        "touch img_save\ntouch img_Login\n"));
    finish(30);
    expectPlayedThrough(stations[0]);
    const QStringList savedElsewhere = rows(RackResults);
    ASSERT_EQ(savedElsewhere, withFreeWater(before, {{QStringLiteral("823"), QStringLiteral("2.0%")}}));
    const QString workOrder823 =
        rows(QStringLiteral("select work_order_no from lab.dbo.samples where lab_id = 823"))
            .value(0)
            .trimmed();

    stations.clear();
    start(QStringLiteral("again"),
          QStringLiteral("answer Form_AlertYesNo lbl_Yes\n") + login(QStringLiteral("bench1"))
              + QStringLiteral("touch lbl_sample_2\ntouch img_opt_8\nlog lbl_Scrn_Value_8\n"
                               "touch lbl_sample_4\ntouch img_opt_8\nlog lbl_Scrn_Value_8\n"
                               "touch img_save\ntouch img_Login\n"),
          {}, QStringLiteral("stopped"));
    finish(30);
    expectPlayedThrough(stations[0]);
    const QStringList &seen = stations[0].out;
    ASSERT_EQ(seen.size(), 4) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(seen[0].startsWith(u"dialog Form_AlertYesNo: Unsaved ratings of 2 samples of SCR-102 from "))
        << seen[0].toStdString();
    EXPECT_EQ(seen[1], QStringLiteral("dialog MessageBox: The stored results of %1 changed since the ratings were "
                                      "made: it is left as stored.")
                           .arg(workOrder823));
    EXPECT_EQ(seen.mid(2),
              (QStringList{QStringLiteral("lbl_Scrn_Value_8: 2.0%"), QStringLiteral("lbl_Scrn_Value_8: 1.0%")}));
    EXPECT_EQ(rows(RackResults), withFreeWater(savedElsewhere, {{QStringLiteral("824"), QStringLiteral("1.0%")}}));
    EXPECT_TRUE(keptBy(stateFolder(QStringLiteral("stopped"))).freeWater.isEmpty());
    EXPECT_EQ(holders(), holdersAtStart);
}

// No to the restore question discards the ratings only once a second
// question is answered Yes; No there keeps them for the next login.
TEST_F(StationStops, NoDiscardsTheRatingsOnlyAfterASecondQuestion)
{
    const QStringList before = rows(RackResults);
    rateTwoAndStop(SIGTERM);
    const QMap<QString, QString> rated = keptBy(stateFolder(QStringLiteral("stopped"))).freeWater;
    ASSERT_EQ(rated.size(), 2);
    const struct
    {
        const char *sure; // the answer to the second question
        bool kept;
    } cases[] = {{"lbl_no", true}, {"lbl_Yes", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sure);
        stations.clear();
        start(QStringLiteral("again"),
              QStringLiteral("when Form_AlertYesNo\n  answer Form_AlertYesNo %1\n  touch lbl_no\nend\n")
                      .arg(QLatin1String(c.sure))
                  + login(QStringLiteral("bench1")) + QStringLiteral("touch img_Login\n"),
              {}, QStringLiteral("stopped"));
        finish(30);
        expectPlayedThrough(stations[0]);
        EXPECT_EQ(stations[0].out, QStringList{QStringLiteral("dialog Form_AlertYesNo: Discard the unsaved ratings of "
                                                              "2 samples of SCR-102? They cannot be restored "
                                                              "afterwards.")});
        EXPECT_EQ(keptBy(stateFolder(QStringLiteral("stopped"))).freeWater, (c.kept ? rated : QMap<QString, QString>()));
    }
    EXPECT_EQ(rows(RackResults), before);
    EXPECT_EQ(holders(), holdersAtStart);
}

// Unsaved ratings older than journal/keepdays are neither offered nor
// kept: the journal is re-dated as if 823 had been rated days ago.
TEST_F(StationStops, RatingsOlderThanTheKeptDaysAreNotOfferedAndAreDropped)
{
    struct Case
    {
        const char *what;
        QByteArray settings; // appended to the station's settings
        int ageInDays;       // of 823's rating; 824's is fresh
        QString offered;
    };
    const Case cases[] = {
        {"within the 7 days kept by default", {}, 6, QStringLiteral("2 samples")},
        {"older than the 7 days kept by default", {}, 8, QStringLiteral("1 sample")},
        {"older than journal/keepdays=1", "[journal]\nkeepdays=1\n", 2, QStringLiteral("1 sample")},
    };
    rateTwoAndStop(SIGTERM);
    const QString folder = stateFolder(QStringLiteral("stopped")) + QStringLiteral("/sampledesk");
    QFile file(folder + QStringLiteral("/work-journal"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rated = file.readAll();
    file.close();
    const QByteArray rated823 = "\"sample\":\"823\"";
    ASSERT_TRUE(rated.contains(rated823));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(rated);
        file.close();
        {
            const QDateTime then = QDateTime::currentDateTime().addDays(-c.ageInDays);
            sd::WorkJournal journal(folder, [then] { return then; });
            ASSERT_TRUE(journal.open()) << journal.errorString().toStdString();
            for (const sd::JournalSample &sample : journal.samples()) {
                if (sample.sampleId == u"823") {
                    ASSERT_TRUE(journal.keepChanges(sample));
                }
            }
        }
        const QString config = path(QStringLiteral("keep.conf"));
        QFile::remove(config);
        ASSERT_TRUE(QFile::copy(path(QStringLiteral("station.conf")), config));
        QFile settings(config);
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write(c.settings);
        settings.close();

        stations.clear();
        start(QStringLiteral("again"), login(QStringLiteral("bench1")) + QStringLiteral("touch img_Login\n"), config,
              QStringLiteral("stopped"));
        finish(30);
        expectPlayedThrough(stations[0]);
        EXPECT_EQ(stations[0].out.value(0).section(QStringLiteral(" from "), 0, 0),
                  QStringLiteral("dialog Form_AlertYesNo: Unsaved ratings of %1 of SCR-102").arg(c.offered))
            << stations[0].out.join(u'\n').toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray left = file.readAll();
        file.close();
        EXPECT_EQ(left.contains(rated823), c.offered == u"2 samples") << "an expired rating is gone from the disk";
        EXPECT_TRUE(left.contains("\"sample\":\"824\""));
    }
}

// ---- Every bench's unsaved work through a stop ----

// A bench kind's unsaved work: its settings, the steps that leave work
// unsaved, what the journal keeps of it, the restore question, and what a
// save after the restore stores.
struct BenchWork
{
    const char *what;
    QByteArray settings;      // appended to the station's settings
    QString work;             // the steps after the login
    QList<QStringList> journalled; // {sample, key, value}: in the journal after the stop
    QString offered;          // a pattern of the restore question
    QString save;             // the steps that save once restored
    QString results;          // the select of what was saved
    QStringList saved;        // its rows after the save
    bool deletesAtOnce;       // a saved position deleted is gone from the log at once
};

const BenchWork Benches[] = {
    {"Scale",
     "[station]\ntype=SCALE\ntest_group=TBN\n[balance]\nbackend=simulated\n",
     // 509 taken from the balance, 508 typed on the pad.
     QStringLiteral("touch lbl_sample_8\ntouch lbl_TakeWeight\nsleep 4000\ntouch lbl_sample_7\n"
                    "touch lbl_key_2\ntouch lbl_key_point\ntouch lbl_key_2\ntouch lbl_key_5\ntouch lbl_Enter\n"),
     {{QStringLiteral("508"), QStringLiteral("weight"), QStringLiteral("2.25")},
      {QStringLiteral("508"), QStringLiteral("how"), QStringLiteral("typed")},
      {QStringLiteral("509"), QStringLiteral("weight"), QStringLiteral("2.0137")},
      {QStringLiteral("509"), QStringLiteral("how"), QStringLiteral("taken")}},
     QStringLiteral("^Unsaved weights of 2 samples of WGT-201 from \\d\\d:\\d\\d by Mara Ostrova: restore\\?$"),
     QStringLiteral("touch img_save\n"),
     QStringLiteral("select lab_id, coalesce(weight, '-') from lab.dbo.testgroup_tbn where lab_id in (508, 509) "
                    "order by lab_id"),
     {QStringLiteral("508\t2.25"), QStringLiteral("509\t2.014")},
     false},
    {"ParticleCount",
     "[station]\ntype=PC\n",
     // 601 and 602 typed whole: the volume, then the seven channels.
     QStringLiteral("touch lbl_sample_0\ntouch lbl_Pad_1\ntouch lbl_Pad_0\n"
                    "touch lbl_Pad_Next\ntouch lbl_Pad_8\ntouch lbl_Pad_0\ntouch lbl_Pad_0\ntouch lbl_Pad_Next\n"
                          "touch lbl_Pad_2\ntouch lbl_Pad_0\ntouch lbl_Pad_Next\ntouch lbl_Pad_9\ntouch lbl_Pad_Next\n"
                          "touch lbl_Pad_5\ntouch lbl_Pad_Next\ntouch lbl_Pad_2\ntouch lbl_Pad_Next\ntouch lbl_Pad_1\n"
                          "touch lbl_Pad_Next\ntouch lbl_Pad_0\n"
                          "touch lbl_sample_1\ntouch lbl_Pad_2\ntouch lbl_Pad_Point\ntouch lbl_Pad_5\ntouch lbl_Pad_Next\n"
                          "touch lbl_Pad_4\ntouch lbl_Pad_0\ntouch lbl_Pad_Next\ntouch lbl_Pad_3\ntouch lbl_Pad_Next\n"
                          "touch lbl_Pad_3\ntouch lbl_Pad_Next\ntouch lbl_Pad_2\ntouch lbl_Pad_Next\ntouch lbl_Pad_1\n"
                          "touch lbl_Pad_Next\ntouch lbl_Pad_1\ntouch lbl_Pad_Next\ntouch lbl_Pad_0\n"),
     {{QStringLiteral("601"), QStringLiteral("volume"), QStringLiteral("10")},
      {QStringLiteral("601"), QStringLiteral("2um"), QStringLiteral("800")},
      {QStringLiteral("601"), QStringLiteral("200um"), QStringLiteral("0")},
      {QStringLiteral("602"), QStringLiteral("volume"), QStringLiteral("2.5")},
      {QStringLiteral("602"), QStringLiteral("5um"), QStringLiteral("3")}},
     QStringLiteral("^Unsaved counts of 2 samples of PC-301 from \\d\\d:\\d\\d by Mara Ostrova: restore\\?$"),
     QStringLiteral("touch img_save\n"),
     QStringLiteral("select lab_id, sample_volume, pc2m, pc5m, pc15m, pc25m, pc50m, pc100m, pc200m, emp_num from "
                    "lab.dbo.testgroup_prtcount where lab_id in (601, 602) order by lab_id"),
     {QStringLiteral("601\t10\t800\t20\t9\t5\t2\t1\t0\t1001"), QStringLiteral("602\t2.5\t40\t3\t3\t2\t1\t1\t0\t1001")},
     false},
    {"Batch",
     "[station]\ntype=BATCH\n[batch]\ninstrument=KF01\ntest_group=KF\nexport_dir=@export\n"
     "[balance]\nbackend=simulated\n",
     // 504 added and weighed, 505 added, the saved position of 502 deleted.
     QStringLiteral("touch lbl_rackSample_00000504\ntouch lbl_TakeWeight\nsleep 4000\n"
                    "touch lbl_rackSample_00000505\ntouch lbl_position_3\n"
                    "when MessageBox\n  touch cmd_Yes\nend\ntouch cmd_Delete\n"),
     {{QStringLiteral("batch KF01"), QStringLiteral("position 4"), QStringLiteral("00000504\tSAMPLE\t1.014\t1001")},
      {QStringLiteral("batch KF01"), QStringLiteral("position 5"), QStringLiteral("00000505\tSAMPLE\t\t")}},
     QStringLiteral("^Unsaved changes to [23] positions of batch KF01-0007 from \\d\\d:\\d\\d by Mara Ostrova: "
                    "restore\\?$"),
     QStringLiteral("touch cmd_Save\n"),
     QStringLiteral("select coalesce(sample_id, '-'), coalesce(weight, '-'), coalesce(emp_num, '-') from "
                    "labrack.dbo.batch_samples where batch_id = 7 order by position"),
     // The deleted position stays a gap: the vials keep their places.
     {QStringLiteral("-\t-\t-"), QStringLiteral("00000501\t1.02\t1003"), QStringLiteral("-\t-\t-"),
      QStringLiteral("00000504\t1.014\t1001"), QStringLiteral("00000505\t-\t-")},
     true},
};

void PrintTo(const BenchWork &bench, std::ostream *os)
{
    *os << bench.what;
}

class BenchStops : public StationsSideBySide, public ::testing::WithParamInterface<std::tuple<BenchWork, Stop>>
{
};

TEST_P(BenchStops, TheUnsavedWorkComesBackAtTheOwnersNextLoginAndASaveStoresExactlyIt)
{
    const auto &[bench, stop] = GetParam();
    QDir().mkpath(path(QStringLiteral("export")));
    const QString config = path(QStringLiteral("bench.conf"));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("station.conf")), config));
    QFile settings(config);
    ASSERT_TRUE(settings.open(QIODevice::Append));
    settings.write(QString::fromUtf8(bench.settings).replace(u'@', dir.path() + u'/').toUtf8());
    settings.close();
    const QStringList before = rows(bench.results);

    start(QStringLiteral("stopped"), login(QStringLiteral("bench1")) + bench.work + QStringLiteral("signal @worked\nsleep 60000\n"),
          config);
    ASSERT_TRUE(stations[0].process->waitForStarted(10000));
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(path(QStringLiteral("worked"))) && !deadline.hasExpired()
           && stations[0].process->state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("worked")))) << stations[0].process->readAllStandardError().toStdString();
    ::kill(pid_t(stations[0].process->processId()), stop.signal);
    finish(30);
    if (stop.orderly) {
        EXPECT_EQ(stations[0].exitCode, 0) << stations[0].err.toStdString();
        EXPECT_EQ(holders(), holdersAtStart) << "the rack went back at the stop";
    }
    if (!bench.deletesAtOnce) {
        EXPECT_EQ(rows(bench.results), before) << "nothing was saved";
    }

    // The journal holds exactly the unsaved work, under its technician.
    {
        sd::WorkJournal journal(stateFolder(QStringLiteral("stopped")) + QStringLiteral("/sampledesk"),
                                [] { return QDateTime::currentDateTime(); });
        ASSERT_TRUE(journal.open()) << journal.errorString().toStdString();
        for (const QStringList &kept : bench.journalled) {
            const QList<sd::JournalSample> samples = journal.samples();
            const auto entry = std::find_if(samples.cbegin(), samples.cend(),
                                            [&](const sd::JournalSample &s) { return s.sampleId == kept[0]; });
            ASSERT_NE(entry, samples.cend()) << kept.join(u' ').toStdString();
            EXPECT_EQ(entry->empNum, 1001);
            EXPECT_EQ(entry->changes.value(kept[1]), kept[2]) << kept.join(u' ').toStdString();
        }
    }

    // The owner restores it; a save stores exactly it, and the journal
    // lets it go.
    stations.clear();
    start(QStringLiteral("again"),
          QStringLiteral("answer Form_AlertYesNo lbl_Yes\n") + login(QStringLiteral("bench1")) + bench.save
              + QStringLiteral("touch img_Login\n"),
          config, QStringLiteral("stopped"));
    finish(60);
    expectPlayedThrough(stations[0]);
    ASSERT_FALSE(stations[0].out.isEmpty()) << stations[0].err.toStdString();
    EXPECT_TRUE(stations[0].out[0].contains(QRegularExpression(QStringLiteral("^dialog Form_AlertYesNo: ") + bench.offered.mid(1))))
        << stations[0].out.join(u'\n').toStdString();
    EXPECT_EQ(rows(bench.results), bench.saved);
    EXPECT_TRUE(keptBy(stateFolder(QStringLiteral("stopped"))).owners.isEmpty());
    EXPECT_EQ(holders(), holdersAtStart);
}

INSTANTIATE_TEST_SUITE_P(
    Benches, BenchStops,
    ::testing::Combine(::testing::ValuesIn(Benches),
                       ::testing::Values(Stop{"SIGTERM", SIGTERM, true}, Stop{"SIGKILL", SIGKILL, false})),
    [](const ::testing::TestParamInfo<std::tuple<BenchWork, Stop>> &info) {
        return std::string(std::get<0>(info.param).what) + std::get<1>(info.param).what;
    });

// A station under one account and state folder at a time: a second one
// exits 3 and names the first; once the first is killed the next starts.
TEST_F(StationsSideBySide, ASecondStationUnderOneAccountDoesNotStartUntilTheFirstIsGone)
{
    start(QStringLiteral("first"), login(QStringLiteral("bench1")) + QStringLiteral("signal @first_in\nsleep 60000\n"), {},
          QStringLiteral("bench"));
    ASSERT_TRUE(stations[0].process->waitForStarted(10000));
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(path(QStringLiteral("first_in"))) && !deadline.hasExpired())
        QThread::msleep(20);
    start(QStringLiteral("second"), login(QStringLiteral("bench2")) + QStringLiteral("log state\n"), {},
          QStringLiteral("bench"));
    ASSERT_TRUE(stations[1].process->waitForFinished(30000));
    EXPECT_EQ(stations[1].process->exitCode(), 3);
    const QString said = QString::fromUtf8(stations[1].process->readAllStandardError());
    EXPECT_TRUE(said.split(u'\n').contains(QStringLiteral("sampledesk already runs under this account (process %1)")
                                               .arg(stations[0].process->processId())))
        << said.toStdString();
    EXPECT_TRUE(stations[1].process->readAllStandardOutput().isEmpty()) << "the second showed a window";

    stations[0].process->kill();
    ASSERT_TRUE(stations[0].process->waitForFinished(10000));
    stations.clear();
    start(QStringLiteral("third"), login(QStringLiteral("bench1")) + QStringLiteral("log state\ntouch img_Login\n"), {},
          QStringLiteral("bench"));
    finish(30);
    expectPlayedThrough(stations[0]);
    EXPECT_EQ(stations[0].out, QStringList{QStringLiteral("state emp=1001 rack=SCR-102 readonly=no open=-1")});
    EXPECT_EQ(holders(), holdersAtStart) << "the killed station's rack went back at the next start";
}

// The work journal on a disk that fills up while the technician rates
// (823 changed back and forth until the journal's last block is full too):
// the banner says so and counts the samples it cannot protect; a save
// takes it away; after a kill the restore says that what it offers is
// older than what was last on screen.
TEST_F(StationsSideBySide, AJournalOnAFullDiskIsSaidInTheBannerAndARestoreSaysWhatIsOlder)
{
    const QString mounted = stateFolder(QStringLiteral("full"));
    const sd::test::SmallDisk disk(mounted, "512k");
    SD_NEED_SMALL_DISK(disk);
    const QString rate = QStringLiteral("touch lbl_sample_%1\ntouch img_opt_8\ntouch lbl_pic_%2\n");
    start(QStringLiteral("full"),
          login(QStringLiteral("bench1")) + rate.arg(2).arg(2) + QStringLiteral("log lbl_Warning\nsignal @rated\nawait @filled\n")
              + (rate.arg(2).arg(2) + rate.arg(2).arg(3)).repeated(8)
              + QStringLiteral("log lbl_Warning\n") + rate.arg(4).arg(3)
              + QStringLiteral("log lbl_Warning\ntouch img_save\nlog lbl_Warning\n") + rate.arg(2).arg(4)
              + QStringLiteral("log lbl_Warning\nsignal @unprotected\nsleep 60000\n"));
    ASSERT_TRUE(stations[0].process->waitForStarted(10000));
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(path(QStringLiteral("rated"))) && !deadline.hasExpired()
           && stations[0].process->state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("rated")))) << stations[0].process->readAllStandardError().toStdString();
    disk.fill();
    QFile(path(QStringLiteral("filled"))).open(QIODevice::WriteOnly);
    while (!QFile::exists(path(QStringLiteral("unprotected"))) && !deadline.hasExpired()
           && stations[0].process->state() == QProcess::Running)
        QThread::msleep(20);
    stations[0].process->kill();
    finish(30);
    const QString full = QStringLiteral("lbl_Warning: Unsaved work is not protected: the work journal cannot be "
                                        "written (disk full). Save now. ");
    EXPECT_EQ(stations[0].out, (QStringList{QStringLiteral("lbl_Warning: "),
                                            full + QStringLiteral("The latest change of 1 sample is not in the journal."),
                                            full + QStringLiteral("The latest changes of 2 samples are not in the journal."),
                                            QStringLiteral("lbl_Warning: "),
                                            full + QStringLiteral("The latest change of 1 sample is not in the journal.")}))
        << stations[0].err.toStdString();
    const QStringList saved = rows(RackResults);
    EXPECT_EQ(saved.filter(QRegularExpression(QStringLiteral("^82[34]\t1.0%\t"))).size(), 2) << saved.join(u'\n').toStdString();

    // Room again: the journal holds 823 as it was before the disk filled,
    // older than the 2.0 % last on screen, and the question says so.
    disk.empty();
    const QString workOrder823 =
        rows(QStringLiteral("select work_order_no from lab.dbo.samples where lab_id = 823")).value(0).trimmed();
    stations.clear();
    start(QStringLiteral("again"),
          QStringLiteral("answer Form_AlertYesNo lbl_Yes\n") + login(QStringLiteral("bench1"))
              + QStringLiteral("log lbl_Warning\ntouch img_Login\n"),
          {}, QStringLiteral("full"));
    finish(30);
    expectPlayedThrough(stations[0]);
    const QStringList &seen = stations[0].out;
    ASSERT_EQ(seen.size(), 3) << seen.join(u'\n').toStdString() << stations[0].err.toStdString();
    EXPECT_TRUE(seen[0].contains(QRegularExpression(
        QStringLiteral("^dialog Form_AlertYesNo: Unsaved ratings of 1 sample of SCR-102 from \\d\\d:\\d\\d by Mara "
                       "Ostrova: restore\\? The journal could not keep the latest changes of %1: what comes back of it "
                       "is older than what was last on screen\\.$")
            .arg(workOrder823))))
        << seen[0].toStdString();
    // What it kept of 823 is from before the save: left as stored.
    EXPECT_EQ(seen[1], QStringLiteral("dialog MessageBox: The stored results of %1 changed since the ratings were made: "
                                      "it is left as stored.")
                           .arg(workOrder823));
    EXPECT_EQ(seen[2], u"lbl_Warning: ");
    EXPECT_EQ(rows(RackResults), saved);
    EXPECT_EQ(holders(), holdersAtStart);
}

// One technician at two benches of one type: the second is asked before
// it takes the rack. Taken over, the first cannot save over the second's
// work and says why; not taken over, the second shows it read-only as one
// another technician holds and the first saves as before.
struct SecondBench
{
    const char *what;
    const char *answer;     // to "Take it over here?"
    QString works;          // once logged in
    QStringList firstSees;  // all the first bench printed
    QStringList secondSees; // after the question
    QString stored;         // 823's free water at the end
};

void PrintTo(const SecondBench &bench, std::ostream *os)
{
    *os << bench.what;
}

class OneRackOneBench : public StationsSideBySide, public ::testing::WithParamInterface<SecondBench>
{
};

const QString OpenElsewhere = QStringLiteral("Rack SCR-102 is already open under your name on another SPAT station.");
const QString ReadOnlyHere =
    QStringLiteral("dialog Form_Alert: ") + OpenElsewhere + QStringLiteral(" It is shown read-only here.");

TEST_P(OneRackOneBench, TheSecondBenchIsAskedAndOnlyTheHolderSaves)
{
    const SecondBench &second = GetParam();
    // The first rates 823 at 1.0 % and saves once the second is done.
    start(QStringLiteral("a"), QStringLiteral("answer Form_AlertYesNo lbl_no\n") + login(QStringLiteral("bench1"))
                                   + QStringLiteral("touch lbl_sample_2\ntouch img_opt_8\ntouch lbl_pic_3\n"
                                                    "signal @a_rated\nawait @b_done\ntouch img_save\nlog state\n"
                                                    "touch img_Login\nsignal @a_out\n"));
    start(QStringLiteral("b"), QStringLiteral("await @a_rated\nanswer Form_AlertYesNo %1\n")
                                       .arg(QLatin1String(second.answer))
                                   + login(QStringLiteral("bench1")) + second.works
                                   + QStringLiteral("signal @b_done\nawait @a_out\ntouch img_Login\n"));
    finish(60);
    for (const Station &station : stations)
        expectPlayedThrough(station);

    EXPECT_EQ(stations[1].out.value(0),
              QStringLiteral("dialog Form_AlertYesNo: ") + OpenElsewhere + QStringLiteral(" Take it over here?"));
    EXPECT_EQ(stations[1].out.mid(1), second.secondSees);
    EXPECT_EQ(stations[0].out, second.firstSees);
    EXPECT_EQ(rows(QStringLiteral("select coalesce(h2o_free, '-') from lab.dbo.testgroup_screen where lab_id = 823")),
              QStringList{second.stored});
    expectOneHolderAtATime();
    EXPECT_EQ(holders(), holdersAtStart);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OneRackOneBench,
    ::testing::Values(
        SecondBench{"TakenOver", "lbl_Yes",
                    QStringLiteral("log state\ntouch lbl_sample_2\ntouch img_opt_8\ntouch lbl_pic_2\ntouch img_save\n"),
                    {QStringLiteral("dialog Form_Alert: ") + OpenElsewhere
                         + QStringLiteral(" It was taken over there and is shown read-only here; what was not saved "
                                          "here is kept for your next login."),
                     QStringLiteral("state emp=1001 rack=SCR-102 readonly=yes open=2")},
                    {QStringLiteral("state emp=1001 rack=SCR-102 readonly=no open=-1")},
                    QStringLiteral("0.5%")},
        SecondBench{"NotTakenOver", "lbl_no", QStringLiteral("log state\ntouch lbl_sample_2\nlog state\n"),
                    {QStringLiteral("state emp=1001 rack=SCR-102 readonly=no open=2")},
                    {ReadOnlyHere,
                     QStringLiteral("state emp=1001 rack=SCR-102 readonly=yes open=-1"),
                     ReadOnlyHere,
                     QStringLiteral("state emp=1001 rack=SCR-102 readonly=yes open=-1")},
                    QStringLiteral("1.0%")}),
    [](const ::testing::TestParamInfo<SecondBench> &info) { return std::string(info.param.what); });

} // namespace
