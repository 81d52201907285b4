/*
 * Exercises Screen records against the lab database fixture: reading stored results, saving
 * ratings and reading them back, the rack's statuses after a save, a save that fails, and
 * restoring journaled changes. The fixture fills in the station's employee and builds a Rack from
 * the station's records, which stays empty until a test calls Rack_Load. Tests that load the rack
 * reach the record of a sample through recordOf and its slot through slotOf. loaded builds a
 * separate Screen that reads only from the database, so it shows what a save actually stored. Most
 * tests end by checking that no messages were raised.
 */
#include "screening/Screen.h"

#include "app/RecordKinds.h"
#include "rack/Rack.h"
#include "support/LabDbFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace sd;

namespace {

class ScreenDatabaseTest : public sd::test::LabDbTest
{
protected:
    // The employee number and station match the arguments that the tests pass to Save_Screen.
    ScreenDatabaseTest()
    {
        station.employee.setEmp_Num(1001);
        station.employee.setStation(QStringLiteral("SPAT"));
    }

    // The record of the slot that holds a lab id on the loaded rack.
    Screen &recordOf(const QString &labId)
    {
        // Rack positions are numbered from 1 to PosCount inclusive.
        for (int k = 1; k <= rack.PosCount(); ++k) {
            if (rack.Pos(k)->Lab_Id() == labId)
                return dynamic_cast<Screen &>(*rack.Pos(k)->Rec());
        }
        // A reference has to be returned, so the failure is recorded and then an exception is
        // thrown; gtest catches it and ends the test.
        ADD_FAILURE() << "lab id " << qPrintable(labId) << " is on no slot";
        throw std::logic_error("no such slot");
    }

    RackPositions *slotOf(const QString &labId)
    {
        for (int k = 1; k <= rack.PosCount(); ++k) {
            if (rack.Pos(k)->Lab_Id() == labId)
                return rack.Pos(k);
        }
        // Unlike recordOf, a missing lab id records no failure here and just gives null.
        return nullptr;
    }

    // A new record of the sample with its stored results.
    std::unique_ptr<Screen> loaded(const QString &labId)
    {
        // This record is built on the station's database and not taken from the rack, so nothing
        // held in memory by the rack's records can reach it.
        auto screen = std::make_unique<Screen>(station.db);
        screen->setLab_Id(labId);
        screen->setLab_Code(QStringLiteral("ZLVMIS"));
        screen->Get_Current_Results();
        return screen;
    }

    // Empty until Rack_Load is called, so recordOf and slotOf only find slots after a load.
    Rack rack{station, stationRecords(station)};
};

// Gives the ten ratings in a fixed order, ending with emulsified and then free water; the expected
// lists in the tests follow this order.
QStringList ratingsOf(const Screen &s)
{
    return {s.White_Metal(), s.Babbitt(), s.Precipitate(), s.Silt(), s.Debris(),
            s.Dirt(),        s.Appearance(), s.Odor(),     s.H2O_Emul(), s.H2O_Free()};
}

} // namespace

TEST_F(ScreenDatabaseTest, StoredResultsLoadIntoTheRecord)
{
    // 806 has its visual screening stored, its water not.
    Screen screen(station.db);
    screen.setLab_Id(QStringLiteral("806"));
    screen.setLab_Code(QStringLiteral("ZLVMIS"));
    // The value is set before the load, and the stored column is null, so the expected list keeps
    // "0.5%" and the record counts as changed.
    screen.setH2O_Free(QStringLiteral("0.5%")); // rated here, null in the database
    screen.Get_Current_Results();
    EXPECT_TRUE(screen.wasViewed());
    EXPECT_EQ(ratingsOf(screen), (QStringList{"NONE", "NONE", "NONE", "VLITE", "NONE", "NONE", "NORML", "NORML",
                                              "", "0.5%"}));
    EXPECT_EQ(screen.status_Visual(), 0);
    EXPECT_EQ(screen.status_Spat(), -1);
    EXPECT_EQ(screen.status_Image(), 0);
    EXPECT_TRUE(screen.isChanged());
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
}

TEST_F(ScreenDatabaseTest, SavedRatingsComeBackOnANewRecord)
{
    // Loads rack SCR-101 for the SCREEN test group, which fills each slot's record.
    rack.Rack_Load(QStringLiteral("SCR-101"), QStringLiteral("SCREEN"));
    Screen &screen = recordOf(QStringLiteral("812"));
    screen.Get_Current_Results();
    screen.SetValues(QStringLiteral("VISUAL"), true);
    // Index 1 on the babbitt scale gives "VLITE" and index 2 on the free-water scale gives "0.5%",
    // as the expected list below shows.
    screen.Field_Value_Set(QStringLiteral("BABBITT"), 1);
    screen.Field_Value_Set(QStringLiteral("H2O FREE"), 2);

    // Water half rated: the test stays open.
    EXPECT_TRUE(screen.Save_Screen(1001, QStringLiteral("SPAT")));
    EXPECT_EQ(screen.Status(), QStringLiteral("READY"));
    EXPECT_EQ(screen.Priority(), QStringLiteral("NORMAL"));
    // A successful save clears both the changed flag and the viewed flag.
    EXPECT_FALSE(screen.isChanged());
    EXPECT_FALSE(screen.wasViewed());

    // A fresh record read from the database must match the saved ratings field for field.
    const std::unique_ptr<Screen> again = loaded(QStringLiteral("812"));
    EXPECT_EQ(ratingsOf(*again), ratingsOf(screen));
    EXPECT_EQ(ratingsOf(*again), (QStringList{"NONE", "VLITE", "NONE", "NONE", "NONE", "NONE", "NORML", "NORML",
                                              "", "0.5%"}));
    EXPECT_EQ(again->status_Visual(), 0);
    EXPECT_EQ(again->status_Spat(), -1);
    EXPECT_EQ(again->status_Image(), 0);
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
}

TEST_F(ScreenDatabaseTest, CompletedSampleShowsDoneOnTheRackAfterTheSave)
{
    rack.Rack_Load(QStringLiteral("SCR-101"), QStringLiteral("SCREEN"));
    Screen &plain = recordOf(QStringLiteral("812"));
    plain.SetValues(QStringLiteral("VISUAL"), true);
    plain.SetValues(QStringLiteral("SPAT"), true);
    Screen &severe = recordOf(QStringLiteral("814"));
    severe.SetValues(QStringLiteral("VISUAL"), true);
    severe.SetValues(QStringLiteral("SPAT"), true);
    // A HEAVY debris rating still saves the record as DONE, but its priority becomes CRITICAL and
    // its database status stays PENDING.
    severe.setDebris(QStringLiteral("HEAVY")); // completes as PENDING, for review

    for (const char *labId : {"812", "814"}) {
        Screen &record = recordOf(QString::fromLatin1(labId));
        ASSERT_TRUE(record.Save_Screen(1001, QStringLiteral("SCREENING"))) << labId;
        EXPECT_EQ(record.Status(), QStringLiteral("DONE")) << labId;
        // What the test screen does with a saved record.
        slotOf(QString::fromLatin1(labId))->setStatus(record.Status());
        slotOf(QString::fromLatin1(labId))->setPriority(record.Priority());
    }
    // Setting the slot's status leaves the status it was loaded with unchanged.
    EXPECT_EQ(slotOf(QStringLiteral("812"))->Init_Status(), QStringLiteral("READY"));
    EXPECT_EQ(severe.Priority(), QStringLiteral("CRITICAL"));
    EXPECT_EQ(column(QStringLiteral("select status from lab.dbo.lab_tracking where lab_id in (812, 814) "
                                    "and test_group = 'SCREEN' order by lab_id")),
              (QStringList{"DONE", "PENDING"}));

    // Loaded again, the rack shows both as done.
    rack.Rack_Load(QStringLiteral("SCR-101"), QStringLiteral("SCREEN"));
    for (const char *labId : {"812", "814"}) {
        EXPECT_EQ(slotOf(QString::fromLatin1(labId))->Status(), QStringLiteral("DONE")) << labId;
        EXPECT_EQ(slotOf(QString::fromLatin1(labId))->Init_Status(), QStringLiteral("DONE")) << labId;
    }
    // 813 was never saved and stays READY.
    EXPECT_EQ(slotOf(QStringLiteral("813"))->Status(), QStringLiteral("READY"));
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
}

TEST_F(ScreenDatabaseTest, SaveOfAnUnknownSampleFailsAndKeepsTheRecordChanged)
{
    Screen screen(station.db);
    // No sample in the fixture database has this lab id.
    screen.setLab_Id(QStringLiteral("99999"));
    screen.setStatus(QStringLiteral("READY"));
    screen.SetValues(QStringLiteral("SPAT"), true);
    EXPECT_FALSE(screen.Save_Screen(1001, QStringLiteral("SPAT")));
    EXPECT_TRUE(screen.isChanged());
    EXPECT_EQ(screen.Status(), QStringLiteral("READY"));
    // The record is sent again by the next save.
    EXPECT_FALSE(screen.Save_Screen(1001, QStringLiteral("SPAT")));
    EXPECT_TRUE(screen.isChanged());
}

// What the work journal keeps of a sample is measured against its stored
// results as loaded: a sample only viewed has no changes, whatever is
// stored. A restore puts the changes back only while the stored results
// are still those; a sample saved elsewhere since stays as stored.
TEST_F(ScreenDatabaseTest, ChangesAreRestoredOnlyWhileTheStoredResultsStand)
{
    const QString water = QStringLiteral("H2O FREE");
    // A second rack with its own records plays the part of another station, so its record of 812
    // is separate from the fixture rack's.
    Rack elsewhere{station, stationRecords(station)};
    elsewhere.Rack_Load(QStringLiteral("SCR-101"), QStringLiteral("SCREEN"));
    Screen *other = nullptr;
    for (int k = 1; k <= elsewhere.PosCount() && !other; ++k) {
        if (elsewhere.Pos(k)->Lab_Id() == u"812")
            other = dynamic_cast<Screen *>(elsewhere.Pos(k)->Rec());
    }
    ASSERT_NE(other, nullptr);
    other->Get_Current_Results();
    other->SetValues(QStringLiteral("VISUAL"), true);
    // This first save happens before the fixture rack loads, so the fixture sees it as the stored
    // state.
    ASSERT_TRUE(other->Save_Screen(1001, QStringLiteral("SPAT")));

    rack.Rack_Load(QStringLiteral("SCR-101"), QStringLiteral("SCREEN"));
    QMap<QString, std::pair<TestRecord::Values, TestRecord::Values>> kept; // lab id -> changes, stored
    for (const QString &labId : {QStringLiteral("812"), QStringLiteral("813")}) {
        Screen &here = recordOf(labId);
        here.Get_Current_Results();
        EXPECT_EQ(here.unsavedChanges(), TestRecord::Values()) << qPrintable(labId) << " was only viewed";
        here.Field_Value_Set(water, 2);
        EXPECT_EQ(here.unsavedChanges(), (TestRecord::Values{{water, QStringLiteral("0.5%")}})) << qPrintable(labId);
        // The changes are kept together with the stored values they were made against;
        // restoreChanges compares the two.
        kept.insert(labId, {here.unsavedChanges(), here.storedValues()});
    }
    // Index 4 on the free-water scale stores "2.0%", which moves 812's stored results away from
    // the values kept above.
    other->Field_Value_Set(water, 4);
    ASSERT_TRUE(other->Save_Screen(1001, QStringLiteral("SPAT")));

    rack.Rack_Load(QStringLiteral("SCR-101"), QStringLiteral("SCREEN"));
    Screen &changedSince = recordOf(QStringLiteral("812"));
    // The stored values no longer match the kept ones, so the restore is refused, the water keeps
    // the value saved elsewhere, and there are no unsaved changes.
    EXPECT_FALSE(changedSince.restoreChanges(kept[QStringLiteral("812")].first, kept[QStringLiteral("812")].second));
    EXPECT_EQ(changedSince.H2O_Free(), QStringLiteral("2.0%"));
    EXPECT_EQ(changedSince.unsavedChanges(), TestRecord::Values());
    Screen &unchanged = recordOf(QStringLiteral("813"));
    // Nothing was saved for 813 in between, so its kept change comes back as an unsaved change.
    EXPECT_TRUE(unchanged.restoreChanges(kept[QStringLiteral("813")].first, kept[QStringLiteral("813")].second));
    EXPECT_EQ(unchanged.H2O_Free(), QStringLiteral("0.5%"));
    EXPECT_EQ(unchanged.unsavedChanges(), kept[QStringLiteral("813")].first);
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
}
