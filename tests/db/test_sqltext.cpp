#include "station/Palette.h"
#include "db/SqlText.h"

#include <gtest/gtest.h>

using namespace sd;

TEST(QuoteSqlValue, BlankOrNullValuesGiveTheDefault)
{
    EXPECT_EQ(Quote_SQL_Value(QVariant(), QStringLiteral("null")), QStringLiteral("null"));
    EXPECT_EQ(Quote_SQL_Value(QString(), QStringLiteral("null")), QStringLiteral("null"));
    EXPECT_EQ(Quote_SQL_Value(QStringLiteral(""), QStringLiteral("null")), QStringLiteral("null"));
    EXPECT_EQ(Quote_SQL_Value(QStringLiteral("   "), QStringLiteral("x")), QStringLiteral("x"));
}

TEST(QuoteSqlValue, ValuesAreTrimmedQuotedAndFollowedByOneBlank)
{
    EXPECT_EQ(Quote_SQL_Value(QStringLiteral("abc"), QStringLiteral("null")), QStringLiteral("'abc' "));
    EXPECT_EQ(Quote_SQL_Value(QStringLiteral(" 7 "), QStringLiteral("null")), QStringLiteral("'7' "));
    EXPECT_EQ(Quote_SQL_Value(7, QStringLiteral("null")), QStringLiteral("'7' "));
    EXPECT_EQ(Quote_SQL_Value(QStringLiteral("it's"), QStringLiteral("null")), QStringLiteral("'it''s' "));
}

TEST(Palette, InitColorsFillsTheTenEntries)
{
    Palette palette;
    palette.Init_Colors();
    EXPECT_EQ(palette.clr_Window, (Rgb{74, 80, 85}));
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
