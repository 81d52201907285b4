/*
 * Runs PrtCount against a demo lab database and checks the results with SQL reads of its tables.
 * It checks that an import stores the counts and completes the test, that a redo adds a run only
 * when none is open, and that a test action ends the open test. On failure, the collected
 * `messages` print what the station reported.
 */
#include "weights/PrtCount.h"

#include "TestSupport.h"

#include "support/LabDbFixture.h"

#include <gtest/gtest.h>

using namespace sd;

namespace {

class PrtCountLabDbTest : public sd::test::LabDbTest
{
protected:
    PrtCountLabDbTest() { record.setLab_Code(QStringLiteral("ZLVMIS")); }

    // Lists the PrtCount runs of one lab id as "run_no status class comments", ordered by run. A
    // null comment becomes an empty text, so such a row ends in a blank, as in "1 DONE ROUTINE ".
    QStringList tracking(int labId)
    {
        return column(QStringLiteral("select run_no || ' ' || status || ' ' || class || ' ' || coalesce(comments, '') "
                                     "from lab.dbo.lab_tracking where lab_id = %1 and test_group = 'PrtCount' "
                                     "order by run_no")
                          .arg(labId));
    }

    PrtCount record{station};
};

} // namespace

TEST_F(PrtCountLabDbTest, AnImportedCountCompletesTheTest)
{
    // Lab number "00000601" is lab_id 601 in the tables. The empty last count is stored as null,
    // read back as "-", and the volume 100 comes back as 100.0.
    record.Save_Results(QStringLiteral("00000601"), 1003, 100, 152, QStringLiteral("80"), 20, 9, 3, 1,
                        QStringLiteral(""));
    EXPECT_TRUE(record.saveOk()) << qPrintable(messages.join(u'\n'));
    EXPECT_EQ(column(QStringLiteral("select instrument_id || ' ' || method || ' ' || sample_volume || ' ' || "
                                    "pc2m || ',' || pc5m || ',' || pc15m || ',' || pc25m || ',' || pc50m || ',' || "
                                    "pc100m || ',' || coalesce(pc200m, '-') || ' ' || emp_num "
                                    "from lab.dbo.testgroup_prtcount where lab_id = 601")),
              QStringList(QStringLiteral("PC002 ISO4406 100.0 152,80,20,9,3,1,- 1003")));
    // Run 1 of lab 601 is now DONE.
    EXPECT_EQ(tracking(601).value(0).left(6), QStringLiteral("1 DONE"));

    // A second import finds no open test: the server refuses it.
    record.Save_Results(QStringLiteral("00000601"), 1003, 100, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(record.saveOk());
}

TEST_F(PrtCountLabDbTest, ARedoTestIsAddedOnlyWhenNoneIsOpen)
{
    // Lab 606 has a DONE routine run, so the redo adds run 2 as READY REDO. The name is stored
    // trimmed, with a single apostrophe.
    EXPECT_TRUE(record.Redo_Sample(QStringLiteral("00000606"), QStringLiteral("  Ann O'Hara ")));
    EXPECT_EQ(tracking(606), (QStringList{QStringLiteral("1 DONE ROUTINE "),
                                          QStringLiteral("2 READY REDO Test inserted by technician (Ann O'Hara)")}))
        << qPrintable(messages.join(u'\n'));

    // With run 2 open, a second redo returns false and adds no row.
    EXPECT_FALSE(record.Redo_Sample(QStringLiteral("00000606"), QStringLiteral("Ann")));
    EXPECT_EQ(tracking(606).size(), 2);
}

TEST_F(PrtCountLabDbTest, ATestActionEndsTheOpenTest)
{
    EXPECT_TRUE(record.Remove_Sample(QStringLiteral("00000602"), QStringLiteral("CANCEL"), 1003))
        << qPrintable(messages.join(u'\n'));
    EXPECT_EQ(column(QStringLiteral("select action || ' ' || emp_num from lab.dbo.test_actions where lab_id = 602")),
              QStringList(QStringLiteral("CANCEL 1003")));
    EXPECT_EQ(tracking(602).value(0).left(6), QStringLiteral("1 DONE"));

    // An unknown action is refused: the call returns false and run 1 of lab 603 stays READY.
    EXPECT_FALSE(record.Remove_Sample(QStringLiteral("00000603"), QStringLiteral("SHRUG"), 1003));
    EXPECT_EQ(tracking(603).value(0).left(7), QStringLiteral("1 READY"));
    // The refusal is told once, as the failure of the test action.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.value(0).startsWith(u"The laboratory database could not carry out the test action."))
        << qPrintable(messages.join(u'\n'));
}
