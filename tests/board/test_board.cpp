// The board's data: what it marks stale, how it counts priorities, and on
// the lab database's server the board role's rights and an
// administrator's release.

#include "board/BoardData.h"
#include "labdb/ServerLab.h"
#include "rack/RackHolds.h"
#include "support/LabDbFixture.h"
#include "support/PgServer.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace sd;

namespace {

// A fixed clock passed to toJson, so each hold's age in minutes is exact and the stale limit can
// be tested at its edges.
const QDateTime Now(QDate(2024, 3, 18), QTime(10, 0));

TEST(BoardDocument, MarksHoldsStaleFromTheSetMinutesAndCountsEveryOtherCodeAsOther)
{
    BoardData::State state;
    state.reachable = true;
    state.staleMinutes = 120;
    state.last = BoardSnapshot{};
    state.last->readAt = Now;
    // Ages around staleMinutes = 120: 119 minutes is still fresh, exactly 120 is stale, and three
    // days is stale.
    const struct
    {
        int minutesAgo;
        bool stale;
    } holds[] = {{0, false}, {119, false}, {120, true}, {60 * 24 * 3, true}};
    for (const auto &h : holds) {
        RackHold hold;
        hold.rackDesc = QStringLiteral("R%1").arg(h.minutesAgo);
        hold.since = Now.addSecs(-60 * h.minutesAgo);
        state.last->holds.append(hold);
    }
    RackHold unknown; // a hold without a time is never called stale
    state.last->holds.append(unknown);
    // toJson keeps the holds in the order they were appended, so JSON index i is holds[i], and
    // index 4 is the hold without a time, whose age comes out null.
    const QJsonArray json = BoardData::toJson(state, Now).value(QStringLiteral("holds")).toArray();
    ASSERT_EQ(json.size(), 5);
    for (qsizetype i = 0; i < 4; ++i) {
        EXPECT_EQ(json.at(i)[QStringLiteral("stale")].toBool(), holds[i].stale) << holds[i].minutesAgo;
        EXPECT_EQ(json.at(i)[QStringLiteral("age_minutes")].toInt(), holds[i].minutesAgo);
    }
    EXPECT_FALSE(json.at(4)[QStringLiteral("stale")].toBool());
    EXPECT_TRUE(json.at(4)[QStringLiteral("age_minutes")].isNull());

    // priorityClass trims and ignores case (" urgent " gives 1, "Retest" gives 3). The four named
    // codes map to 0 through 3, and anything else, the empty code included, maps to 4.
    const struct
    {
        const char *code;
        int priorityClass;
    } codes[] = {{"CRITICAL", 0}, {" urgent ", 1}, {"RUSH", 2}, {"Retest", 3}, {"NORMAL", 4}, {"", 4}, {"SPECIAL", 4}};
    for (const auto &c : codes)
        EXPECT_EQ(BoardSnapshot::priorityClass(QLatin1String(c.code)), c.priorityClass) << c.code;
}

TEST(BoardDocument, AnUnreachableDatabaseKeepsTheLastDataWithTheReason)
{
    // The last snapshot is 30 s old and the database is now unreachable. The document still
    // carries that snapshot's time as data_time, next to generated_at taken from Now and the
    // reason as error.
    BoardData::State state;
    state.last = BoardSnapshot{};
    state.last->readAt = Now.addSecs(-30);
    state.reachable = false;
    state.reason = QStringLiteral("The laboratory database cannot be reached.");
    const QJsonObject json = BoardData::toJson(state, Now);
    EXPECT_FALSE(json.value(QStringLiteral("reachable")).toBool());
    EXPECT_EQ(json.value(QStringLiteral("error")).toString(), state.reason);
    EXPECT_EQ(json.value(QStringLiteral("data_time")).toString(), Now.addSecs(-30).toString(Qt::ISODate));
    EXPECT_EQ(json.value(QStringLiteral("generated_at")).toString(), Now.toString(Qt::ISODate));
}

// Progress by the holder's station type: the rating kinds by their
// categories, weighing by the weight, a closed run always.
TEST(BoardProgress, CountsASlotDoneByTheHoldersStationRules)
{
    using Test = RackHolds::SlotTest;
    // Builds a SCREEN test in the given status, varying only the water, visual and pictures flags;
    // the other two flags stay false.
    const auto screen = [](const char *status, bool water, bool visual, bool pictures) {
        return Test{QStringLiteral("SCREEN"), QLatin1String(status), false, water, visual, pictures, false};
    };
    // As the cases read, SPAT is done by water alone, VISUAL by visual and pictures together, and
    // SCREENING whatever the flags or status. A KF test is no work for SPAT, while SCALE counts it
    // done by its last flag, and a PrtCount test in DONE is done for PC.
    const struct
    {
        const char *station;
        Test test;
        bool works;
        bool done;
    } cases[] = {
        {"SPAT", screen("READY", true, false, false), true, true},
        {"SPAT", screen("READY", false, true, true), true, false},
        {"VISUAL", screen("READY", true, true, false), true, false},
        {"VISUAL", screen("READY", false, true, true), true, true},
        {"SCREENING", screen("READY", true, true, true), true, true},
        {"SCREENING", screen("PENDING", false, false, false), true, true},
        {"SPAT", Test{QStringLiteral("KF"), QStringLiteral("READY"), true, false, false, false, true}, false, false},
        {"SCALE", Test{QStringLiteral("KF"), QStringLiteral("READY"), true, false, false, false, true}, true, true},
        {"SCALE", Test{QStringLiteral("KF"), QStringLiteral("READY"), true, false, false, false, false}, true, false},
        {"PC", Test{QStringLiteral("PrtCount"), QStringLiteral("DONE"), false, false, false, false, false}, true, true},
    };
    for (const auto &c : cases) {
        const StationType type = StationType::ofName(QLatin1String(c.station));
        EXPECT_EQ(RackHolds::works(type, c.test), c.works) << c.station << " " << qPrintable(c.test.testGroup);
        EXPECT_EQ(RackHolds::isDone(type, c.test), c.done) << c.station << " " << qPrintable(c.test.status);
    }
}

class BoardOnServer : public ::testing::Test
{
protected:
    // Runs whether the test passed, failed or skipped. Read-only sessions are switched off for the
    // next test, and the login role is dropped only when one was made, since a PostgreSQL role
    // outlives the test database.
    void TearDown() override
    {
        labdb::ServerLab::setReadOnlySessions(false);
        if (!boardRole.isEmpty())
            superuser(QStringLiteral("drop role if exists %1").arg(boardRole));
    }
    void superuser(const QString &sql) { lab.column(sql); }

    test::PgLabDatabase lab;
    QString boardRole;
};

TEST_F(BoardOnServer, TheBoardRoleReadsTheBoardAndNothingElse)
{
    SAMPLEDESK_NEED_PG_SERVER();
    ASSERT_TRUE(lab.ready()) << lab.error.toStdString();
    // The role name carries the test database's name, so roles made for different test databases
    // do not collide.
    boardRole = QStringLiteral("board_") + lab.name;
    superuser(QStringLiteral("create role %1 login password 'pw-board' in role sampledesk_board").arg(boardRole));
    labdb::ServerLab::setReadOnlySessions(true);
    QStringList shown;
    // Every message the database layer would show is collected here; the read must succeed without
    // showing any.
    Database db(makeConnection, [&shown](const QString &text) { shown.append(text); });
    db.setConnection_String(QStringLiteral("Driver={sampledesk-labdb};Server=%1;Port=%2;Database=%3;UID=%4;PWD=pw-board;")
                                .arg(test::pgServer().host, QString::number(test::pgServer().port), lab.name, boardRole));

    BoardData data(db, QStringLiteral("ZLVMIS"));
    QString reason;
    const std::optional<BoardSnapshot> snapshot = data.read(Now, &reason);
    ASSERT_TRUE(snapshot.has_value()) << reason.toStdString();
    ASSERT_EQ(snapshot->holds.size(), 1);
    EXPECT_EQ(snapshot->holds.at(0).rackDesc, u"SCR-105");
    EXPECT_EQ(snapshot->holds.at(0).holderName, u"Tomas Velde");
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();

    // No table, no hash, no writing procedure, no update.
    for (const char *sql : {"select rack_desc from labrack.dbo.racks",
                            "select password_hash from peldram.dbo.employees",
                            "exec labrack.dbo.rack_acquisition_upd @rack_id = 4105, @emp_num = 1002, "
                            "@station = 'VISUAL', @action = 'PUT'",
                            "update labrack.dbo.racks set curr_user = null where rack_id = 4105"}) {
        // Each statement must fail for the board role: a table it may not read, the password
        // hashes, a writing procedure and a direct update.
        RecordSet rs = db.Get_Recordset(QLatin1String(sql), false);
        EXPECT_TRUE(rs.failed()) << sql;
    }
    // Read over the fixture's own connection: the rack is still held by 1002, so neither the
    // refused procedure nor the refused update changed it.
    EXPECT_EQ(lab.column(QStringLiteral("select curr_user from labrack.racks where rack_id = 4105")),
              QStringList{QStringLiteral("1002")});
}

TEST_F(BoardOnServer, AnAdministratorReleasesAHoldAndTheLogNamesHer)
{
    SAMPLEDESK_NEED_PG_SERVER();
    ASSERT_TRUE(lab.ready()) << lab.error.toStdString();
    Database db(makeConnection, [](const QString &) {});
    db.setConnection_String(lab.stationConnectionString());
    // Reads the holds over the station connection; the fixture has exactly one, rack SCR-105 held
    // at VISUAL with 10 filled.
    std::optional<QList<RackHold>> holds = RackHolds::read(db, QStringLiteral("ZLVMIS"), false);
    ASSERT_TRUE(holds && holds->size() == 1);
    const RackHold hold = holds->at(0);
    EXPECT_EQ(hold.station, u"VISUAL");
    EXPECT_EQ(hold.filled, 10);

    QString message;
    // Employee 1001 is refused with a message and the rack stays held. Employee 1004 then releases
    // it, and the message names both the holder and the one releasing.
    EXPECT_FALSE(RackHolds::release(db, hold, 1001, QStringLiteral("SPAT"), &message).isYes());
    EXPECT_EQ(message, u"Employee 1001 is not an active administrator; the rack was not released.");
    EXPECT_TRUE(RackHolds::release(db, hold, 1004, QStringLiteral("SPAT"), &message).isYes());
    EXPECT_EQ(message, u"Rack SCR-105 released on behalf of Tomas Velde by Petra Lindqvist; it is back in the queue.");
    EXPECT_EQ(lab.column(QStringLiteral("select coalesce(curr_user::text, 'free') from labrack.racks where rack_id = 4105")),
              QStringList{QStringLiteral("free")});
    // The newest three log rows, newest first; the release by 1004 with error 0 must lead them.
    EXPECT_EQ(lab.column(QStringLiteral("select emp_num || ' ' || station || ' ' || action || ' ' || error "
                                        "from labrack.rack_log where rack_id = 4105 order by log_id desc limit 3")),
              (QStringList{QStringLiteral("1004 SPAT RELEASE 0"), QStringLiteral("1002 VISUAL PUT 0"), QStringLiteral("1001 SPAT RELEASE 5")}));
}

} // namespace
