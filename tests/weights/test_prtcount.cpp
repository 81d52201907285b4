/*
 * Checks the statements PrtCount sends for an import, a redo and a test action, and how it turns
 * the answer into success or failure. It uses a fake database that keeps each sent statement in
 * `fake.sent` and replies with what a test pushes onto `fake.answers`. Each test calls one
 * PrtCount method on `record`, then compares the sent text or the returned flag.
 */
#include "weights/PrtCount.h"

#include "TestSupport.h"

#include "station/StationContext.h"
#include "support/FakeStation.h"

#include <gtest/gtest.h>

using namespace sd;
using sd::test::FakeAnswer;
using sd::test::FakeDatabase;
using sd::test::LocaleScope;

namespace {

class PrtCountTest : public sd::test::FakeStationTest
{
protected:
    // Every expected statement carries this lab code as @labcode.
    PrtCountTest() { record.setLab_Code(QStringLiteral("ZLVMIS")); }

    // Builds an answer of one row and one column; naming another column lets a test show that the
    // status is looked up by name.
    static FakeAnswer row(const QString &column, const QVariant &value)
    {
        return FakeAnswer::rowsOf({column}, {{value}});
    }

    PrtCount record{station};
};

// Builds the expected import_PC002 call: the lab number and volume quoted, the seven counts quoted
// in order pc2m to pc200m, the employee number unquoted, and a trailing space kept. `counts` needs
// seven texts.
QString importStatement(const QString &labNumber, const QString &volume, const QStringList &counts, int empNum)
{
    const QStringList names = {QStringLiteral("pc2m"),  QStringLiteral("pc5m"),   QStringLiteral("pc15m"),
                               QStringLiteral("pc25m"), QStringLiteral("pc50m"),  QStringLiteral("pc100m"),
                               QStringLiteral("pc200m")};
    QString sql = QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '") + labNumber
                  + QStringLiteral("', @instrumentid = 'PC002', @filename = 'USER_INTERFACE', @labcode = 'ZLVMIS', "
                                   "@method = 'ISO4406', @sampleVolume = '")
                  + volume + QStringLiteral("', @factorVolume = 1, ");
    for (int i = 0; i < names.size(); ++i)
        sql += u'@' + names[i] + QStringLiteral(" = '") + counts[i] + QStringLiteral("', ");
    return sql + QStringLiteral("@empnum = ") + QString::number(empNum) + QStringLiteral(", @test = 'N' ");
}

} // namespace

// Numbers and their texts give the identical statement; with no answer queued, only the sent text
// is checked.
TEST_F(PrtCountTest, CountsAsNumbersAndAsTextsGiveTheSameImport)
{
    record.Save_Results(QStringLiteral("5001"), 42, 100, 152, 80, 20, 9, 3, 1, 0);
    record.Save_Results(QStringLiteral("5001"), 42, QStringLiteral("100"), QStringLiteral("152"),
                        QStringLiteral("80"), QStringLiteral("20"), QStringLiteral("9"), QStringLiteral("3"),
                        QStringLiteral("1"), QStringLiteral("0"));
    const QString expected = importStatement(QStringLiteral("5001"), QStringLiteral("100"),
                                             {"152", "80", "20", "9", "3", "1", "0"}, 42);
    EXPECT_EQ(fake.sent, (QStringList{expected, expected}));
}

// Texts go in untrimmed, as " 152 " shows. The apostrophe in the lab number is doubled so it stays
// inside its quotes. A null QVariant and an empty text both become '', and -1 is sent as -1.
TEST_F(PrtCountTest, ImportTextsGoInUntrimmedWithEmptyAndNullCountsAsTwoApostrophes)
{
    record.Save_Results(QStringLiteral(" 50'01"), -1, QVariant(), QStringLiteral(" 152 "), QStringLiteral(""),
                        QVariant(), 9, 3, 1, QStringLiteral(""));
    EXPECT_EQ(fake.sent, QStringList(importStatement(QStringLiteral(" 50''01"), QString(),
                                                    {" 152 ", "", "", "9", "3", "1", ""}, -1)));
    EXPECT_TRUE(fake.sent.first().contains(QStringLiteral("@pc200m = '', @empnum")));
}

// The double 2.5 is written with the decimal separator of the locale in force, "2.5" or "2,5", so
// the statement differs by locale.
TEST_F(PrtCountTest, DecimalCountsAreWrittenAsTheStationsNumberFormatWritesThem)
{
    const struct
    {
        QLocale locale;
        QString volume;
    } cases[] = {{sd::test::decimalPoint(), QStringLiteral("2.5")}, {sd::test::decimalComma(), QStringLiteral("2,5")}};
    for (const auto &c : cases) {
        LocaleScope scope(c.locale);
        // Clearing the sent statements makes each case compare only its own call.
        fake.sent.clear();
        record.Save_Results(QStringLiteral("5001"), 42, 2.5, 1520, 80, 20, 9, 3, 1, 0);
        EXPECT_EQ(fake.sent, QStringList(importStatement(QStringLiteral("5001"), c.volume,
                                                        {"1520", "80", "20", "9", "3", "1", "0"}, 42)))
            << qPrintable(c.locale.name());
    }
}

// Success needs a STATUS column whose value, with outer blanks removed, is exactly "DONE". Lower
// case, a null, another column, no rows or error 2812 all give false.
TEST_F(PrtCountTest, OnlyTheExpectedStatusBlanksRemovedCountsAsSuccess)
{
    struct Case
    {
        FakeAnswer answer;
        bool ok;
    };
    const QString status = QStringLiteral("STATUS");
    const Case cases[] = {
        {row(status, QStringLiteral("DONE")), true},
        {row(status, QStringLiteral("DONE   ")), true},
        {row(status, QStringLiteral(" DONE")), true},
        {row(status, QStringLiteral("done")), false},
        {row(status, QStringLiteral("READY")), false},
        {row(status, QVariant()), false},
        {row(QStringLiteral("LAB_STATUS"), QStringLiteral("DONE")), false},
        {FakeAnswer::rowsOf({status}, {}), false},
        {FakeAnswer::failure({{2812, QStringLiteral("Could not find stored procedure"), QString()}}), false},
    };
    for (const Case &c : cases) {
        // Presetting the opposite result proves that each call writes saveOk rather than leaving
        // the last case's value.
        record.setsaveOk(!c.ok);
        fake.answers.push_back(c.answer);
        record.Save_Results(QStringLiteral("5001"), 42, 100, 1, 1, 1, 1, 1, 1, 1);
        EXPECT_EQ(record.saveOk(), c.ok) << fake.sent.size();
    }
}

// Redo_Sample returns true for READY after trimming, and false for DONE and for no answer at all.
// The name is trimmed and its apostrophe doubled inside @comments.
TEST_F(PrtCountTest, RedoInsertsATestWithTheTrimmedEmployeeName)
{
    fake.answers.push_back(row(QStringLiteral("STATUS"), QStringLiteral("READY  ")));
    EXPECT_TRUE(record.Redo_Sample(QStringLiteral("5001"), QStringLiteral("  Ann O'Hara  ")));
    fake.answers.push_back(row(QStringLiteral("STATUS"), QStringLiteral("DONE")));
    EXPECT_FALSE(record.Redo_Sample(QStringLiteral("5001"), QStringLiteral("Ann")));
    EXPECT_FALSE(record.Redo_Sample(QStringLiteral("5001"), QStringLiteral("Ann"))); // no row
    // Only the first call, the one answered READY, is checked.
    EXPECT_EQ(fake.sent.first(),
              QStringLiteral("exec Lab.dbo.labtrack_inserttest  @labnumber = '5001', @labcode = 'ZLVMIS', "
                             "@testgrp = 'PrtCount', @class = 'REDO', "
                             "@comments = 'Test inserted by technician (Ann O''Hara)',@return_status = 'Y'"));
}

// Remove_Sample reads success from LAB_STATUS, so DONE under STATUS gives false. Int 42 and text
// "42" send the same unquoted number.
TEST_F(PrtCountTest, TestActionIsAppliedAndReadFromLabStatus)
{
    fake.answers.push_back(row(QStringLiteral("LAB_STATUS"), QStringLiteral("DONE ")));
    EXPECT_TRUE(record.Remove_Sample(QStringLiteral("5001"), QStringLiteral("CANCEL"), 42));
    fake.answers.push_back(row(QStringLiteral("STATUS"), QStringLiteral("DONE")));
    EXPECT_FALSE(record.Remove_Sample(QStringLiteral("5001"), QStringLiteral("CANCEL"), QStringLiteral("42")));
    // An employee number that is no plain integer sends nothing.
    for (const QVariant &notAnInteger : {QVariant(QStringLiteral("4; x")), QVariant(QStringLiteral("42\n")),
                                         QVariant(QStringLiteral("1e3")), QVariant(4.5)})
        EXPECT_FALSE(record.Remove_Sample(QStringLiteral("5001"), QStringLiteral("it's"), notAnInteger));
    // A number typed with blanks around it goes in as given, not quoted.
    EXPECT_FALSE(record.Remove_Sample(QStringLiteral("5001"), QStringLiteral("CANCEL"), QStringLiteral(" 42 ")));
    // Only three statements were sent. The four non-integers sent none, and " 42 " went in with
    // its blanks.
    EXPECT_EQ(fake.sent,
              (QStringList{
                  QStringLiteral("exec lab.dbo.labtrack_testaction @labnumber = '5001', @empnum = 42, "
                                 "@labcode = 'ZLVMIS', @testgrp = 'PrtCount', @testaction = 'CANCEL' "),
                  QStringLiteral("exec lab.dbo.labtrack_testaction @labnumber = '5001', @empnum = 42, "
                                 "@labcode = 'ZLVMIS', @testgrp = 'PrtCount', @testaction = 'CANCEL' "),
                  QStringLiteral("exec lab.dbo.labtrack_testaction @labnumber = '5001', @empnum =  42 , "
                                 "@labcode = 'ZLVMIS', @testgrp = 'PrtCount', @testaction = 'CANCEL' "),
              }));
}
