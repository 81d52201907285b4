/*
 * Exercises Weights against a scripted database: every statement lands in fake.sent, fake.answers
 * supplies the replies and message boxes collect in messages. Weight_Assigned checks typed text
 * under the locale in scope, strips the gram unit and refuses non-positive or oversized weights.
 * Save_Weight rounds the weight to five characters, writes it to the test group's result table
 * and, for some groups, to lab_tracking, then sets the status to DONE, or back to READY for a null
 * weight. A failed save leaves the record changed and READY, so a later call sends its statements
 * again. storageNotice, heldWeight and fromBalance cover what the panel shows, reads back and
 * takes from a balance.
 */
#include "weights/Weights.h"

#include "TestSupport.h"

#include "station/StationContext.h"
#include "support/FakeStation.h"

#include <gtest/gtest.h>

using namespace sd;
using sd::test::FakeAnswer;
using sd::test::FakeDatabase;
using sd::test::LocaleScope;

namespace {

// A weight record of lab id 512, run 1, on a scripted database: every
// statement is recorded in `fake.sent` and every message box in `messages`.
class WeightsTest : public sd::test::FakeStationTest
{
protected:
    // The lab id is given with surrounding spaces, while the expected statements say "lab_id =
    // 512", so it reaches the statement trimmed.
    WeightsTest()
    {
        record.setLab_Id(QStringLiteral(" 512 "));
        record.setRun_no(1);
        record.setStatus(QStringLiteral("READY"));
    }

    // Builds the exact result-table update. Its spacing matters because fake.sent is compared
    // string for string. Only rows with no date_completed are updated.
    static QString resultUpdate(const QString &suffix, const QString &literal)
    {
        return QStringLiteral("update lab.dbo.testgroup_") + suffix + QStringLiteral(" set    weight = ") + literal
               + QStringLiteral(" where  lab_id = 512 and    run_no = 1 and    date_completed is null ");
    }
    // Builds the exact lab_tracking update. It uses the group exactly as given, in its original
    // case, and only touches the READY row.
    static QString trackingUpdate(const QString &group, const QString &literal)
    {
        return QStringLiteral("update lab.dbo.lab_tracking set    weight = ") + literal
               + QStringLiteral(" where  lab_id = 512 and    test_group = '") + group
               + QStringLiteral("' and    status = 'READY'");
    }
    // A scripted failing answer, used to make one statement of a save fail.
    static FakeAnswer failed() { return FakeAnswer::failure({{208, QStringLiteral("Invalid object name"), QString()}}); }

    Weights record{station};
};

// The text of the message box expected when a weight is zero, negative or too large.
const QString Refused = QStringLiteral("A negative weight value is not a valid");

} // namespace

// Field_Value_Set on a new record leaves it unchanged, and the rating lookups answer empty or 0.
TEST_F(WeightsTest, ANewRecordIsEmptyUnchangedAndHasNoRatings)
{
    EXPECT_EQ(record.Weight(), QString());
    EXPECT_EQ(record.dflt_Weight(), QString());
    EXPECT_FALSE(record.isChanged());
    EXPECT_EQ(record.Rating_Strings(QStringLiteral("WATER")), QString());
    EXPECT_EQ(record.Get_Rating_String(QStringLiteral("Free_Water")), QString());
    EXPECT_EQ(record.Field_Value_Get(QStringLiteral("Free_Water")), 0);
    record.Field_Value_Set(QStringLiteral("Free_Water"), 3);
    EXPECT_FALSE(record.isChanged());
}

TEST_F(WeightsTest, TypedWeightsAreCheckedUnderTheStationsNumberFormat)
{
    struct Case
    {
        QLocale locale;
        QVariant typed;
        bool accepted;
        QString weight; // afterwards; "9" is the weight before
        bool message;
    };
    const QLocale point = sd::test::decimalPoint();
    const QLocale comma = sd::test::decimalComma();
    const Case cases[] = {
        {point, QStringLiteral("12.5g"), true, QStringLiteral("12.5"), false},
        {point, QStringLiteral(" 12.5 g "), true, QStringLiteral("12.5"), false},
        {point, QStringLiteral("12.5"), true, QStringLiteral("12.5"), false},
        {point, QStringLiteral("123.456"), true, QStringLiteral("123.456"), false},
        {point, 12.5, true, QStringLiteral("12.5"), false},
        {point, QStringLiteral(""), true, QString(), false},
        {point, QStringLiteral("12.5G"), false, QStringLiteral("9"), false},
        {point, QStringLiteral("12.5mg"), false, QStringLiteral("9"), false},
        {point, QStringLiteral("abc"), false, QStringLiteral("9"), false},
        {point, QStringLiteral("g"), false, QStringLiteral("9"), false},
        {point, QStringLiteral("   "), false, QStringLiteral("9"), false},
        {point, QVariant(), false, QStringLiteral("9"), false},
        {point, QStringLiteral("0"), false, QStringLiteral("9"), true},
        {point, QStringLiteral("-3"), false, QStringLiteral("9"), true},
        {point, QStringLiteral("0g"), false, QStringLiteral("9"), true},
        {point, 0, false, QStringLiteral("9"), true},
        {point, QStringLiteral("12,5g"), false, QStringLiteral("9"), false},
        {point, QStringLiteral("123456g"), false, QStringLiteral("9"), true},
        {point, QStringLiteral("1.5e10 g"), false, QStringLiteral("9"), false},
        {comma, QStringLiteral("12,5g"), true, QStringLiteral("12,5"), false},
        {comma, QStringLiteral(" 12,5 g "), true, QStringLiteral("12,5"), false},
        {comma, 12.5, true, QStringLiteral("12,5"), false},
        {comma, QStringLiteral("12.5g"), false, QStringLiteral("9"), false},
        {comma, QStringLiteral("-0,5"), false, QStringLiteral("9"), true},
        {comma, QStringLiteral("0g"), false, QStringLiteral("9"), true},
    };
    for (const Case &c : cases) {
        // The locale applies only to this case and is restored when the scope ends.
        LocaleScope scope(c.locale);
        messages.clear();
        // Each case starts from "9", so a refused input is seen as leaving "9" in place.
        record.setWeight(QStringLiteral("9"));
        // The label names the locale and input in any failure message.
        const QString label = c.locale.name() + QStringLiteral(" [") + c.typed.toString() + u']';
        EXPECT_EQ(record.Weight_Assigned(c.typed), c.accepted) << qPrintable(label);
        EXPECT_EQ(record.Weight(), c.weight) << qPrintable(label);
        // Malformed text is refused silently. Only a number that parses but is zero, negative or
        // too large, such as 0, -3 or 123456, raises the Refused message.
        EXPECT_EQ(messages, c.message ? QStringList(Refused) : QStringList()) << qPrintable(label);
    }
    // Typing a weight never touches the database.
    EXPECT_TRUE(fake.sent.isEmpty());
}

// Groups are matched without regard to case. KF and TAN AUTO are written only to their result
// tables, while TAN MAN, TBN and SpecGravity also update lab_tracking. The table suffix is lower
// case with the space dropped, except for SpecGravity, which keeps its mixed case.
TEST_F(WeightsTest, EachWeighedTestGroupGetsItsTableAndTrackingWhereItNeedsIt)
{
    struct Case
    {
        QString group;
        QStringList sent;
    };
    const QString w = QStringLiteral(" '1.25' ");
    const Case cases[] = {
        {QStringLiteral("KF"), {resultUpdate(QStringLiteral("kf"), w)}},
        {QStringLiteral("kf"), {resultUpdate(QStringLiteral("kf"), w)}},
        {QStringLiteral("TAN AUTO"), {resultUpdate(QStringLiteral("tanauto"), w)}},
        {QStringLiteral("Tan Auto"), {resultUpdate(QStringLiteral("tanauto"), w)}},
        {QStringLiteral("TAN MAN"),
         {resultUpdate(QStringLiteral("tanman"), w), trackingUpdate(QStringLiteral("TAN MAN"), w)}},
        {QStringLiteral("Tan Man"),
         {resultUpdate(QStringLiteral("tanman"), w), trackingUpdate(QStringLiteral("Tan Man"), w)}},
        {QStringLiteral("tbn"), {resultUpdate(QStringLiteral("tbn"), w), trackingUpdate(QStringLiteral("tbn"), w)}},
        {QStringLiteral("SpecGravity"),
         {resultUpdate(QStringLiteral("SpecGravity"), w), trackingUpdate(QStringLiteral("SpecGravity"), w)}},
        {QStringLiteral("SPECGRAVITY"),
         {resultUpdate(QStringLiteral("SpecGravity"), w), trackingUpdate(QStringLiteral("SPECGRAVITY"), w)}},
    };
    for (const Case &c : cases) {
        Weights weighed(station);
        weighed.setLab_Id(QStringLiteral("512"));
        weighed.setRun_no(1);
        // The group is read from the station when the save runs.
        station.Current_Test_Group = c.group;
        fake.sent.clear();
        ASSERT_TRUE(weighed.Weight_Assigned(QStringLiteral("1.25 g")));
        EXPECT_TRUE(weighed.Save_Weight()) << qPrintable(c.group);
        EXPECT_EQ(fake.sent, c.sent) << qPrintable(c.group);
        EXPECT_EQ(weighed.Status(), QStringLiteral("DONE"));
        // After the save, the weight and its default both hold the sent literal, with the "g"
        // removed and quotes added. The record is no longer changed.
        EXPECT_EQ(weighed.Weight(), w);
        EXPECT_EQ(weighed.dflt_Weight(), w);
        EXPECT_FALSE(weighed.isChanged());
    }
}

// 123.456 is seven characters, so it is rounded to 123.5 to fit five.
TEST_F(WeightsTest, TheWeightIsSentRoundedToFiveCharacters)
{
    station.Current_Test_Group = QStringLiteral("KF");
    record.setWeight(QStringLiteral(" 123.456 "));
    EXPECT_TRUE(record.Save_Weight());
    EXPECT_EQ(fake.sent, QStringList(resultUpdate(QStringLiteral("kf"), QStringLiteral(" '123.5' "))));
}

TEST_F(WeightsTest, AClearedWeightIsSavedAsNullAndLeavesTheTestReady)
{
    station.Current_Test_Group = QStringLiteral("TBN");
    record.setdflt_Weight(QStringLiteral(" '1.25' "));
    record.setWeight(QStringLiteral(" '1.25' "));
    record.setStatus(QStringLiteral("DONE"));
    // An empty string clears the weight, and both tables of TBN are sent null.
    ASSERT_TRUE(record.Weight_Assigned(QStringLiteral("")));
    EXPECT_TRUE(record.Save_Weight());
    EXPECT_EQ(fake.sent, (QStringList{resultUpdate(QStringLiteral("tbn"), QStringLiteral(" null ")),
                                     trackingUpdate(QStringLiteral("TBN"), QStringLiteral(" null "))}));
    EXPECT_EQ(record.Status(), QStringLiteral("READY"));
    EXPECT_FALSE(record.isChanged());
}

// An unchanged record saves nothing. A weight assigned under SCREEN, a group that is not weighed,
// is not sent either, so the record stays changed and READY.
TEST_F(WeightsTest, NothingIsSentForAnUnchangedRecordOrAGroupThatIsNotWeighed)
{
    station.Current_Test_Group = QStringLiteral("TBN");
    EXPECT_FALSE(record.Save_Weight());

    station.Current_Test_Group = QStringLiteral("SCREEN");
    ASSERT_TRUE(record.Weight_Assigned(QStringLiteral("2.5")));
    EXPECT_FALSE(record.Save_Weight());
    EXPECT_TRUE(fake.sent.isEmpty());
    EXPECT_EQ(record.Status(), QStringLiteral("READY"));
    EXPECT_TRUE(record.isChanged());
}

TEST_F(WeightsTest, ARetryAfterAFailedSaveSendsTheFirstLiteralAgain)
{
    struct Case
    {
        QString name;
        std::deque<FakeAnswer> firstTry; // the answers of the failing try
        int sentByFirstTry;
    };
    // The first case fails at the result table, so one statement is sent. In the other two the
    // second statement fails. An answer carrying a provider message but no failure still counts as
    // a failed save.
    const Case cases[] = {
        {QStringLiteral("result table fails"), {failed()}, 1},
        {QStringLiteral("tracking fails"), {FakeAnswer(), failed()}, 2},
        {QStringLiteral("provider error"),
         {FakeAnswer(), [] {
              FakeAnswer answer;
              answer.messages = {{547, QStringLiteral("conflict"), QString()}};
              return answer;
          }()},
         2},
    };
    const QStringList expected = {resultUpdate(QStringLiteral("tbn"), QStringLiteral(" '1.25' ")),
                                  trackingUpdate(QStringLiteral("TBN"), QStringLiteral(" '1.25' "))};
    for (const Case &c : cases) {
        Weights weighed(station);
        weighed.setLab_Id(QStringLiteral("512"));
        weighed.setRun_no(1);
        weighed.setStatus(QStringLiteral("READY"));
        station.Current_Test_Group = QStringLiteral("TBN");
        fake.sent.clear();
        // Answers are used one per statement. Once the scripted ones run out, the retry below goes
        // through.
        fake.answers = c.firstTry;
        ASSERT_TRUE(weighed.Weight_Assigned(QStringLiteral("1.25")));

        EXPECT_FALSE(weighed.Save_Weight()) << qPrintable(c.name);
        EXPECT_EQ(fake.sent, expected.mid(0, c.sentByFirstTry)) << qPrintable(c.name);
        // A failed try leaves the status READY and the default weight empty, and keeps the record
        // changed, so a retry resends both statements.
        EXPECT_EQ(weighed.Status(), QStringLiteral("READY")) << qPrintable(c.name);
        EXPECT_EQ(weighed.dflt_Weight(), QString()) << qPrintable(c.name);
        EXPECT_TRUE(weighed.isChanged()) << qPrintable(c.name);

        fake.sent.clear();
        EXPECT_TRUE(weighed.Save_Weight()) << qPrintable(c.name);
        EXPECT_EQ(fake.sent, expected) << qPrintable(c.name);
        EXPECT_EQ(weighed.Status(), QStringLiteral("DONE")) << qPrintable(c.name);
        EXPECT_FALSE(weighed.isChanged()) << qPrintable(c.name);
    }
}

// A weight typed after the failed save replaces the one that failed, and 2.5 is what the second
// save sends.
TEST_F(WeightsTest, AWeightTypedAfterAFailedSaveIsSentInsteadOfTheOldOne)
{
    station.Current_Test_Group = QStringLiteral("KF");
    fake.answers.push_back(failed());
    ASSERT_TRUE(record.Weight_Assigned(QStringLiteral("1.25")));
    EXPECT_FALSE(record.Save_Weight());
    ASSERT_TRUE(record.Weight_Assigned(QStringLiteral("2.5")));
    EXPECT_TRUE(record.Save_Weight());
    EXPECT_EQ(fake.sent.last(), resultUpdate(QStringLiteral("kf"), QStringLiteral(" '2.5' ")));
    EXPECT_EQ(record.Status(), QStringLiteral("DONE"));
}

TEST_F(WeightsTest, TextsThatAreNotNumbersAreNeverSent)
{
    station.Current_Test_Group = QStringLiteral("Tan Man");
    // Each lab id here is not a plain integer within int range, since 2147483648 is one past the
    // largest int. The save is refused, nothing is sent and the weight is kept. The weight "1'2",
    // set directly, is refused the same way and without a message box.
    for (const char *labId : {"512 or 1=1", "512\n", "1e3", "512.7", "2147483648", ""}) {
        Weights weighed(station);
        weighed.setLab_Id(QString::fromLatin1(labId));
        ASSERT_TRUE(weighed.Weight_Assigned(QStringLiteral("1.25")));
        EXPECT_FALSE(weighed.Save_Weight()) << labId;
        EXPECT_EQ(weighed.Weight(), QStringLiteral("1.25")) << labId;
    }
    record.setWeight(QStringLiteral("1'2"));
    EXPECT_FALSE(record.Save_Weight());
    EXPECT_TRUE(fake.sent.isEmpty()) << qPrintable(fake.sent.join(u'\n'));
    EXPECT_TRUE(messages.isEmpty());
}

// Five characters reach the database: the weight rounded half away from
// zero to as many decimals as fit, never cut; a weight whose whole part
// does not fit, or that would be kept as zero, is refused.
TEST_F(WeightsTest, AWeightIsRoundedToWhatFiveCharactersHoldNeverCut)
{
    // 9.9996 rounds up to 10.000 and loses a decimal to stay at 10.00. 99999.5 would round to
    // 100000, which is six characters, so it is refused. Halves round away from zero, so 0.0005
    // becomes 0.001, while 0.0004 would become zero and is refused.
    const struct
    {
        const char *typed;
        bool accepted;
        bool message;
        const char *literal; // what a save sends
    } cases[] = {
        {"0.9876", true, false, " '0.988' "},
        {"1.2345", true, false, " '1.235' "},
        {"12.3456", true, false, " '12.35' "},
        {"123.456", true, false, " '123.5' "},
        {"123.449", true, false, " '123.4' "},
        {"12345", true, false, " '12345' "},
        {"12345.6", true, false, " '12346' "},
        {"9.9996", true, false, " '10.00' "},
        {"99.996", true, false, " '100.0' "},
        {"2.5000", true, false, " '2.500' "},
        {"0.0005", true, false, " '0.001' "},
        {"007.5", true, false, " '7.5' "},
        {"+12.5", true, false, " '12.5' "},
        {"99999.5", false, true, nullptr},
        {"123456", false, true, nullptr},
        {"0.0004", false, true, nullptr},
        {"0.00001", false, true, nullptr},
        {"1.5e10", false, false, nullptr},
        {"1e3", false, false, nullptr},
        {"1,234", false, false, nullptr},
    };
    // Every case here is read with a decimal point.
    LocaleScope scope(sd::test::decimalPoint());
    station.Current_Test_Group = QStringLiteral("KF");
    for (const auto &c : cases) {
        messages.clear();
        fake.sent.clear();
        Weights typed(station);
        typed.setLab_Id(QStringLiteral("512"));
        typed.setRun_no(1);
        EXPECT_EQ(typed.Weight_Assigned(QString::fromLatin1(c.typed)), c.accepted) << c.typed;
        EXPECT_EQ(messages.size(), c.message ? 1 : 0) << c.typed;

        // Set directly, bypassing the check, the save refuses it just the same.
        messages.clear();
        // setWeight skips Weight_Assigned, yet Save_Weight reaches the same verdict and raises the
        // same message for refused sizes.
        Weights set(station);
        set.setLab_Id(QStringLiteral("512"));
        set.setRun_no(1);
        set.setWeight(QString::fromLatin1(c.typed));
        EXPECT_EQ(bool(set.Save_Weight()), c.accepted) << c.typed;
        EXPECT_EQ(fake.sent, c.literal ? QStringList(resultUpdate(QStringLiteral("kf"), QString::fromLatin1(c.literal)))
                                       : QStringList())
            << c.typed;
        EXPECT_EQ(messages.size(), c.message ? 1 : 0) << c.typed;
    }
}

TEST_F(WeightsTest, ThePanelsNoticeSaysWhatTheDatabaseWillHoldAndTheSaveSendsJustThat)
{
    const struct
    {
        QLocale locale;
        QString typed;
        // For "-0.87654", "abc" and the empty string, no notice is given and nothing is kept.
        QString notice; // "" when the whole weight is stored
        QString sent;   // the literal the save sends; "" when nothing is kept
    } cases[] = {
        {sd::test::decimalPoint(), QStringLiteral("0.87654"), QStringLiteral("0.87654 g is stored as 0.877"),
         QStringLiteral(" '0.877' ")},
        {sd::test::decimalPoint(), QStringLiteral(" 123.456 g "), QStringLiteral("123.456 g is stored as 123.5"),
         QStringLiteral(" '123.5' ")},
        {sd::test::decimalPoint(), QStringLiteral("12.34"), QString(), QStringLiteral(" '12.34' ")},
        {sd::test::decimalPoint(), QStringLiteral("1.25g"), QString(), QStringLiteral(" '1.25' ")},
        {sd::test::decimalComma(), QStringLiteral("0,87654"), QStringLiteral("0,87654 g is stored as 0,877"),
         QStringLiteral(" '0,877' ")},
        {sd::test::decimalPoint(), QStringLiteral("-0.87654"), QString(), QString()},
        {sd::test::decimalPoint(), QStringLiteral("abc"), QString(), QString()},
        {sd::test::decimalPoint(), QString(), QString(), QString()},
    };
    station.Current_Test_Group = QStringLiteral("KF");
    for (const auto &c : cases) {
        LocaleScope scope(c.locale);
        SCOPED_TRACE(c.typed.toStdString());
        // The notice is worked out from the typed text alone and follows the locale's decimal
        // sign, as 0,87654 becoming 0,877 shows.
        EXPECT_EQ(Weights::storageNotice(c.typed), c.notice);
        Weights weighed(station);
        weighed.setLab_Id(QStringLiteral("512"));
        weighed.setRun_no(1);
        fake.sent.clear();
        // The save runs only when the weight was accepted. A refused case must expect nothing
        // sent.
        if (weighed.Weight_Assigned(c.typed) && weighed.Save_Weight()) {
            EXPECT_EQ(fake.sent, QStringList(resultUpdate(QStringLiteral("kf"), c.sent)));
            // Saved, the panel reads back what the database holds.
            EXPECT_EQ(weighed.heldWeight(), c.sent.trimmed().mid(1).chopped(1));
        } else {
            EXPECT_EQ(c.sent, QString());
        }
    }
}

TEST_F(WeightsTest, ABalancesWeightIsReadWithTheStationsDecimalSign)
{
    // The balance always sends a decimal point; under a decimal comma the
    // point would make the weight no number at all.
    for (const QLocale &locale : {sd::test::decimalPoint(), sd::test::decimalComma()}) {
        LocaleScope scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        // fromBalance swaps the balance's point for the station's decimal sign. Under a comma,
        // "12.3456" becomes "12,3456", which Weight_Assigned accepts and the notice rounds to
        // 12,35.
        const QString weight = Weights::fromBalance(QStringLiteral("12.3456"));
        EXPECT_EQ(weight, QStringLiteral("12") + locale.decimalPoint() + QStringLiteral("3456"));
        EXPECT_TRUE(record.Weight_Assigned(weight));
        EXPECT_EQ(record.Weight(), weight);
        EXPECT_EQ(Weights::storageNotice(weight),
                  weight + QStringLiteral(" g is stored as 12") + locale.decimalPoint() + QStringLiteral("35"));
    }
    // Neither locale raised a message box.
    EXPECT_TRUE(messages.isEmpty());
}
