/*
 * Drives Batch against a scripted database from FakeStationTest: each test queues answers in
 * fake.answers, calls Batch methods, then compares the statement texts recorded in fake.sent and
 * the message boxes recorded in messages. Together the tests fix how texts are trimmed and quoted,
 * when a batch id goes into a statement bare and when it is refused, and how Save_Batch packs
 * positions into four comma-framed lists. They also fix which saves are refused before anything is
 * sent, and how procedure answers and the rack-full flag come back. A call with no queued answer
 * gets no row and so reports failure, which several tests rely on.
 */
#include "batch/Batch.h"
#include "batch/Instrument.h"

#include "station/StationContext.h"
#include "support/FakeStation.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ostream>


using namespace sd;
using sd::test::FakeAnswer;
using sd::test::FakeDatabase;

namespace {

// Puts the station under a regional number format for one test.
class LocaleScope
{
public:
    // m_previous is initialised before this body runs, so it captures the default locale still in
    // force; the destructor puts that one back.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// A batch on a scripted database: every statement is recorded in `fake.sent`
// and every message box in `messages`.
class BatchTest : public sd::test::FakeStationTest
{
protected:
    BatchTest()
    {
        // Get_Batch_Samples stamps this employee number on the loaded rows that carry a weight, as
        // the refill test checks.
        station.employee.setEmp_Num(42);
    }

    static FakeAnswer answer(QStringList columns, QVariantList row) { return FakeAnswer::rowsOf(columns, {row}); }
    // Procedures answer with one ERROR/MESSAGE row; a non-zero ERROR is a failure whose trimmed
    // MESSAGE is shown in a message box.
    static FakeAnswer status(int error, const QString &message)
    {
        return answer({QStringLiteral("ERROR"), QStringLiteral("MESSAGE")}, {error, message});
    }

    // Adds to batch 7 at the next position, so successive calls fill positions 1, 2, 3.
    void addSample(const QVariant &id, const QVariant &type, const QVariant &weight, const QVariant &empNum)
    {
        batch.Add_New_Batch_Sample(7, batch.sample().size() + 1, id, type, weight, empNum);
    }

    Batch batch{station};
};

// Fixed head of the query get_active_batch sends; the quoted test group and the lab code follow
// it.
const QString ActiveBatchHead = QStringLiteral(
    "select  ibl.* from    labrack.dbo.instrument_batch_log ibl (nolock) Where   ibl.Date_Completed is null "
    "and     ibl.[fileName] is null and     test_group = ");

} // namespace

TEST_F(BatchTest, QueriesAreSentWithTrimmedQuotedTexts)
{
    // Outer spaces are dropped before quoting and an apostrophe is doubled: " TAN Auto " becomes
    // 'TAN Auto', and O'Neil becomes 'O''Neil'.
    batch.get_active_batch(QStringLiteral(" TAN Auto "));
    batch.get_active_batch(QStringLiteral("O'Neil"));
    batch.Get_Available_Racks(QStringLiteral(" KF-01 "), QStringLiteral("KF "));
    EXPECT_EQ(fake.sent, (QStringList{
                            ActiveBatchHead + QStringLiteral("'TAN Auto' and     lab_code = 'ZLVMIS' "),
                            ActiveBatchHead + QStringLiteral("'O''Neil' and     lab_code = 'ZLVMIS' "),
                            QStringLiteral("exec labrack.dbo.get_BatchRacks_Available @instrument_id = 'KF-01', "
                                           "@test_group = 'KF'"),
                        }));
}

TEST_F(BatchTest, BatchSamplesStatementTakesANumericBatchIdOrNull)
{
    struct Case
    {
        QVariant batchId;
        QString sent;
    };
    // Anything that is not a whole number after trimming goes as null instead of being put in the
    // statement; " 12 " and the integer 12 both go as 12.
    const Case cases[] = {
        {QVariant(), QStringLiteral("null")},
        {QStringLiteral(""), QStringLiteral("null")},
        {QStringLiteral("   "), QStringLiteral("null")},
        {QStringLiteral("abc"), QStringLiteral("null")},
        {QStringLiteral("1; drop table x"), QStringLiteral("null")},
        {QStringLiteral(" 12 "), QStringLiteral("12")},
        {12, QStringLiteral("12")},
    };
    for (const Case &c : cases) {
        fake.sent.clear();
        // Instrument and lab code are trimmed too, and the parameters go in the order lab code,
        // instrument, test group.
        batch.Get_Batch_Samples(c.batchId, QStringLiteral(" KF-01"), QStringLiteral("ZLVMIS "), QStringLiteral("KF"));
        EXPECT_EQ(fake.sent, QStringList(QStringLiteral("exec labrack.dbo.get_batch_samples @batch_id = ") + c.sent
                                        + QStringLiteral(", @lab_code = 'ZLVMIS', @instrument_id = 'KF-01', "
                                                         "@test_group = 'KF'")))
            << qPrintable(c.batchId.toString());
    }
}

// Each refused id must make all four calls fail without sending a statement: grouping marks, an
// exponent, decimals, a trailing newline, the real number 12.5 and 99999999999 are all refused,
// and under German rules so are 1.234 and 12,5.
TEST_F(BatchTest, ANumberGoesBareOnlyAsAPlainInteger)
{
    const struct
    {
        QLocale locale;
        QVariant batchId;
    } refused[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("1,234")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("1e3")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("12.5")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("12\n")},
        {QLocale(QLocale::English, QLocale::UnitedStates), 12.5},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("99999999999")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("1.234")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("12,5")},
    };
    // With one sample in the list, Save_Batch cannot fail merely because the batch is empty (see
    // the refusal cases).
    addSample(QStringLiteral("A"), QStringLiteral("OIL"), QVariant(), QVariant());
    for (const auto &r : refused) {
        // The scope restores the previous default locale at the end of each round.
        LocaleScope scope(r.locale);
        const QString label = r.locale.name() + u' ' + r.batchId.toString();
        EXPECT_FALSE(batch.Set_Batch_Closed(r.batchId, QStringLiteral("run.csv"))) << qPrintable(label);
        EXPECT_FALSE(batch.Save_Batch(r.batchId, QVariant(), QStringLiteral("KF-01"), QStringLiteral("KF")))
            << qPrintable(label);
        EXPECT_FALSE(batch.Del_Sample_Position(7, r.batchId)) << qPrintable(label);
        EXPECT_FALSE(batch.Get_Batch_Samples(r.batchId, QStringLiteral("KF-01"), QStringLiteral("ZLVMIS"),
                                             QStringLiteral("KF"))
                         .isOpen())
            << qPrintable(label);
    }
    EXPECT_EQ(fake.sent, QStringList());

    LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
    // A plain signed integer passes under any locale and goes bare as -12; the call still returns
    // false because no answer is queued.
    EXPECT_FALSE(batch.Set_Batch_Closed(QStringLiteral(" -12 "), QStringLiteral("run.csv")));
    EXPECT_EQ(fake.sent, QStringList(QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = -12, "
                                                    "@file_name = 'run.csv'")));
}

TEST_F(BatchTest, BatchSamplesRefillTheListAndComeBackFromTheFirstRow)
{
    addSample(QStringLiteral("OLD"), QStringLiteral("X"), QVariant(), QVariant());
    const QStringList columns = {QStringLiteral("ERROR"), QStringLiteral("BATCH_ID"), QStringLiteral("POSITION"),
                                 QStringLiteral("SAMPLE_ID"), QStringLiteral("SAMPLE_TYPE"), QStringLiteral("WEIGHT")};
    // The row with ERROR 1 is dropped from the list but still returned in the record set; text
    // values come back trimmed.
    fake.answers.push_back(FakeAnswer::rowsOf(
        columns, {
                     {0, 9, 1, QStringLiteral(" 5001 "), QStringLiteral("OIL "), QStringLiteral(" 1.25 ")},
                     {1, 9, 2, QStringLiteral("5002"), QStringLiteral("OIL"), QStringLiteral("2")},
                     {0, 9, 3, QVariant(), QStringLiteral("OIL"), QVariant()},
                 }));

    RecordSet rs = batch.Get_Batch_Samples(9, QStringLiteral("KF-01"), QStringLiteral("ZLVMIS"), QStringLiteral("KF"));

    ASSERT_EQ(batch.sample().size(), 2);
    const Samples &weighed = batch.sample()[0];
    EXPECT_EQ(weighed.Batch_Id(), QVariant(9));
    EXPECT_EQ(weighed.Position(), 1);
    EXPECT_EQ(weighed.Sample_ID(), QVariant(QStringLiteral("5001")));
    EXPECT_EQ(weighed.Sample_Type(), QStringLiteral("OIL"));
    EXPECT_EQ(weighed.Weight(), QVariant(QStringLiteral("1.25")));
    EXPECT_EQ(weighed.Emp_Num().toInt(), 42);
    const Samples &unweighed = batch.sample()[1];
    EXPECT_EQ(unweighed.Position(), 3);
    EXPECT_FALSE(unweighed.Sample_ID().isValid());
    EXPECT_FALSE(unweighed.Weight().isValid());
    EXPECT_FALSE(unweighed.Emp_Num().isValid()) << "an unweighed sample carries no employee";

    // The returned set starts on its first row and still holds all three rows, the failing one
    // included.
    QStringList positions;
    for (; !rs.eof(); rs.moveNext())
        positions.append(rs.value(QStringLiteral("position")).toString());
    EXPECT_EQ(positions, (QStringList{"1", "2", "3"}));
}

// With no answer queued the call gets no row, returns an empty set and leaves the earlier sample
// in place.
TEST_F(BatchTest, BatchSamplesWithoutRowsKeepTheList)
{
    addSample(QStringLiteral("OLD"), QStringLiteral("X"), QVariant(), QVariant());
    RecordSet rs = batch.Get_Batch_Samples(9, QStringLiteral("KF-01"), QStringLiteral("ZLVMIS"), QStringLiteral("KF"));
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(batch.sample().size(), 1);
}

TEST_F(BatchTest, AnUnusablePositionLeavesZeroAndTheOtherValuesAreStillSet)
{
    batch.Add_New_Batch_Sample(7, QStringLiteral("first"), QStringLiteral(" A1 "), QVariant(), 1.5, 3);
    batch.Add_New_Batch_Sample(7, 70000, QStringLiteral("A2"), QStringLiteral("OIL"), QVariant(), 3);
    ASSERT_EQ(batch.sample().size(), 2);
    EXPECT_EQ(batch.sample()[0].Position(), 0);
    EXPECT_EQ(batch.sample()[0].Sample_ID(), QVariant(QStringLiteral("A1")));
    EXPECT_EQ(batch.sample()[0].Sample_Type(), QString());
    EXPECT_EQ(batch.sample()[0].Weight(), QVariant(QStringLiteral("1.5")));
    EXPECT_EQ(batch.sample()[0].Emp_Num(), QVariant(3));
    EXPECT_EQ(batch.sample()[1].Position(), 0);
    EXPECT_EQ(batch.sample()[1].Sample_Type(), QStringLiteral("OIL"));
}

// The result comes from the ERROR column: 0 is success, 1 fails and shows its trimmed message, and
// a missing row fails without a message.
TEST_F(BatchTest, DeletingAPositionReadsTheErrorColumn)
{
    fake.answers.push_back(status(0, QString()));
    EXPECT_TRUE(batch.Del_Sample_Position(7, 3));
    fake.answers.push_back(status(1, QStringLiteral("  Position 4 is not in the batch  ")));
    EXPECT_FALSE(batch.Del_Sample_Position(QStringLiteral("7"), QStringLiteral("4")));
    EXPECT_FALSE(batch.Del_Sample_Position(7, 5)); // no row: failed without a message
    // A missing batch id with a non-numeric position is refused before anything is sent, so only
    // four statements appear below.
    EXPECT_FALSE(batch.Del_Sample_Position(QVariant(), QStringLiteral("4' or 1=1"))); // not sent
    // Texts that pass the numeric check go into the statement untrimmed, giving "@batch_id =  7 ,
    // @position = 6 ".
    EXPECT_FALSE(batch.Del_Sample_Position(QStringLiteral(" 7 "), QStringLiteral("6 "))); // as given

    EXPECT_EQ(messages, QStringList(QStringLiteral("Position 4 is not in the batch")));
    EXPECT_EQ(fake.sent, (QStringList{
                            QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = 7, @position = 3"),
                            QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = 7, @position = 4"),
                            QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = 7, @position = 5"),
                            QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id =  7 , @position = 6 "),
                        }));
}

// Each list starts with a comma, holds one entry per position and ends with two more commas: A, B
// and C become ",A,B,C,,". An employee goes only beside a weight, so B's 42 is left out; the null
// id is sent as null and the name is trimmed.
TEST_F(BatchTest, SaveSendsTheFourWrappedListsAndTakesTheBatchBack)
{
    addSample(QStringLiteral("A"), QStringLiteral("OIL"), QStringLiteral("1.25"), 42);
    addSample(QStringLiteral("B"), QStringLiteral("OIL"), QVariant(), 42);
    addSample(QStringLiteral("C"), QStringLiteral("FUEL"), 1.5, QVariant());
    // Clears the employee addSample set, so C has a weight but no employee.
    batch.sample()[2].setEmp_Num(QVariant()); // weighed with no employee
    fake.answers.push_back(answer({QStringLiteral("ERROR"), QStringLiteral("BATCH_ID"), QStringLiteral("BATCH_NAME")},
                                 {0, 31, QStringLiteral("KF-20240101-1")}));

    EXPECT_TRUE(batch.Save_Batch(QVariant(), QStringLiteral(" Morning run "), QStringLiteral(" KF-01 "),
                                 QStringLiteral("KF")));

    EXPECT_EQ(fake.sent, QStringList(QStringLiteral(
                            "exec labrack.dbo.set_batch_samples    @batch_id = null, @batch_name = 'Morning run', "
                            "@sample_id = ',A,B,C,,', @sample_type = ',OIL,OIL,FUEL,,', @weight = ',1.25,,1.5,,', "
                            "@emp_num = ',42,,,,', @instrument_id = 'KF-01', @test_group = 'KF', "
                            "@lab_code = 'ZLVMIS'")));
    // On success the id and name come from the answer row, and C's missing employee becomes an
    // empty text.
    EXPECT_EQ(batch.Batch_Id(), QVariant(31));
    EXPECT_EQ(batch.Batch_(), QStringLiteral("KF-20240101-1"));
    EXPECT_EQ(batch.sample()[2].Emp_Num(), QVariant(QStringLiteral("")));
    EXPECT_TRUE(messages.isEmpty());
}

// The log numbers the entries in their order: numbers no position holds
// go as empty entries, so every position keeps its number.
TEST_F(BatchTest, SaveKeepsEachPositionsNumberThroughTheGapsBeforeIt)
{
    // Positions 1, 3 and 6 give six entries, with entries 2, 4 and 5 empty; framed by the leading
    // comma and the closing two, the ids read ",,,A,,,B,," and the types ",BLANK,,OIL,,,OIL,,".
    batch.Add_New_Batch_Sample(7, 1, QVariant(), QStringLiteral("BLANK"), QVariant(), QVariant());
    batch.Add_New_Batch_Sample(7, 3, QStringLiteral("A"), QStringLiteral("OIL"), QVariant(), QVariant());
    batch.Add_New_Batch_Sample(7, 6, QStringLiteral("B"), QStringLiteral("OIL"), 1.5, 42);
    fake.answers.push_back(answer({QStringLiteral("ERROR"), QStringLiteral("BATCH_ID"), QStringLiteral("BATCH_NAME")},
                                 {0, 7, QStringLiteral("KF01-0007")}));
    EXPECT_TRUE(batch.Save_Batch(7, QVariant(), QStringLiteral("KF01"), QStringLiteral("KF")));
    EXPECT_EQ(fake.sent, QStringList(QStringLiteral(
                            "exec labrack.dbo.set_batch_samples    @batch_id = 7, @batch_name = null, "
                            "@sample_id = ',,,A,,,B,,', @sample_type = ',BLANK,,OIL,,,OIL,,', "
                            "@weight = ',,,,,,1.5,,', @emp_num = ',,,,,,42,,', @instrument_id = 'KF01', "
                            "@test_group = 'KF', @lab_code = 'ZLVMIS'")));
    EXPECT_EQ(batch.sample().size(), 3) << "the gaps are sent, not added";
}

TEST_F(BatchTest, SaveOfANamedBatchUnderTanAuto)
{
    addSample(QStringLiteral("A"), QStringLiteral("OIL"), QVariant(), QVariant());
    // "TAN Auto" is an accepted test group; the id " 31 " is trimmed to 31 and a blank name goes
    // as null. The call returns false only because no answer is queued, after the statement was
    // sent.
    EXPECT_FALSE(batch.Save_Batch(QStringLiteral(" 31 "), QStringLiteral("   "), QStringLiteral("TAN-2"),
                                  QStringLiteral("TAN Auto")));
    EXPECT_EQ(fake.sent, QStringList(QStringLiteral(
                            "exec labrack.dbo.set_batch_samples    @batch_id = 31, @batch_name = null, "
                            "@sample_id = ',A,,', @sample_type = ',OIL,,', @weight = ',,,', @emp_num = ',,,', "
                            "@instrument_id = 'TAN-2', @test_group = 'TAN Auto', @lab_code = 'ZLVMIS'")));
}

// The test group must match exactly, so case and outer spaces matter here, although
// Get_Available_Racks trims its test group; a missing instrument or an empty sample list is
// refused too.
TEST_F(BatchTest, SaveIsRefusedWithoutSendingAnything)
{
    struct Case
    {
        QVariant instrument;
        QString testGroup;
        bool withSamples;
    };
    const Case cases[] = {
        {QStringLiteral("TAN-2"), QStringLiteral("TAN AUTO"), true},
        {QStringLiteral("KF-01"), QStringLiteral("kf"), true},
        {QStringLiteral("KF-01"), QStringLiteral(" KF"), true},
        {QStringLiteral("KF-01"), QStringLiteral(""), true},
        {QStringLiteral("KF-01"), QStringLiteral("TBN"), true},
        {QVariant(), QStringLiteral("KF"), true},
        {QStringLiteral("KF-01"), QStringLiteral("KF"), false},
    };
    for (const Case &c : cases) {
        Batch fresh(station);
        if (c.withSamples)
            fresh.Add_New_Batch_Sample(7, 1, QVariant(), QStringLiteral("OIL"), QVariant(), QVariant());
        // Set beforehand to show that even a refused save clears the rack-full flag.
        fresh.setis_RackFull(true);
        EXPECT_FALSE(fresh.Save_Batch(7, QStringLiteral("run"), c.instrument, c.testGroup))
            << qPrintable(c.testGroup);
        EXPECT_FALSE(fresh.is_RackFull());
    }
    EXPECT_TRUE(fake.sent.isEmpty());
}

// A comma or an apostrophe in any entry would break the comma lists or the quoted text, so the
// save stops with one message naming the position and the value, and sends nothing.
TEST_F(BatchTest, AnEntryThatWouldSplitOrEndItsListIsRefused)
{
    const struct
    {
        QVariant id, type, weight, empNum;
        const char *shown;
    } cases[] = {
        {QStringLiteral("00000504,00000505"), QStringLiteral("OIL"), QVariant(), QVariant(), "00000504,00000505"},
        {QStringLiteral("0000'0504"), QStringLiteral("OIL"), QVariant(), QVariant(), "0000'0504"},
        {QStringLiteral("00000504"), QStringLiteral("OIL,FUEL"), QVariant(), QVariant(), "OIL,FUEL"},
        {QStringLiteral("00000504"), QStringLiteral("OIL"), QStringLiteral("1,5"), 42, "1,5"},
        {QStringLiteral("00000504"), QStringLiteral("OIL"), 1.5, QStringLiteral("4'2"), "4'2"},
    };
    for (const auto &c : cases) {
        messages.clear();
        Batch fresh(station);
        fresh.Add_New_Batch_Sample(7, 1, QStringLiteral("00000503"), QStringLiteral("OIL"), QVariant(), QVariant());
        fresh.Add_New_Batch_Sample(7, 2, c.id, c.type, c.weight, c.empNum);
        EXPECT_FALSE(fresh.Save_Batch(7, QVariant(), QStringLiteral("KF-01"), QStringLiteral("KF"))) << c.shown;
        ASSERT_EQ(messages.size(), 1) << c.shown;
        EXPECT_TRUE(messages[0].contains(QStringLiteral("position 2"))) << qPrintable(messages[0]);
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.shown))) << qPrintable(messages[0]);
    }
    EXPECT_EQ(fake.sent, QStringList());
}

// The flag is set from the list even when the save fails for want of an answer: it is true only
// when exactly one position has a null or blank sample id, while none or two such positions give
// false.
TEST_F(BatchTest, RackIsFullExactlyWhenOnePositionHasNoSampleId)
{
    struct Case
    {
        QVariantList ids;
        bool full;
    };
    const Case cases[] = {
        {{QStringLiteral("A"), QStringLiteral("B")}, false},
        {{QStringLiteral("A"), QVariant()}, true},
        {{QStringLiteral("A"), QStringLiteral("  ")}, true},
        {{QVariant(), QStringLiteral(""), QStringLiteral("C")}, false},
    };
    for (const Case &c : cases) {
        Batch fresh(station);
        // All samples go to position 1; only the sample ids matter here.
        for (const QVariant &id : c.ids)
            fresh.Add_New_Batch_Sample(7, 1, id, QStringLiteral("OIL"), QVariant(), QVariant());
        fresh.Save_Batch(7, QVariant(), QStringLiteral("KF-01"), QStringLiteral("KF"));
        EXPECT_EQ(fresh.is_RackFull(), c.full) << c.ids.size();
    }
}

TEST_F(BatchTest, ProcedureFailuresShowTheirMessage)
{
    addSample(QStringLiteral("A"), QStringLiteral("OIL"), QVariant(), QVariant());
    // A failed save shows its message after the "Error occured during save:" heading and two line
    // breaks, and leaves Batch_Id unset.
    fake.answers.push_back(status(3, QStringLiteral(" Instrument KF-01 is busy ")));
    EXPECT_FALSE(batch.Save_Batch(7, QVariant(), QStringLiteral("KF-01"), QStringLiteral("KF")));
    EXPECT_FALSE(batch.Batch_Id().isValid());

    // Closing shows the trimmed server message without a heading; on success the file name is
    // trimmed as well.
    fake.answers.push_back(status(2, QStringLiteral("Batch 7 is already closed  ")));
    EXPECT_FALSE(batch.Set_Batch_Closed(7, QStringLiteral("run.csv")));
    fake.answers.push_back(status(0, QString()));
    EXPECT_TRUE(batch.Set_Batch_Closed(QStringLiteral(" 7 "), QStringLiteral(" run.csv ")));

    EXPECT_EQ(messages, (QStringList{QStringLiteral("Error occured during save:\r\n\r\nInstrument KF-01 is busy"),
                                     QStringLiteral("Batch 7 is already closed")}));
    EXPECT_EQ(fake.sent.last(),
              QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = 7, @file_name = 'run.csv'"));
}

// Refused before sending: a missing or blank file name, or a batch id that is not a number. The
// apostrophe in the file name is doubled.
TEST_F(BatchTest, ClosingNeedsANumericBatchIdAndAFileName)
{
    EXPECT_FALSE(batch.Set_Batch_Closed(7, QVariant()));
    EXPECT_FALSE(batch.Set_Batch_Closed(7, QStringLiteral("   ")));
    EXPECT_FALSE(batch.Set_Batch_Closed(QStringLiteral("seven"), QStringLiteral("run.csv")));
    EXPECT_FALSE(batch.Set_Batch_Closed(QVariant(), QStringLiteral("run.csv")));
    EXPECT_TRUE(fake.sent.isEmpty());
    fake.answers.push_back(status(0, QString()));
    EXPECT_TRUE(batch.Set_Batch_Closed(7, QStringLiteral("O'Hara.csv")));
    EXPECT_EQ(fake.sent, QStringList(QStringLiteral(
                            "exec labrack.dbo.Set_Batch_Closed @batch_id = 7, @file_name = 'O''Hara.csv'")));
}

// Device calls report failure and leave the status text and the on flag as they were set.
TEST(Instrument, DeviceCallsAnswerFalseAndChangeNothing)
{
    Instrument instrument;
    instrument.setStatus(QStringLiteral("ON"));
    instrument.setis_On(true);
    EXPECT_FALSE(instrument.Set_DeviceStatus());
    EXPECT_FALSE(instrument.Reset());
    EXPECT_EQ(instrument.Status(), QStringLiteral("ON"));
    EXPECT_TRUE(instrument.is_On());
}
