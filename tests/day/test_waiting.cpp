// The station while the laboratory database keeps it waiting, on the real
// windows: a server that accepts the login and never answers (through the
// lab database's PostgreSQL path and through ODBC), a row held by another
// session of the server and a file held by another process. The window
// keeps processing events throughout, the notice shows with its CANCEL,
// and every wait ends: at CANCEL, or at the time-out with the message.

#include "db/DatabaseThread.h"
#include "shell/Form_Login.h"
#include "support/PgServer.h"
#include "support/SilentServer.h"
#include "support/StationFixture.h"
#include "screening/Screen.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <libpq-fe.h>

#include <functional>
#include <memory>

using namespace sd;

namespace {

// The station with a timer of the test's own that ticks all along: its
// ticks show the window thread processing events while the station waits.
class Waiting : public sd::test::StationTest
{
protected:
    Waiting()
    {
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            ++ticks;
            if (isShown(QStringLiteral("Form_Wait")))
                noticeSeenAt = noticeSeenAt < 0 ? clock.elapsed() : noticeSeenAt;
            if (duringWait)
                duringWait();
        });
        m_ticker.start(20);
        clock.start();
    }
    ~Waiting() override
    {
        m_ticker.stop();
        // A login the client could not stop is still running on the database
        // thread: it ends at its own time-out before the station goes.
        DatabaseThread::run([](StatementStop &) {}, 0, nullptr);
    }

    // Starts counting afresh for the next wait.
    void restart()
    {
        ticks = 0;
        noticeSeenAt = -1;
        clock.restart();
    }

    QElapsedTimer clock;
    int ticks = 0;
    qint64 noticeSeenAt = -1; // when the test first saw the notice shown
    std::function<void()> duringWait;

private:
    QTimer m_ticker;
};

// --- a server that never answers the login ---------------------------------

struct Stall
{
    const char *name;
    QString (*connectionString)(int port);
};

const Stall Stalls[] = {
    {"LabServer",
     [](int port) {
         return QStringLiteral("Driver={sampledesk-labdb};Server=127.0.0.1;Port=%1;Database=labdb;UID=bench;PWD=s3cret;")
             .arg(port);
     }},
    {"Odbc",
     [](int port) {
         return QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=labdb;Uid=bench;Pwd=s3cret;")
             .arg(port);
     }},
};

class StalledLogin : public Waiting, public ::testing::WithParamInterface<Stall>
{
protected:
    StalledLogin()
    {
        station.db.setConnection_String(GetParam().connectionString(server.port()));
    }
    bool atLoginScreen()
    {
        return windows->login().isVisible() && windows->existingHeader() == nullptr && station.employee.Emp_Num() == -1;
    }

    sd::test::SilentServer server;
};

TEST_P(StalledLogin, CancelReturnsToTheLoginScreenAtOnce)
{
    ASSERT_NE(server.port(), 0);
    station.db.setLoginTimeoutSeconds(4);
    qint64 cancelledAt = -1;
    QString notice;
    duringWait = [&] {
        if (cancelledAt >= 0 || !isShown(QStringLiteral("cmd_Wait_Cancel")))
            return;
        notice = caption(QStringLiteral("lbl_Wait_Message"));
        cancelledAt = clock.elapsed();
        EXPECT_TRUE(touch(QStringLiteral("cmd_Wait_Cancel")));
    };
    login(QStringLiteral("bench1"));
    const qint64 returnedAt = clock.elapsed();

    ASSERT_GE(cancelledAt, 0) << "the notice never showed";
    EXPECT_EQ(notice, QStringLiteral("Waiting for the laboratory database\u2026"));
    EXPECT_GE(noticeSeenAt, 250) << "the notice shows after a moment, not at once";
    EXPECT_LT(returnedAt - cancelledAt, 500) << "CANCEL returns at once";
    EXPECT_GE(ticks, cancelledAt / 20 / 4) << "the window was not processing events while it waited";
    EXPECT_TRUE(atLoginScreen());
    EXPECT_FALSE(isShown(QStringLiteral("Form_Wait")));
}

TEST_P(StalledLogin, WithoutCancelTheLoginTimeOutEndsItWithTheUnreachableMessage)
{
    ASSERT_NE(server.port(), 0);
    station.db.setLoginTimeoutSeconds(2);
    // A touch on the screen while the station waits is not taken.
    duringWait = [&] {
        if (isShown(QStringLiteral("Form_Wait")) && windows->login().isVisible()) {
            EXPECT_TRUE(touch(QStringLiteral("cmd_Login")));
        }
    };
    expectMessage(QStringLiteral("cannot be reached"));
    login(QStringLiteral("bench1"));
    duringWait = {};
    const qint64 elapsed = clock.elapsed();

    EXPECT_GE(elapsed, 1800);
    EXPECT_LT(elapsed, 8000);
    EXPECT_GE(noticeSeenAt, 250);
    EXPECT_GE(ticks, elapsed / 20 / 4) << "the window was not processing events while it waited";
    EXPECT_TRUE(atLoginScreen());
    EXPECT_FALSE(isShown(QStringLiteral("Form_Wait")));
}

INSTANTIATE_TEST_SUITE_P(Waiting, StalledLogin, ::testing::ValuesIn(Stalls),
                         [](const auto &info) { return std::string(info.param.name); });

// --- a save behind a lock ---------------------------------------------------

struct Lock
{
    const char *name;
    bool server;  // a row held by another session of the server; else the file by another process
    bool weights; // a weighing station's weights; else a SPAT station's ratings
};

class LockedSave : public Waiting, public ::testing::WithParamInterface<Lock>
{
protected:
    ~LockedSave() override
    {
        release();
        if (m_holder)
            PQfinish(m_holder);
    }

    // Logs in on the engine the case names; the rack's first three samples.
    void start()
    {
        if (GetParam().server) {
            m_lab = std::make_unique<sd::test::PgLabDatabase>();
            ASSERT_TRUE(m_lab->ready()) << qPrintable(m_lab->error);
            station.db.setConnection_String(m_lab->stationConnectionString());
        }
        if (GetParam().weights) {
            station.Station_Type = StationType::ofName(QStringLiteral("SCALE"));
            station.Station_Test_Group = QStringLiteral("TBN");
            login(QStringLiteral("bench3"));
        } else {
            login(QStringLiteral("bench1"));
        }
        for (int k = 0; k < 20 && filled.size() < 3; ++k)
            if (!windows->work().Current_Rack.Pos(k + 1)->Sample_Desc().isEmpty())
                filled.append(k);
        ASSERT_EQ(filled.size(), 3);
    }
    QString labId(int k) { return windows->work().Current_Rack.Pos(k + 1)->Lab_Id(); }
    // Slot k's result as the technician gives it: a weight keyed in, or the
    // free water rated by its reference picture; what the database is to
    // hold of it.
    QString enter(int k, int value)
    {
        EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(k)));
        EXPECT_EQ(station.Selected_Position, k);
        if (GetParam().weights) {
            const QString weight = QStringLiteral("%1.5").arg(value);
            for (const QChar key : weight)
                EXPECT_TRUE(touch(key == u'.' ? QStringLiteral("lbl_key_point") : QStringLiteral("lbl_key_") + key));
            EXPECT_TRUE(touch(QStringLiteral("lbl_Enter")));
            return weight;
        }
        EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_pic_%1").arg(value)));
        return Screen::WaterScale.split(u'~').at(value);
    }
    // What the database holds of slot k's result; "<none>" when nothing.
    QString stored(int k)
    {
        const QString sql = GetParam().weights
                                ? QStringLiteral("select weight from lab.dbo.testgroup_tbn where lab_id = %1 and run_no = 1")
                                : QStringLiteral("select h2o_free from lab.dbo.testgroup_screen where lab_id = %1 and run_no = 1");
        const QString id = labId(k);
        QStringList values;
        if (m_lab)
            values = m_lab->column(QString(sql).replace(QStringLiteral("lab.dbo."), QStringLiteral("lab.")).arg(id));
        else
            values = column(sql.arg(id));
        values.removeAll(QStringLiteral("NULL"));
        values.removeAll(QString());
        const QString value = values.value(0, QStringLiteral("<none>"));
        // A weight as a number, however the engine writes it.
        bool number = false;
        const double weight = value.toDouble(&number);
        return GetParam().weights && number ? QString::number(weight) : value;
    }

    // Another session holds the rows of slot k's sample (server), or
    // another process the file's write lock.
    void hold(int k)
    {
        if (m_lab) {
            m_holder = PQconnectdb(m_lab->conninfo().toUtf8().constData());
            ASSERT_EQ(PQstatus(m_holder), CONNECTION_OK) << PQerrorMessage(m_holder);
            const QString id = labId(k);
            for (const QString &sql : {QStringLiteral("begin"),
                                       QStringLiteral("select 1 from lab.samples where lab_id = %1 for update").arg(id),
                                       QStringLiteral("select 1 from lab.lab_tracking where lab_id = %1 for update").arg(id),
                                       QStringLiteral("select 1 from lab.testgroup_tbn where lab_id = %1 for update").arg(id),
                                       QStringLiteral("select 1 from lab.testgroup_screen where lab_id = %1 for update").arg(id)}) {
                PGresult *result = PQexec(m_holder, sql.toUtf8().constData());
                EXPECT_TRUE(PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK)
                    << PQerrorMessage(m_holder);
                PQclear(result);
            }
            return;
        }
        m_sqlite.start(QStringLiteral("sqlite3"), {labDb.path()});
        ASSERT_TRUE(m_sqlite.waitForStarted()) << "sqlite3 (Debian package sqlite3)";
        m_sqlite.write("begin immediate;\n.print held\n");
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_sqlite.readAllStandardOutput().contains("held"); }, 5000));
    }
    void release()
    {
        if (m_holder) {
            PQclear(PQexec(m_holder, "rollback"));
            PQfinish(m_holder);
            m_holder = nullptr;
        }
        if (m_sqlite.state() != QProcess::NotRunning) {
            m_sqlite.write("rollback;\n.quit\n");
            m_sqlite.closeWriteChannel();
            m_sqlite.waitForFinished(5000);
        }
    }

    QList<int> filled;

private:
    std::unique_ptr<sd::test::PgLabDatabase> m_lab;
    PGconn *m_holder = nullptr;
    QProcess m_sqlite;
};

TEST_P(LockedSave, EndsAtTheQueryTimeOutWithTheMessageAndTheRestWaits)
{
    if (GetParam().server) {
        SAMPLEDESK_NEED_PG_SERVER();
    }
    start();
    if (HasFatalFailure())
        return;
    const int a = filled[0], b = filled[1], c = filled[2];
    const QString valueA = enter(a, 3);
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    ASSERT_EQ(stored(a), valueA);

    const QString valueB = enter(b, 4);
    const QString valueC = enter(c, 1);
    // The server holds only the last sample's rows: the one before it is
    // saved. The file is held whole.
    hold(GetParam().server ? c : b);
    station.db.setQueryTimeoutSeconds(2);
    expectMessage(QStringLiteral("did not answer within the station's time-out"));
    whenModal(QStringLiteral("Form_Alert"), [this] {
        EXPECT_TRUE(caption(QStringLiteral("lbl_Message")).endsWith(u"could not be saved."));
        EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
    });
    QString statusDuringSave;
    duringWait = [&] {
        if (statusDuringSave.isEmpty() && isShown(QStringLiteral("Form_Wait")))
            statusDuringSave = caption(QStringLiteral("lbl_Status"));
    };
    restart();
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    duringWait = {};
    const qint64 elapsed = clock.elapsed();

    EXPECT_GE(elapsed, 1800);
    EXPECT_LT(elapsed, 15000) << "the save waited past the query time-out";
    EXPECT_GE(noticeSeenAt, 250);
    EXPECT_GE(ticks, elapsed / 20 / 4) << "the window was not processing events while it waited";
    EXPECT_EQ(statusDuringSave.toUpper(), u"SAVING RESULTS") << "the save's status was not painted while it ran";
    EXPECT_FALSE(station.Results_Saved);
    EXPECT_EQ(stored(a), valueA) << "a saved sample stays saved";
    EXPECT_NE(stored(c), valueC) << "the held sample waits";
    if (GetParam().server)
        EXPECT_EQ(stored(b), valueB) << "the sample before the held one is saved";
    else
        EXPECT_NE(stored(b), valueB);

    // The lock gone: the samples that waited save.
    release();
    station.db.setQueryTimeoutSeconds(60);
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored(b), valueB);
    EXPECT_EQ(stored(c), valueC);
    EXPECT_TRUE(station.Results_Saved);
}

INSTANTIATE_TEST_SUITE_P(Waiting, LockedSave,
                         ::testing::Values(Lock{"FileRatings", false, false}, Lock{"FileWeights", false, true},
                                           Lock{"ServerRatings", true, false}, Lock{"ServerWeights", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
