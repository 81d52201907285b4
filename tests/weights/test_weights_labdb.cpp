/*
 * Tests that Weights records save and clear weights in the lab database. Each test sets the
 * station's current test group, builds a record for run 1 of a sample, assigns a weight as text
 * and saves it. It then reads the stored weight back by SQL from the group's result table and from
 * lab_tracking.
 */
#include "weights/Weights.h"

#include "TestSupport.h"

#include "support/LabDbFixture.h"

#include <gtest/gtest.h>

using namespace sd;

namespace {

class WeightsLabDbTest : public sd::test::LabDbTest
{
protected:
    // A record for the open run 1 of a demo sample.
    std::unique_ptr<Weights> recordOf(int labId)
    {
        auto record = std::make_unique<Weights>(station);
        record->setLab_Id(QString::number(labId));
        record->setRun_no(1);
        record->setStatus(QStringLiteral("READY"));
        return record;
    }
    QString resultWeight(const QString &table, int labId)
    {
        // The "?" default appears only when the query returns no row, so a missing result row
        // fails the test differently from a row whose weight is empty.
        return column(QStringLiteral("select weight from lab.dbo.%1 where lab_id = %2 and run_no = 1")
                          .arg(table)
                          .arg(labId))
            .value(0, QStringLiteral("?"));
    }
    QString trackingWeight(int labId)
    {
        return column(QStringLiteral("select weight from lab.dbo.lab_tracking where lab_id = %1").arg(labId))
            .value(0, QStringLiteral("?"));
    }
};

} // namespace

TEST_F(WeightsLabDbTest, ASavedWeightIsInTheResultTableAndTrackedWhereTheGroupNeedsIt)
{
    struct Case
    {
        QString group;
        int labId;
        QString table;
        bool tracked;
    };
    // Each sample id is used once, so no case reads rows left by another; tracked false means
    // lab_tracking must hold an empty weight for that sample.
    const Case cases[] = {
        {QStringLiteral("KF"), 501, QStringLiteral("testgroup_kf"), false},
        {QStringLiteral("TBN"), 509, QStringLiteral("testgroup_tbn"), true},
        {QStringLiteral("Tan Man"), 514, QStringLiteral("testgroup_tanman"), true},
        {QStringLiteral("TAN AUTO"), 516, QStringLiteral("testgroup_tanauto"), false},
        {QStringLiteral("SpecGravity"), 518, QStringLiteral("testgroup_SpecGravity"), true},
    };
    for (const Case &c : cases) {
        station.Current_Test_Group = c.group;
        std::unique_ptr<Weights> record = recordOf(c.labId);
        // The unit suffix is accepted here, yet only the number "1.25" is expected in the result
        // table.
        ASSERT_TRUE(record->Weight_Assigned(QStringLiteral("1.25 g")));
        EXPECT_TRUE(record->Save_Weight()) << qPrintable(c.group);
        EXPECT_EQ(record->Status(), QStringLiteral("DONE"));
        EXPECT_EQ(resultWeight(c.table, c.labId), QStringLiteral("1.25")) << qPrintable(c.group);
        EXPECT_EQ(trackingWeight(c.labId), c.tracked ? QStringLiteral("1.25") : QString()) << qPrintable(c.group);
    }
    // Saving across every group must raise no user messages.
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
}

TEST_F(WeightsLabDbTest, AClearedWeightEmptiesBothTablesAndLeavesTheTestReady)
{
    station.Current_Test_Group = QStringLiteral("TBN");
    std::unique_ptr<Weights> record = recordOf(510);
    ASSERT_TRUE(record->Weight_Assigned(QStringLiteral("123.456")));
    ASSERT_TRUE(record->Save_Weight());
    // The assigned 123.456 is expected back as 123.5, one decimal place.
    EXPECT_EQ(resultWeight(QStringLiteral("testgroup_tbn"), 510), QStringLiteral("123.5"));
    EXPECT_EQ(trackingWeight(510), QStringLiteral("123.5"));

    // Assigning an empty text still succeeds; saving it must empty both weights and return the
    // status from DONE to READY.
    ASSERT_TRUE(record->Weight_Assigned(QStringLiteral("")));
    EXPECT_TRUE(record->Save_Weight());
    EXPECT_EQ(record->Status(), QStringLiteral("READY"));
    EXPECT_EQ(resultWeight(QStringLiteral("testgroup_tbn"), 510), QString());
    EXPECT_EQ(trackingWeight(510), QString());
}
