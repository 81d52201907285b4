/*
 * Tests Rack against the demo lab database: loading racks into their slots, taking and giving back
 * holds between employees, the queue and priority queries, and a journalled hold handled by
 * RackWork at start-up. Each test works on the one rack object built with the fixture, and
 * switches employee or station by calling atStation before the next load or status update. The
 * slots in memory are checked against the rows the database holds through occupiedSlots and
 * storedSlots, and any text left in messages fails a test.
 */
#include "app/RecordKinds.h"
#include "rack/Rack.h"
#include "rack/RackWork.h"
#include "station/WorkJournal.h"

#include "db/SqlText.h"
#include "screening/Screen.h"
#include "support/LabDbFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sd;

namespace {

class RackDatabaseTest : public sd::test::LabDbTest
{
protected:
    // Every test begins as employee 1001 at SPAT; later calls to atStation change who the
    // following loads and updates act for.
    RackDatabaseTest() { atStation(1001, QStringLiteral("SPAT")); }

    void atStation(qint16 empNum, const QString &name)
    {
        station.employee.setEmp_Num(empNum);
        station.employee.setStation(name);
    }

    // The description is set on the rack and also passed to Rack_Load, always with the SCREEN
    // group.
    void load(const QString &rackDesc)
    {
        rack.setRack_Desc(rackDesc);
        rack.Rack_Load(rackDesc, QStringLiteral("SCREEN"));
    }

    // "slot:lab id" of every occupied slot, 1-based.
    QStringList occupiedSlots() const
    {
        QStringList slots_;
        // Slots are read 1-based from 1 to PosCount, and a lab id of "0" marks an empty slot, so
        // it is left out.
        for (int k = 1; k <= rack.PosCount(); ++k) {
            if (rack.Pos(k)->Lab_Id() != u"0")
                slots_.append(QStringLiteral("%1:%2").arg(k).arg(rack.Pos(k)->Lab_Id()));
        }
        return slots_;
    }

    // The same as the rack database holds it.
    QStringList storedSlots(const QString &rackDesc)
    {
        // The database builds each "position:lab id" string and orders it by position, so the list
        // compares item by item with occupiedSlots; the description is quoted through
        // sqlTextLiteral.
        return column(QStringLiteral("select p.position || ':' || p.lab_id from labrack.dbo.rack_positions p "
                                     "join labrack.dbo.racks r on r.rack_id = p.rack_id "
                                     "where r.rack_desc = %1 order by p.position")
                          .arg(sqlTextLiteral(rackDesc)));
    }

    // Default member initialisers run before the constructor body, so the rack is built before
    // atStation sets employee 1001.
    Rack rack{station, stationRecords(station)};
};

} // namespace

TEST_F(RackDatabaseTest, DemoRacksLoadIntoTheirSlots)
{
    // Every demo rack has 20 slots, and each is checked for its position, record type and active
    // flag.
    for (const QString &desc : {QStringLiteral("SCR-101"), QStringLiteral("SCR-102"), QStringLiteral("SCR-106")}) {
        load(desc);
        ASSERT_EQ(rack.PosCount(), 20) << qPrintable(desc);
        const QStringList stored = storedSlots(desc);
        ASSERT_FALSE(stored.isEmpty()) << qPrintable(desc);
        EXPECT_EQ(occupiedSlots(), stored) << qPrintable(desc);
        for (int k = 1; k <= 20; ++k) {
            const RackPositions &slot = *rack.Pos(k);
            // Pos takes a 1-based index, but a slot reports its own position 0-based, so Pos(1)
            // gives 0.
            EXPECT_EQ(slot.Pos(), k - 1);
            ASSERT_NE(dynamic_cast<Screen *>(slot.Rec()), nullptr);
            // An empty slot still holds a Screen record, only an empty one, and is inactive.
            EXPECT_EQ(slot.Rec()->isEmpty(), slot.Lab_Id() == u"0");
            EXPECT_EQ(slot.Active(), slot.Lab_Id() != u"0");
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));

    // SCR-102 in detail: a sample awaiting review shows as done.
    load(QStringLiteral("SCR-102"));
    EXPECT_EQ(rack.Rack_id(), QStringLiteral("4102"));
    EXPECT_EQ(rack.Rack_Status(), QStringLiteral("Available"));
    EXPECT_EQ(rack.Rack_Date(), QDateTime(QDate(2024, 3, 11), QTime(9, 2)));
    const RackPositions &pending = *rack.Pos(2);
    EXPECT_EQ(pending.Lab_Id(), QStringLiteral("822"));
    EXPECT_EQ(pending.Status(), QStringLiteral("DONE"));
    EXPECT_EQ(pending.Sample_Desc(), QStringLiteral("00000822"));
    EXPECT_EQ(pending.Priority(), QStringLiteral("CRITICAL"));
    EXPECT_EQ(pending.Component_Code(), QStringLiteral("GBX"));
    EXPECT_TRUE(pending.doPicture());
    EXPECT_EQ(pending.Rec()->Lab_Code(), QStringLiteral("ZLVMIS"));
    EXPECT_EQ(rack.Pos(3)->Status(), QStringLiteral("READY"));

    // An unknown description still gives 20 slots, all empty, and an empty rack id.
    load(QStringLiteral("NO SUCH RACK"));
    EXPECT_EQ(rack.PosCount(), 20);
    EXPECT_TRUE(occupiedSlots().isEmpty());
    EXPECT_EQ(rack.Rack_id(), QString());
}

TEST_F(RackDatabaseTest, RackHeldByOneEmployeeIsRefusedToAnotherWithTheHoldersName)
{
    load(QStringLiteral("SCR-102"));
    // GET takes the hold for the current employee and station, and the status text then names the
    // rack.
    EXPECT_TRUE(rack.Rack_Status_Update(QStringLiteral("GET")));
    EXPECT_EQ(rack.Curr_User().toInt(), 1001);
    EXPECT_EQ(rack.Curr_Station(), QStringLiteral("SPAT"));
    EXPECT_TRUE(rack.Rack_Status().contains(QStringLiteral("SCR-102"))) << qPrintable(rack.Rack_Status());

    // Another employee (no administrator) at another station loads it and sees the holder.
    atStation(1002, QStringLiteral("VISUAL"));
    load(QStringLiteral("SCR-102"));
    EXPECT_EQ(rack.Curr_User().toInt(), 1001);
    EXPECT_EQ(rack.Curr_Station(), QStringLiteral("SPAT"));
    // While employee 1001 holds the rack, the other employee can neither GET nor PUT it, the
    // holder's fields stay unchanged, and the status names the holder.
    EXPECT_FALSE(rack.Rack_Status_Update(QStringLiteral("GET")));
    EXPECT_EQ(rack.Curr_User().toInt(), 1001);
    EXPECT_EQ(rack.Curr_Station(), QStringLiteral("SPAT"));
    EXPECT_TRUE(rack.Rack_Status().contains(QStringLiteral("Mara Ostrova"))) << qPrintable(rack.Rack_Status());
    EXPECT_FALSE(rack.Rack_Status_Update(QStringLiteral("PUT")));

    // Given back by its holder, it can be taken.
    atStation(1001, QStringLiteral("SPAT"));
    // Only the holder's PUT succeeds; after it, another employee's GET takes the rack.
    EXPECT_TRUE(rack.Rack_Status_Update(QStringLiteral("PUT")));
    atStation(1002, QStringLiteral("VISUAL"));
    EXPECT_TRUE(rack.Rack_Status_Update(QStringLiteral("GET")));
    EXPECT_EQ(rack.Curr_User().toInt(), 1002);
    EXPECT_EQ(rack.Curr_Station(), QStringLiteral("VISUAL"));
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
}

TEST_F(RackDatabaseTest, QueueQueriesAnswerAtEachStation)
{
    for (const char *name : {"SPAT", "VISUAL", "SCALE", "SCREENING"}) {
        atStation(1001, QString::fromLatin1(name));
        // A SCALE station queries the KF group; every other station queries SCREEN.
        const QString group = station.employee.Station() == u"SCALE" ? QStringLiteral("KF") : QStringLiteral("SCREEN");
        RecordSet priorities = rack.Get_Rack_Priority(QStringLiteral("ZLVMIS"), group);
        EXPECT_TRUE(priorities.isOpen()) << name;
        EXPECT_FALSE(priorities.eof()) << name;
        RecordSet racks = rack.Get_Samples(group, QString());
        ASSERT_FALSE(racks.eof()) << name;
        EXPECT_FALSE(racks.value(QStringLiteral("RACK_DESC")).toString().isEmpty()) << name;
        // The priority filter is passed with surrounding spaces, and the query is only checked to
        // open.
        RecordSet critical = rack.Get_Samples(group, QStringLiteral(" CRITICAL "));
        EXPECT_TRUE(critical.isOpen()) << name;
    }
    RecordSet weighed = rack.Rack_Outstanding_Tests(true);
    ASSERT_FALSE(weighed.eof());
    // With true, every returned row must have isWeighed equal to 1.
    for (; !weighed.eof(); weighed.moveNext())
        EXPECT_EQ(weighed.value(QStringLiteral("isWeighed")).toInt(), 1);
    RecordSet all = rack.Rack_Outstanding_Tests(false);
    EXPECT_FALSE(all.eof());

    rack.setRack_Desc(QStringLiteral("SCR-101"));
    // " 823 " is found on SCR-102 despite its spaces; an unknown lab id returns the current
    // description, here SCR-101 from the line above.
    EXPECT_EQ(rack.Sample_Found(QStringLiteral(" 823 "), QStringLiteral("SCREEN")), QStringLiteral("SCR-102"));
    EXPECT_EQ(rack.Sample_Found(QStringLiteral("99999"), QStringLiteral("SCREEN")), QStringLiteral("SCR-101"));
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
}

// A hold the work journal kept through a crash goes back at the next start
// only when its mark shows it is this station's (the rack log's grant); a
// hold without one is kept for its owner's login, never given back blind.
TEST_F(RackDatabaseTest, AJournalledHoldGoesBackAtTheStartOnlyWithItsMark)
{
    // The marked case stores the rack's last grant in the journal; the unmarked case stores an
    // empty mark.
    const struct
    {
        const char *what;
        bool marked;
        QString holderAfter;
    } cases[] = {{"marked", true, QString()}, {"without a mark", false, QStringLiteral("1001")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        load(QStringLiteral("SCR-102"));
        ASSERT_TRUE(bool(rack.Rack_Status_Update(QStringLiteral("GET"))));
        QTemporaryDir folder;
        // The clock is passed in as a function; here it returns the current time.
        WorkJournal journal(folder.path(), [] { return QDateTime::currentDateTime(); });
        ASSERT_TRUE(journal.open());
        ASSERT_TRUE(journal.setHold({rack.Rack_id(), QStringLiteral("SCR-102"), 1001, QStringLiteral("Mara Ostrova"),
                                     QStringLiteral("SPAT"), QDateTime(),
                                     c.marked ? rack.Last_Grant(rack.Rack_id()) : QString()}));

        RackWork work(station, stationRecords(station));
        work.setJournal(&journal);
        work.giveBackJournalHold();
        // A marked hold is given back, so curr_user reads empty; an unmarked hold leaves 1001 as
        // holder.
        EXPECT_EQ(column(QStringLiteral("select coalesce(curr_user, '') from labrack.dbo.racks where rack_id = %1")
                             .arg(rack.Rack_id())),
                  QStringList{c.holderAfter});
        EXPECT_EQ(journal.hold().has_value(), !c.marked) << "a hold kept stays in the journal for its owner";
        // Giving the rack back here lets the next case take it again with GET.
        rack.Rack_Status_Update(QStringLiteral("PUT"));
    }
}
