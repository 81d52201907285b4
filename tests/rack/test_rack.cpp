/*
 * Tests the column conversions and the Rack class against a fake database. Each RackTest queues
 * FakeAnswer objects on fake.answers in the order its statements will be sent, then inspects the
 * rack and fake.sent. The groups cover the text of the rack, acquisition and queue statements, and
 * how rows of the rack statement are placed into slots. They also cover what a failed, empty,
 * cancelled, partial or faulty answer leaves behind, and how the acquisition answer changes the
 * rack's holder.
 */
#include "rack/ColumnValues.h"
#include "app/RecordKinds.h"
#include "rack/Rack.h"

#include "station/StationContext.h"
#include "screening/Screen.h"
#include "support/FakeStation.h"
#include "weights/PrtCount.h"
#include "weights/Weights.h"

#include <gtest/gtest.h>

using namespace sd;
using sd::test::FakeAnswer;
using sd::test::FakeDatabase;

namespace {

// One row of the rack statement; defaults describe an ordinary sample.
struct RackRow
{
    // A QVariant so that text, null or out-of-range positions can be fed; null makes the row take
    // the next slot.
    QVariant position;
    // The trailing space checks that the load trims the status: the slot reads "READY".
    QVariant status = QStringLiteral("READY ");
    QVariant runNo = 1;
    QVariant received = QStringLiteral("2024-03-01 08:00:00.000");
    QVariant labId = QStringLiteral("812");
    QVariant doPicture = 1;
    // Padded on purpose: the slot's TargetWeight is expected back trimmed as "12.5".
    QVariant desiredWeight = QStringLiteral(" 12.5 ");
    // Padded on purpose: Sample_Desc is expected exactly as it comes, spaces included.
    QVariant workOrder = QStringLiteral(" WO-1 ");
    QVariant priority = QStringLiteral(" RUSH ");
    QVariant rackId = QStringLiteral("7");
    QVariant rackStatus = QStringLiteral("IN PROGRESS");
    QVariant currUser = 1234;
    // Padded on purpose: Curr_Station keeps the spaces after a load, while an acquisition answer
    // is trimmed.
    QVariant currStation = QStringLiteral(" SPAT ");

    QVariantList values() const
    {
        // The order must match the column names listed in rackAnswer. The lab code is fixed, and
        // the component code is padded so its trimming to "GBX" shows.
        return {rackId,     rackStatus, currUser, currStation, position, received,
                desiredWeight, status,  priority, runNo,       workOrder, labId,
                QStringLiteral("ZLVMIS"), QStringLiteral(" GBX "), doPicture};
    }
};

// Builds a single result with the rack statement's fifteen columns and one row for each RackRow,
// in list order.
FakeAnswer rackAnswer(const QList<RackRow> &rows)
{
    QList<QVariantList> values;
    for (const RackRow &row : rows)
        values.append(row.values());
    return FakeAnswer::rowsOf({"RACK_ID", "CURRENT_RACK_STATUS", "CURR_USER", "CURR_STATION", "POSITION",
                               "RECEIVED_DATETIME", "DESIRED_WEIGHT", "STATUS", "PRIORITY", "RUN_NO",
                               "WORK_ORDER_NO", "LAB_ID", "LAB_CODE", "COMPONENT_CODE", "DOPICTURE"},
                              values);
}

// Builds the one-row answer of the acquisition procedure; any value may be null to test missing
// fields.
FakeAnswer acquisitionAnswer(const QVariant &error, const QVariant &user, const QVariant &station,
                             const QVariant &message)
{
    return FakeAnswer::rowsOf({"ERROR", "CURR_USER", "CURR_STATION", "MESSAGE"}, {{error, user, station, message}});
}

class RackTest : public sd::test::FakeStationTest
{
protected:
    // SPAT makes the load build Screen records and sets @spat in queue statements. Employee 2001
    // is the holder an accepted acquisition is expected to record.
    RackTest()
    {
        station.employee.setStation(QStringLiteral("SPAT"));
        station.employee.setEmp_Num(2001);
    }

    // The 1-based slot numbers that hold a sample, by their lab id.
    QStringList labIds() const
    {
        QStringList ids;
        // Pos is 1-based and runs to PosCount; a slot without a row reads "0", so the list shows
        // gaps.
        for (int k = 1; k <= rack.PosCount(); ++k)
            ids.append(rack.Pos(k)->Lab_Id());
        return ids;
    }

    // Queues the rows as the answer to the next statement, then loads. The description and group
    // only shape the statement text the fake receives.
    void load(const QList<RackRow> &rows)
    {
        fake.answers.push_back(rackAnswer(rows));
        rack.Rack_Load(QStringLiteral("R1"), QStringLiteral("SCREEN"));
    }

    // Declared after the fixture members it is built from, so the station already exists when it
    // is constructed.
    Rack rack{station, stationRecords(station)};
};

// A slot with no row: Pos is zero-based (k - 1), every text is empty and the lab id is "0". It
// still holds a record, which is empty and carries lab id "0".
void expectEmptySlot(const RackPositions &slot, int k)
{
    EXPECT_EQ(slot.Pos(), k - 1) << k;
    EXPECT_EQ(slot.Status(), QString()) << k;
    EXPECT_EQ(slot.Init_Status(), QString()) << k;
    EXPECT_EQ(slot.Sample_Desc(), QString()) << k;
    EXPECT_EQ(slot.Lab_Id(), QStringLiteral("0")) << k;
    EXPECT_EQ(slot.Run_no(), 0) << k;
    EXPECT_EQ(slot.Priority(), QString()) << k;
    EXPECT_EQ(slot.TargetWeight(), QString()) << k;
    EXPECT_FALSE(slot.doPicture()) << k;
    EXPECT_FALSE(slot.Active()) << k;
    EXPECT_FALSE(slot.isSaved()) << k;
    ASSERT_NE(slot.Rec(), nullptr) << k;
    EXPECT_TRUE(slot.Rec()->isEmpty()) << k;
    EXPECT_EQ(slot.Rec()->Lab_Id(), QStringLiteral("0")) << k;
    EXPECT_EQ(slot.Rec()->Lab_Code(), QString()) << k;
}

} // namespace

// ---- column conversions -------------------------------------------------------

TEST(ColumnValues, SixteenBitValuesAreNeverWrapped)
{
    // columnInt16 takes numbers or padded numeric text within the qint16 range and rounds halves
    // to the even neighbour: 2.5 gives 2, 3.5 gives 4, "1.5" gives 2. Anything outside the range
    // gives nullopt instead of a wrapped value: 32768, -32769 or "70000". So do text that is not a
    // number, empty text, a null variant and exponent text such as "1e9".
    const struct
    {
        QVariant value;
        std::optional<qint16> expected;
    } cases[] = {
        {qint64(20), 20},          {QStringLiteral(" 3 "), 3},     {-32768, qint16(-32768)},
        {32767, 32767},            {32768, std::nullopt},          {qint64(-32769), std::nullopt},
        {QStringLiteral("70000"), std::nullopt},                   {2.5, 2},
        {3.5, 4},                  {QStringLiteral("1.5"), 2},     {QStringLiteral("x"), std::nullopt},
        {QStringLiteral(""), std::nullopt},                        {QVariant(), std::nullopt},
        {QStringLiteral("1e9"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(columnInt16(c.value), c.expected) << qPrintable(c.value.toString());

    // Outer spaces and a leading minus with a decimal part are allowed. Hex, commas, trailing
    // words, inf and a doubled sign are refused.
    EXPECT_TRUE(isNumericText(QStringLiteral(" 812 ")));
    EXPECT_TRUE(isNumericText(QStringLiteral("-1.5")));
    for (const char *text : {"", "0x10", "1,2", "7 or 1=1", "inf", "--1"})
        EXPECT_FALSE(isNumericText(QString::fromLatin1(text))) << text;
}

// ---- statements ---------------------------------------------------------------

TEST(ColumnValues, DatesAreReadInTheFormsTheDatabaseSends)
{
    const QDate day(2024, 3, 1);
    // The accepted forms are a date alone (giving the start of the day) and a date with hh:mm,
    // hh:mm:ss or hh:mm:ss.zzz after a space. The last two may also follow a T, but hh:mm may not.
    // Outer spaces are ignored. Impossible days, hour 24, minute 60, two-digit milliseconds, a
    // wrong separator, slashes, unpadded parts and words all give nullopt.
    const struct
    {
        const char *text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2024-03-01 08:15:07.123", QDateTime(day, QTime(8, 15, 7, 123))},
        {"2024-03-01 08:15:07", QDateTime(day, QTime(8, 15, 7))},
        {"2024-03-01T08:15:07.123", QDateTime(day, QTime(8, 15, 7, 123))},
        {"2024-03-01T08:15:07", QDateTime(day, QTime(8, 15, 7))},
        {"2024-03-01 08:15", QDateTime(day, QTime(8, 15))},
        {"2024-03-01", day.startOfDay()},
        {" 2024-03-01 ", day.startOfDay()},
        {"2024-02-30", std::nullopt},
        {"2024-03-01 24:00:00", std::nullopt},
        {"2024-03-01 08:60", std::nullopt},
        {"2024-03-01T08:15", std::nullopt},
        {"2024-03-01 08:15:07.12", std::nullopt},
        {"2024-03-01 08:15:07x123", std::nullopt},
        {"2024/03/01", std::nullopt},
        {"2024-3-1", std::nullopt},
        {"2024-03-01 8:15:07", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(columnDateTime(QVariant(QString::fromLatin1(c.text))), c.expected) << c.text;
    // A null column has no date either, rather than a default one.
    EXPECT_EQ(columnDateTime(QVariant()), std::nullopt);
}

TEST_F(RackTest, RackStatementQuotesTheDescriptionAndAddsTheWeighingPairAtScaleStations)
{
    // The description keeps its spaces inside the quotes, while the test group is trimmed.
    EXPECT_EQ(rack.rackStatement(QStringLiteral(" R 01 "), QStringLiteral(" SCREEN ")),
              QStringLiteral("exec labrack.dbo.outstanding_rackTests @rack_desc = ' R 01 ', @test_group = 'SCREEN'"));
    // A quote in the description is doubled so the literal stays closed.
    EXPECT_EQ(rack.rackStatement(QStringLiteral("O'Hara"), QStringLiteral("SCREEN")),
              QStringLiteral("exec labrack.dbo.outstanding_rackTests @rack_desc = 'O''Hara', @test_group = 'SCREEN'"));
    // Only the exact station name SCALE adds the weighing pair; the lowercase "scale" below gets
    // the plain statement.
    station.employee.setStation(QStringLiteral("SCALE"));
    EXPECT_EQ(rack.rackStatement(QStringLiteral("R1"), QStringLiteral("KF")),
              QStringLiteral("exec labrack.dbo.outstanding_rackTests @rack_desc = 'R1', @test_group = 'KF', "
                             "@weight_required = 1, @showWeighed = 0 "));
    station.employee.setStation(QStringLiteral("scale"));
    EXPECT_EQ(rack.rackStatement(QStringLiteral("R1"), QStringLiteral("KF")),
              QStringLiteral("exec labrack.dbo.outstanding_rackTests @rack_desc = 'R1', @test_group = 'KF'"));
}

TEST_F(RackTest, AcquisitionStatementForBothActionsOnly)
{
    // The rack id goes in without quotes; the station is trimmed and quoted.
    rack.setRack_id(QStringLiteral("17"));
    station.employee.setStation(QStringLiteral("  SPAT "));
    EXPECT_EQ(rack.acquisitionStatement(QStringLiteral("GET")),
              QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 17, @emp_num = 2001, "
                             "@station = 'SPAT', @action = 'GET'"));
    // A negative employee number is written as it stands, and the quote in the station name is
    // doubled.
    station.employee.setEmp_Num(-1);
    station.employee.setStation(QStringLiteral("BAY'S"));
    EXPECT_EQ(rack.acquisitionStatement(QStringLiteral("PUT")),
              QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 17, @emp_num = -1, "
                             "@station = 'BAY''S', @action = 'PUT'"));
    // Only exact GET and PUT produce a statement; lowercase, mixed case, empty or other words
    // produce none.
    for (const char *action : {"get", "Put", "", "TAKE"})
        EXPECT_FALSE(rack.acquisitionStatement(QString::fromLatin1(action))) << action;
    // The rack id goes in unquoted: only a plain integer is sent.
    for (const char *id : {"", "17; drop table x", "R17", "4101.7", "4101\n", "1e3", "2147483648"}) {
        // Empty text, trailing text, letters, a decimal, a trailing newline, exponent form and
        // 2147483648 (one past the largest 32-bit int) all give no statement.
        rack.setRack_id(QString::fromLatin1(id));
        EXPECT_FALSE(rack.acquisitionStatement(QStringLiteral("GET"))) << id;
    }
}

TEST_F(RackTest, QueueStatementsByStation)
{
    // Padded on purpose: both queue statements carry the lab code trimmed.
    station.employee.setLab_Code(QStringLiteral(" ZLVMIS "));
    // SPAT and VISUAL each set their own flag to -1 and the other to null. SCALE adds weighing
    // arguments to both statements. SCREENING adds nothing after the priority.
    const struct
    {
        const char *station;
        QString priority;
        QString samples;
    } cases[] = {
        {"SPAT",
         QStringLiteral("labrack.dbo.get_rack_priority 'ZLVMIS' , 'SCREEN' , 0, 0, 0"),
         QStringLiteral("labrack.dbo.outstanding_racks  @lab_code = 'ZLVMIS' , @test_group = 'SCREEN' "
                        ", @priority = 'rush', @spat = -1, @visual = null ")},
        {"VISUAL",
         QStringLiteral("labrack.dbo.get_rack_priority 'ZLVMIS' , 'SCREEN' , 0, 0, 0"),
         QStringLiteral("labrack.dbo.outstanding_racks  @lab_code = 'ZLVMIS' , @test_group = 'SCREEN' "
                        ", @priority = 'rush', @spat = null, @visual = -1 ")},
        {"SCALE",
         QStringLiteral("labrack.dbo.get_rack_priority 'ZLVMIS' , 'SCREEN' , 0, 0, 1, 0 , 0"),
         QStringLiteral("labrack.dbo.outstanding_racks  @lab_code = 'ZLVMIS' , @test_group = 'SCREEN' "
                        ", @priority = 'rush', @weight_required = 1, @isWeighed = 0 ")},
        {"SCREENING",
         QStringLiteral("labrack.dbo.get_rack_priority 'ZLVMIS' , 'SCREEN' , 0, 0, 0"),
         QStringLiteral("labrack.dbo.outstanding_racks  @lab_code = 'ZLVMIS' , @test_group = 'SCREEN' "
                        ", @priority = 'rush'")},
    };
    for (const auto &c : cases) {
        station.employee.setStation(QString::fromLatin1(c.station));
        EXPECT_EQ(rack.rackPriorityStatement(QStringLiteral(" ZLVMIS "), QStringLiteral("SCREEN")), c.priority)
            << c.station;
        // The priority "  rush " is trimmed but keeps its lowercase.
        EXPECT_EQ(rack.samplesStatement(QStringLiteral("SCREEN"), QStringLiteral("  rush ")), c.samples)
            << c.station;
    }

    station.employee.setStation(QStringLiteral("SPAT"));
    // An empty group becomes null in the priority statement.
    EXPECT_EQ(rack.rackPriorityStatement(QStringLiteral("ZLVMIS"), QString()),
              QStringLiteral("labrack.dbo.get_rack_priority 'ZLVMIS' , null, 0, 0, 0"));
    // For the samples statement, an empty group drops @test_group altogether and an empty priority
    // becomes null.
    EXPECT_EQ(rack.samplesStatement(QString(), QString()),
              QStringLiteral("labrack.dbo.outstanding_racks  @lab_code = 'ZLVMIS' , @priority = null, "
                             "@spat = -1, @visual = null "));
    // Quotes are doubled in both values; the group keeps its trailing space here, while the
    // priority is trimmed.
    EXPECT_EQ(rack.samplesStatement(QStringLiteral("O'K "), QStringLiteral("X'")),
              QStringLiteral("labrack.dbo.outstanding_racks  @lab_code = 'ZLVMIS' , @test_group = 'O''K ' "
                             ", @priority = 'X''', @spat = -1, @visual = null "));

    // Both statements use the rack's own lab code, trimmed; true adds the isWeighed filter.
    rack.setLab_Code(QStringLiteral(" ZLVMIS "));
    EXPECT_EQ(rack.outstandingTestsStatement(false),
              QStringLiteral("select * from labrack.dbo.TBL_TestGroup_Count('ZLVMIS',null) "));
    EXPECT_EQ(rack.outstandingTestsStatement(true),
              QStringLiteral("select * from labrack.dbo.TBL_TestGroup_Count('ZLVMIS',null) where isWeighed = 1 "));
    // The lab number, lab code and group are trimmed; the remaining arguments are fixed.
    EXPECT_EQ(rack.sampleFoundStatement(QStringLiteral(" 812 "), QStringLiteral(" SCREEN ")),
              QStringLiteral("exec labrack.dbo.Get_RackSample  @lab_number = '812', @lab_code = 'ZLVMIS', "
                             "@lab_id = null, @test_group = 'SCREEN', @weight_required = 0, @showWeighed = 0, "
                             "@status = 'READY', @test = 'n' "));
    // The integer overload gives the same lab number text as the string form.
    EXPECT_EQ(rack.sampleFoundStatement(812, QStringLiteral("O'K")),
              QStringLiteral("exec labrack.dbo.Get_RackSample  @lab_number = '812', @lab_code = 'ZLVMIS', "
                             "@lab_id = null, @test_group = 'O''K', @weight_required = 0, @showWeighed = 0, "
                             "@status = 'READY', @test = 'n' "));
}

// ---- loading ------------------------------------------------------------------

TEST_F(RackTest, NewRackIsEmptyWithTheLabCode)
{
    // A fresh rack already carries the lab code but no slots. Pos outside the range gives nullptr,
    // and the rack counts as logged out for both flag values.
    EXPECT_EQ(rack.Lab_Code(), QStringLiteral("ZLVMIS"));
    EXPECT_EQ(rack.PosCount(), 0);
    EXPECT_EQ(rack.Rack_id(), QString());
    EXPECT_EQ(rack.Pos(1), nullptr);
    EXPECT_TRUE(rack.isRackLoggedOut(true));
    EXPECT_TRUE(rack.isRackLoggedOut(false));
}

// Worked cases of the rule. For positions 5, 3, 1: max(5,1)=5, then max(3,6)=6, then max(1,7)=7.
// For 0 and -4: slots 1 and 2. For 19, 20, 20, 21, 25: slots 19, 20, 21, 22, 25, and 25 slots in
// all since the tail only reaches 20 when fewer are used.
TEST_F(RackTest, RowsLandInTheirSlotsWithGapsAndTailFilled)
{
    // Each row lands in slot max(POSITION, slots so far + 1).
    const struct
    {
        QList<int> positions;
        int slotCount;
        QList<int> occupied; // 1-based slots of the rows, in row order
    } cases[] = {
        {{}, 20, {}},
        {{20}, 20, {20}},
        {{2, 5}, 20, {2, 5}},
        {{1, 1, 2}, 20, {1, 2, 3}},
        {{1, 1, 3}, 20, {1, 2, 3}},
        {{5, 3, 1}, 20, {5, 6, 7}},
        {{0, -4}, 20, {1, 2}},
        {{19, 20, 20, 21, 25}, 25, {19, 20, 21, 22, 25}},
    };
    // Rows get lab ids 100, 101 and so on in row order, so the expected list puts those ids at the
    // occupied slots and "0" everywhere else.
    for (const auto &c : cases) {
        QList<RackRow> rows;
        for (int i = 0; i < c.positions.size(); ++i) {
            RackRow row;
            row.position = c.positions[i];
            row.labId = QString::number(100 + i);
            rows.append(row);
        }
        // The same rack is reloaded for every case, so each load must replace the slots of the
        // previous one completely.
        load(rows);
        ASSERT_EQ(rack.PosCount(), c.slotCount) << c.positions.size();
        QStringList expected(c.slotCount, QStringLiteral("0"));
        for (int i = 0; i < c.occupied.size(); ++i)
            expected[c.occupied[i] - 1] = QString::number(100 + i);
        EXPECT_EQ(labIds(), expected);
        for (int k = 1; k <= rack.PosCount(); ++k) {
            EXPECT_EQ(rack.Pos(k)->Pos(), k - 1);
            if (rack.Pos(k)->Lab_Id() == u"0")
                expectEmptySlot(*rack.Pos(k), k);
        }
    }
}

TEST_F(RackTest, SlotAndRecordTakeTheRowsValues)
{
    RackRow pending;
    pending.position = 2;
    // A padded PENDING status is expected to read as DONE, both as status and as initial status,
    // and on the record too. Run number text "3" reads as 3, doPicture 0 is false and a null
    // weight gives an empty target.
    pending.status = QStringLiteral(" PENDING");
    pending.runNo = QStringLiteral("3");
    pending.doPicture = 0;
    pending.desiredWeight = QVariant();
    RackRow ready;
    ready.position = 3;
    ready.received = QStringLiteral("2024-02-28 17:45:10.250");
    load({pending, ready});

    EXPECT_EQ(rack.Rack_id(), QStringLiteral("7"));
    EXPECT_EQ(rack.Rack_Status(), QStringLiteral("IN PROGRESS"));
    EXPECT_EQ(rack.Curr_User(), QVariant(1234));
    EXPECT_EQ(rack.Curr_Station(), QStringLiteral(" SPAT ")); // untrimmed at load
    // The rack date is the earliest receipt of its rows: 2024-02-28 beats the default 2024-03-01.
    EXPECT_EQ(rack.Rack_Date(), QDateTime(QDate(2024, 2, 28), QTime(17, 45, 10, 250)));

    const RackPositions &p = *rack.Pos(2);
    EXPECT_EQ(p.Status(), QStringLiteral("DONE"));
    EXPECT_EQ(p.Init_Status(), QStringLiteral("DONE"));
    EXPECT_EQ(p.Run_no(), 3);
    EXPECT_FALSE(p.doPicture());
    EXPECT_EQ(p.TargetWeight(), QString());
    EXPECT_TRUE(p.Active());

    const RackPositions &r = *rack.Pos(3);
    EXPECT_EQ(r.Status(), QStringLiteral("READY"));
    EXPECT_EQ(r.Priority(), QStringLiteral("RUSH"));
    EXPECT_EQ(r.Sample_Desc(), QStringLiteral(" WO-1 ")); // as it comes
    EXPECT_EQ(r.Lab_Id(), QStringLiteral("812"));
    EXPECT_EQ(r.Component_Code(), QStringLiteral("GBX"));
    EXPECT_EQ(r.TargetWeight(), QStringLiteral("12.5"));
    EXPECT_TRUE(r.doPicture());
    EXPECT_FALSE(r.isSaved());

    // At a SPAT station the record is a Screen carrying the row's lab id, run number, priority and
    // status, and the rack's lab code.
    auto *screen = dynamic_cast<Screen *>(r.Rec());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Lab_Id(), QStringLiteral("812"));
    EXPECT_EQ(screen->Lab_Code(), QStringLiteral("ZLVMIS"));
    EXPECT_EQ(screen->Run_no(), 1);
    EXPECT_EQ(screen->Priority(), QStringLiteral("RUSH"));
    EXPECT_EQ(screen->Status(), QStringLiteral("READY"));
    EXPECT_FALSE(screen->isEmpty());
    EXPECT_EQ(rack.Pos(2)->Rec()->Status(), QStringLiteral("DONE"));

    // A later save changes the slot's status; the loaded one stays.
    rack.Pos(3)->setStatus(QStringLiteral("DONE"));
    // Init_Status keeps the loaded value, so a later status change can be compared with it.
    EXPECT_EQ(rack.Pos(3)->Init_Status(), QStringLiteral("READY"));
}

// Receipts in the future, unreadable ones and null ones are expected to leave the date at the
// moment of the load. A real earlier receipt, given here as a QDateTime rather than text, wins
// over those.
TEST_F(RackTest, RackDateIsTheEarliestReceiptButNeverLaterThanTheLoad)
{
    const QDateTime before = QDateTime::currentDateTime();
    RackRow future;
    future.position = 1;
    future.received = QStringLiteral("2999-01-01 00:00:00");
    RackRow unreadable;
    unreadable.position = 2;
    unreadable.received = QStringLiteral("yesterday");
    RackRow none;
    none.position = 3;
    none.received = QVariant();
    load({future, unreadable, none});
    EXPECT_GE(rack.Rack_Date(), before);
    EXPECT_LE(rack.Rack_Date(), QDateTime::currentDateTime());

    RackRow early;
    early.position = 4;
    early.received = QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9));
    load({future, early, none});
    EXPECT_EQ(rack.Rack_Date(), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
}

TEST_F(RackTest, FailedOrEmptyAnswerGivesTwentyEmptySlots)
{
    rack.setRack_Status(QStringLiteral("old"));
    rack.setCurr_Station(QStringLiteral("old"));
    rack.setRack_Desc(QStringLiteral("R1"));
    // An error answer, a result without rows and an answer without any result must all end the
    // same way.
    const FakeAnswer answers[] = {
        FakeAnswer::failure({{208, QStringLiteral("Invalid object name"), QString()}}),
        FakeAnswer::rowsOf({"RACK_ID"}, {}),
        FakeAnswer(), // completed without a result
    };
    for (const FakeAnswer &answer : answers) {
        const QDateTime before = QDateTime::currentDateTime();
        fake.answers.push_back(answer);
        rack.Rack_Load(QStringLiteral("R1"), QStringLiteral("SCREEN"));
        ASSERT_EQ(rack.PosCount(), 20);
        for (int k = 1; k <= 20; ++k)
            expectEmptySlot(*rack.Pos(k), k);
        EXPECT_EQ(rack.Rack_id(), QString());
        EXPECT_EQ(rack.Rack_Status(), QString());
        EXPECT_EQ(rack.Curr_Station(), QString());
        // Curr_User becomes a variant holding an empty string, not a null variant; the date is the
        // time of the load.
        EXPECT_EQ(rack.Curr_User(), QVariant(QString()));
        EXPECT_GE(rack.Rack_Date(), before);
        EXPECT_LE(rack.Rack_Date(), QDateTime::currentDateTime());
        EXPECT_EQ(rack.Rack_Desc(), QStringLiteral("R1")); // the load leaves it alone
    }
}

TEST_F(RackTest, ALoadCancelledWhileItWaitsLeavesTheRackAsItWas)
{
    RackRow row;
    row.position = 2;
    load({row});
    const QStringList before = labIds();
    const QString rackId = rack.Rack_id();

    // The probe cancels the wait notice as soon as it appears, and the stall keeps the query
    // waiting so the notice does appear.
    sd::test::NoticeProbe notice;
    notice.cancelWhenShown = true;
    station.db.setWaitNotice(&notice);
    fake.stall = true;
    const Outcome outcome = rack.Rack_Load(QStringLiteral("R2"), QStringLiteral("SCREEN"));
    // Detached before the local probe goes out of scope, so the database keeps no pointer to it.
    station.db.setWaitNotice(nullptr);
    // A cancelled load fails but keeps the previous slots and rack id, and adds no message.
    EXPECT_TRUE(outcome.failed());
    EXPECT_TRUE(fake.cancelled);
    EXPECT_EQ(labIds(), before);
    EXPECT_EQ(rack.Rack_id(), rackId);
    EXPECT_EQ(messages, QStringList()) << "the technician cancelled: nothing more to say";
}

TEST_F(RackTest, AnErrorAfterSomeRowsIsAFailedLoadWithOneMessage)
{
    RackRow first;
    first.position = 1;
    FakeAnswer answer = rackAnswer({first});
    // Rows arrive first and the server error comes after them. The load must still fail, with the
    // generic failure message only, not the server's text.
    answer.failsAfterRows = true;
    answer.lateMessages = {{8134, QStringLiteral("Divide by zero error encountered."), QStringLiteral("22012")}};
    fake.answers.push_back(answer);

    const Outcome outcome = rack.Rack_Load(QStringLiteral("R1"), QStringLiteral("SCREEN"));
    EXPECT_TRUE(outcome.failed());
    EXPECT_EQ(messages, QStringList{Database::failureMessage(QStringLiteral("the loading of the rack"))});
}

TEST_F(RackTest, FaultyRowsGiveAnEmptySlotAtTheirPlaceAndTheLoadGoesOn)
{
    RackRow badRun;
    badRun.position = 3;
    // Each of these rows breaks one conversion: a run number beyond qint16, a non-numeric
    // position, a position beyond 16 bits, and non-numeric doPicture. None of them takes a slot or
    // pushes the good row off its slot 9.
    badRun.runNo = 40000; // outside 16 bits: never wrapped
    RackRow badPosition;
    badPosition.position = QStringLiteral("third");
    RackRow hugePosition;
    hugePosition.position = 70000;
    RackRow badPicture;
    badPicture.position = 8;
    badPicture.doPicture = QStringLiteral("yes");
    RackRow good;
    good.position = 9;
    good.labId = QStringLiteral("900");
    load({badRun, badPosition, hugePosition, badPicture, good});

    ASSERT_EQ(rack.PosCount(), 20);
    for (int k = 1; k <= 20; ++k) {
        EXPECT_EQ(rack.Pos(k)->Pos(), k - 1);
        if (k != 9)
            expectEmptySlot(*rack.Pos(k), k);
    }
    EXPECT_EQ(rack.Pos(9)->Lab_Id(), QStringLiteral("900"));
}

// Nulls read as empty values: empty rack texts, Curr_User as an empty-string variant, slot status
// empty and inactive, run number 0. The lab id is empty, not the "0" of a slot without a row.
TEST_F(RackTest, NullsInRowsReadAsEmptyValues)
{
    RackRow row;
    row.position = 1;
    row.rackId = QVariant();
    row.rackStatus = QVariant();
    row.currUser = QVariant();
    row.currStation = QVariant();
    row.status = QVariant();
    row.runNo = QVariant();
    row.labId = QVariant();
    row.workOrder = QVariant();
    row.priority = QVariant();
    row.doPicture = QVariant();
    RackRow nullPosition; // takes the next slot
    nullPosition.position = QVariant();
    nullPosition.labId = QStringLiteral("5");
    load({row, nullPosition});

    EXPECT_EQ(rack.Rack_id(), QString());
    EXPECT_EQ(rack.Rack_Status(), QString());
    EXPECT_EQ(rack.Curr_User(), QVariant(QString()));
    const RackPositions &slot = *rack.Pos(1);
    EXPECT_EQ(slot.Status(), QString());
    EXPECT_FALSE(slot.Active());
    EXPECT_EQ(slot.Run_no(), 0);
    EXPECT_EQ(slot.Lab_Id(), QString());
    EXPECT_FALSE(slot.doPicture());
    ASSERT_NE(slot.Rec(), nullptr);
    // The record is not empty even though every field is null, because it was made from a row.
    EXPECT_FALSE(slot.Rec()->isEmpty()); // it came from a row
    EXPECT_EQ(rack.Pos(2)->Lab_Id(), QStringLiteral("5"));
}

// The station name is matched exactly, case and spaces included. An unknown name gives no record
// in any slot, even the filled one. Otherwise slots without a row get an empty record of the same
// kind.
TEST_F(RackTest, StationNameChoosesTheTestRecord)
{
    enum Kind { None, ScreenKind, WeightsKind, PrtCountKind };
    const struct
    {
        const char *station;
        Kind kind;
    } cases[] = {
        {"SCREENING", ScreenKind}, {"SCREEN", ScreenKind},   {"SPAT", ScreenKind},
        {"VISUAL", ScreenKind},    {"SCALE", WeightsKind},   {"WEIGH", WeightsKind},
        {"PC", PrtCountKind},      {"PARTICLE COUNT", PrtCountKind},
        {"spat", None},            {"Visual", None},         {" SPAT", None},
        {"", None},                {"KF", None},
    };
    for (const auto &c : cases) {
        station.employee.setStation(QString::fromLatin1(c.station));
        RackRow row;
        row.position = 2;
        load({row});
        ASSERT_EQ(rack.PosCount(), 20);
        for (int k : {1, 2, 20}) {
            TestRecord *rec = rack.Pos(k)->Rec();
            switch (c.kind) {
            case None: EXPECT_EQ(rec, nullptr) << c.station; break;
            case ScreenKind: EXPECT_NE(dynamic_cast<Screen *>(rec), nullptr) << c.station; break;
            case WeightsKind: EXPECT_NE(dynamic_cast<Weights *>(rec), nullptr) << c.station; break;
            case PrtCountKind: EXPECT_NE(dynamic_cast<PrtCount *>(rec), nullptr) << c.station; break;
            }
            if (rec) {
                EXPECT_EQ(rec->isEmpty(), k != 2) << c.station;
            }
        }
        // Weights and PrtCount records take the lab id, but rating queries for a field they do not
        // hold give empty text and 0.
        if (c.kind == WeightsKind || c.kind == PrtCountKind) {
            TestRecord *rec = rack.Pos(2)->Rec();
            EXPECT_EQ(rec->Lab_Id(), QStringLiteral("812"));
            EXPECT_EQ(rec->Get_Rating_String(QStringLiteral("ODOR")), QString());
            EXPECT_EQ(rec->Rating_Strings(QStringLiteral("ODOR")), QString());
            EXPECT_EQ(rec->Field_Value_Get(QStringLiteral("ODOR")), 0);
        }
    }
}

// Initialize_pos drops every slot and clears the rack id and the description.
TEST_F(RackTest, InitializePosReleasesTheSlots)
{
    RackRow row;
    row.position = 1;
    load({row});
    rack.setRack_Desc(QStringLiteral("R1"));
    rack.Initialize_pos();
    EXPECT_EQ(rack.PosCount(), 0);
    EXPECT_EQ(rack.Rack_id(), QString());
    EXPECT_EQ(rack.Rack_Desc(), QString());
}

// ---- acquisition --------------------------------------------------------------

TEST_F(RackTest, AcquisitionAnswers)
{
    // An error of 0, as a number or as text, accepts: the holder becomes this employee as qint16
    // 2001 with the trimmed station, whatever user and station the answer names. A non-zero or
    // null error refuses and takes the holder from the answer, station trimmed and a null user as
    // an empty string. In both cases the status becomes the message, or empty.
    const struct
    {
        const char *name;
        FakeAnswer answer;
        bool result;
        QVariant user;
        QString station;
        QString status;
    } cases[] = {
        {"accepted, no message", acquisitionAnswer(0, 99, QStringLiteral("X"), QVariant()), true, qint16(2001),
         QStringLiteral("SPAT"), QString()},
        {"accepted with message", acquisitionAnswer(QStringLiteral("0"), QVariant(), QVariant(),
                                                    QStringLiteral("Rack taken")),
         true, qint16(2001), QStringLiteral("SPAT"), QStringLiteral("Rack taken")},
        {"refused", acquisitionAnswer(1, 1234, QStringLiteral("  VISUAL 2 "), QStringLiteral("Held by J. Doe")),
         false, 1234, QStringLiteral("VISUAL 2"), QStringLiteral("Held by J. Doe")},
        {"refused without holder", acquisitionAnswer(QVariant(), QVariant(), QVariant(), QVariant()), false,
         QString(), QString(), QString()},
    };
    for (const auto &c : cases) {
        rack.setRack_id(QStringLiteral("7"));
        rack.setCurr_User(5);
        rack.setCurr_Station(QStringLiteral("old"));
        rack.setRack_Status(QStringLiteral("old"));
        station.employee.setStation(QStringLiteral(" SPAT "));
        fake.answers.push_back(c.answer);
        // The fields are reset before each case, so each result comes from that case's answer
        // alone.
        EXPECT_EQ(rack.Rack_Status_Update(QStringLiteral("PUT")).isYes(), c.result) << c.name;
        EXPECT_EQ(rack.Curr_User(), c.user) << c.name;
        EXPECT_EQ(rack.Curr_Station(), c.station) << c.name;
        EXPECT_EQ(rack.Rack_Status(), c.status) << c.name;
    }
    // One statement is sent per case.
    EXPECT_EQ(fake.sent.size(), 4);
}

TEST_F(RackTest, AcquisitionWithoutAnAnswerOrAValidActionChangesNothing)
{
    rack.setRack_id(QStringLiteral("7"));
    rack.setCurr_User(5);
    rack.setCurr_Station(QStringLiteral("old"));
    rack.setRack_Status(QStringLiteral("old"));
    // A result without rows and a failure each leave the rack exactly as set.
    fake.answers.push_back(FakeAnswer::rowsOf({"ERROR"}, {}));
    fake.answers.push_back(FakeAnswer::failure());
    EXPECT_FALSE(rack.Rack_Status_Update(QStringLiteral("GET")));
    EXPECT_FALSE(rack.Rack_Status_Update(QStringLiteral("GET")));
    EXPECT_EQ(fake.sent.size(), 2);
    // An invalid action sends nothing, so fake.sent stays at two.
    EXPECT_FALSE(rack.Rack_Status_Update(QStringLiteral("get")));
    EXPECT_EQ(fake.sent.size(), 2);
    EXPECT_EQ(rack.Curr_User(), QVariant(5));
    EXPECT_EQ(rack.Curr_Station(), QStringLiteral("old"));
    EXPECT_EQ(rack.Rack_Status(), QStringLiteral("old"));
}

// ---- queue queries ------------------------------------------------------------

TEST_F(RackTest, SampleFoundAnswersTheRackOrKeepsTheCurrentDescription)
{
    // Sample_Found returns the first row's RACK_DESC trimmed and ignores later rows. With no rows,
    // or on failure, it returns the rack's current description.
    rack.setRack_Desc(QStringLiteral("R1"));
    fake.answers.push_back(FakeAnswer::rowsOf({"RACK_DESC"}, {{QStringLiteral(" R4 ")}, {QStringLiteral("R5")}}));
    EXPECT_EQ(rack.Sample_Found(QStringLiteral("812"), QStringLiteral("SCREEN")), QStringLiteral("R4"));
    fake.answers.push_back(FakeAnswer::rowsOf({"RACK_DESC"}, {}));
    EXPECT_EQ(rack.Sample_Found(QStringLiteral("999"), QStringLiteral("SCREEN")), QStringLiteral("R1"));
    fake.answers.push_back(FakeAnswer::failure());
    EXPECT_EQ(rack.Sample_Found(QStringLiteral("999"), QStringLiteral("SCREEN")), QStringLiteral("R1"));
}

// Each queue query returns its rows positioned on the first one. Rack_Outstanding_Tests still
// sends its statement with no answer queued. fake.sent must hold exactly the texts the statement
// builders produce, in call order.
TEST_F(RackTest, QueueQueriesSendTheirStatementAndHandBackTheRows)
{
    fake.answers.push_back(FakeAnswer::rowsOf({"PRIORITY"}, {{QStringLiteral("RUSH")}}));
    RecordSet priorities = rack.Get_Rack_Priority(QStringLiteral("ZLVMIS"), QStringLiteral("SCREEN"));
    ASSERT_FALSE(priorities.eof());
    EXPECT_EQ(priorities.value(QStringLiteral("PRIORITY")).toString(), QStringLiteral("RUSH"));
    fake.answers.push_back(FakeAnswer::rowsOf({"RACK_DESC"}, {{QStringLiteral("R1")}}));
    RecordSet racks = rack.Get_Samples(QStringLiteral("SCREEN"), QString());
    EXPECT_EQ(racks.value(QStringLiteral("RACK_DESC")).toString(), QStringLiteral("R1"));
    RecordSet counts = rack.Rack_Outstanding_Tests(true);
    EXPECT_EQ(fake.sent, (QStringList{rack.rackPriorityStatement(QStringLiteral("ZLVMIS"), QStringLiteral("SCREEN")),
                                      rack.samplesStatement(QStringLiteral("SCREEN"), QString()),
                                      rack.outstandingTestsStatement(true)}));
}
