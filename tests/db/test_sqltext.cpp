/*
 * Tests the SQL text helpers and one palette setup. Quote_SQL_Value turns a value into a quoted
 * literal, or returns the caller's default when the value is blank. isPlainInteger and bareInteger
 * decide which values may go into a statement without quotes. A last case checks the colours that
 * Palette::Init_Colors writes.
 */
#include "station/Palette.h"
#include "db/SqlText.h"

#include <gtest/gtest.h>

using namespace sd;

// A null variant, a null string, an empty string and a string of only blanks all return the
// default exactly as given, with no quotes and no trailing blank.
TEST(QuoteSqlValue, BlankOrNullValuesGiveTheDefault)
{
    EXPECT_EQ(Quote_SQL_Value(QVariant(), QStringLiteral("null")), QStringLiteral("null"));
    EXPECT_EQ(Quote_SQL_Value(QString(), QStringLiteral("null")), QStringLiteral("null"));
    EXPECT_EQ(Quote_SQL_Value(QStringLiteral(""), QStringLiteral("null")), QStringLiteral("null"));
    EXPECT_EQ(Quote_SQL_Value(QStringLiteral("   "), QStringLiteral("x")), QStringLiteral("x"));
}

// Worked example: " 7 " is trimmed to "7", wrapped in single quotes and followed by one blank,
// giving '7' . An embedded quote is doubled, so it's becomes 'it''s' .
TEST(QuoteSqlValue, ValuesAreTrimmedQuotedAndFollowedByOneBlank)
{
    EXPECT_EQ(Quote_SQL_Value(QStringLiteral("abc"), QStringLiteral("null")), QStringLiteral("'abc' "));
    EXPECT_EQ(Quote_SQL_Value(QStringLiteral(" 7 "), QStringLiteral("null")), QStringLiteral("'7' "));
    EXPECT_EQ(Quote_SQL_Value(7, QStringLiteral("null")), QStringLiteral("'7' "));
    EXPECT_EQ(Quote_SQL_Value(QStringLiteral("it's"), QStringLiteral("null")), QStringLiteral("'it''s' "));
}

// Accepted texts are an optional sign and ASCII digits, leading zeros allowed, within the 32-bit
// signed range. 2147483647 and -2147483648 pass, while 2147483648 and -2147483649 fail. Any blank,
// newline, decimal point, exponent, hex prefix, digit grouping, doubled sign or non-ASCII digit
// also fails.
TEST(BareNumbers, OnlyPlainIntegersOfTheLabsRangeGoInBare)
{
    for (const char *text : {"812", "-1", "+7", "0", "00812", "2147483647", "-2147483648"})
        EXPECT_TRUE(isPlainInteger(QString::fromUtf8(text))) << text;
    for (const char *text : {"", "-", "+", "812\n", " 812", "812 ", "1e3", "4101.7", "2147483648", "-2147483649",
                             "99999999999999999999", "0x10", "1,234", "--1", "\u0661\u0662"})
        EXPECT_FALSE(isPlainInteger(QString::fromUtf8(text))) << text;

    // Null is the keyword; a text keeps the blanks it was given; anything
    // else is refused.
    EXPECT_EQ(bareInteger(QVariant()), QStringLiteral("null"));
    EXPECT_EQ(bareInteger(QStringLiteral(" 42 ")), QStringLiteral(" 42 "));
    EXPECT_EQ(bareInteger(42), QStringLiteral("42"));
    // A double with no fraction is written as a whole number, so 42.0 gives 42. A fractional
    // double, a bool, or a text holding a semicolon or newline gives nullopt.
    EXPECT_EQ(bareInteger(42.0), QStringLiteral("42"));
    for (const QVariant &value : {QVariant(4.5), QVariant(true), QVariant(QStringLiteral("4; x")),
                                  QVariant(QStringLiteral("42\n"))})
        EXPECT_EQ(bareInteger(value), std::nullopt) << qPrintable(value.toString());
}

TEST(Palette, InitColorsFillsTheTenEntries)
{
    Palette palette;
    palette.Init_Colors();
    EXPECT_EQ(palette.clr_Window, (Rgb{74, 80, 85}));
    // Frame is expected to equal Window rather than a colour of its own.
    EXPECT_EQ(palette.clr_Frame, palette.clr_Window);
    EXPECT_EQ(palette.clr_Panel, (Rgb{23, 49, 74}));
    EXPECT_EQ(palette.clr_Panel_Border, (Rgb{87, 99, 110}));
    EXPECT_EQ(palette.clr_Muted, (Rgb{91, 101, 110}));
    EXPECT_EQ(palette.clr_Holder_Back, (Rgb{0, 73, 127}));
    EXPECT_EQ(palette.clr_List, (Rgb{44, 61, 77}));
    EXPECT_EQ(palette.clr_Input_Text, (Rgb{0, 0, 0}));
    EXPECT_EQ(palette.clr_Accent, (Rgb{233, 176, 25}));
    EXPECT_EQ(palette.clr_Text, (Rgb{255, 255, 255}));
}
