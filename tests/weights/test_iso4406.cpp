#include "weights/Iso4406.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace sd;
using namespace sd::iso4406;
using sd::test::LocaleScope;

namespace {

Volume volumeOf(const QString &text)
{
    const std::optional<Volume> volume = parseVolume(text);
    EXPECT_TRUE(volume.has_value()) << text.toStdString();
    return volume.value_or(Volume{1, 0});
}

Counts countsOf(std::initializer_list<std::optional<quint64>> values)
{
    Counts counts;
    std::copy(values.begin(), values.end(), counts.begin());
    return counts;
}

} // namespace

// The boundary rows of the standard's table: a count per mL exactly on a
// limit takes the lower number, one particle more the next one. At 100 mL
// a count is the limit in hundredths, at 1 mL in whole particles.
TEST(Iso4406, ScaleNumbersFollowThePrintedLimits)
{
    struct Row
    {
        quint64 count;
        const char *volume;
        int scale;
    };
    const Row rows[] = {
        {0, "100", 0},
        {1, "100", 0},           // 0.01 per mL
        {2, "100", 1},           // 0.02
        {3, "100", 2},
        {64, "100", 6},          // 0.64
        {65, "100", 7},
        {128, "100", 7},         // 1.28: the power of two would already be 8
        {130, "100", 7},         // 1.3, the printed limit
        {131, "100", 8},
        {250, "100", 8},         // 2.5
        {251, "100", 9},
        {500, "100", 9},         // 5
        {501, "100", 10},
        {1300, "1", 17},         // 1 300
        {1301, "1", 18},
        {2500, "1", 18},
        {2501, "1", 19},
        {1300000, "1", 27},      // 1 300 000
        {1300001, "1", 28},
        {2500000, "1", 28},      // 2 500 000, the top of the table
        {2500001, "1", 29},
        {16, "0.1", 14},         // 160 per mL from a decimal volume, exactly
        {17, "0.1", 15},
        {13, "10", 7},           // 1.3
        {9999999999, "0.000001", 29},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(scaleNumber(row.count, volumeOf(QString::fromLatin1(row.volume))), row.scale)
            << row.count << " in " << row.volume << " mL";
    }
}

TEST(Iso4406, CodeMarksFewParticlesAndShowsUnknownParts)
{
    const Volume oneMl = volumeOf(QStringLiteral("1"));
    EXPECT_EQ(code(countsOf({150, 30, 1, 0, 0, 0, 0}), oneMl), QStringLiteral("14/12/≥7"));
    // 19 particles are too few for a firm number, 20 are enough.
    EXPECT_EQ(code(countsOf({2000, 20, 19}), volumeOf(QStringLiteral("10"))), QStringLiteral("15/8/≥8"));
    EXPECT_EQ(code(countsOf({0, 0, 0}), oneMl), QStringLiteral("≥0/≥0/≥0"));
    EXPECT_EQ(code(countsOf({3000000, 20, 1}), oneMl), QStringLiteral(">28/11/≥7"));
    // As the counts are typed: missing channels and a missing volume.
    EXPECT_EQ(code(countsOf({150, std::nullopt, 1}), oneMl), QStringLiteral("14/-/≥7"));
    EXPECT_EQ(code(countsOf({150, 30, 1}), std::nullopt), QStringLiteral("-/-/-"));
}

TEST(Iso4406, RisingChannelsAreTheOnesAboveASmallerSize)
{
    EXPECT_EQ(risingChannels(countsOf({1000, 500, 500, 100, 10, 1, 0})), QList<int>{});
    EXPECT_EQ(risingChannels(countsOf({1000, 500, 600, 100, 10, 1, 0})), QList<int>{15});
    // 10 at 5 um is below both 50 and 40 further up.
    EXPECT_EQ(risingChannels(countsOf({100, 10, 50, 40, 5, 1, 0})), (QList<int>{15, 25}));
    EXPECT_EQ(risingChannels(countsOf({0, 0, 0, 0, 0, 0, 1})), QList<int>{200});
    // Channels not typed yet are not compared.
    EXPECT_EQ(risingChannels(countsOf({std::nullopt, 10, std::nullopt, 20})), QList<int>{25});
}

TEST(Iso4406, TypedCountsAreWholeNumbersTheDatabasesIntegerKeeps)
{
    for (const char *good : {"0", "7", "0000000000", "2147483647"})
        EXPECT_TRUE(parseCount(QString::fromLatin1(good)).has_value()) << good;
    EXPECT_EQ(parseCount(QStringLiteral("2147483647")), quint64(2147483647));
    for (const QString &bad : {QString(), QStringLiteral("-1"), QStringLiteral("+5"), QStringLiteral("1.5"),
                               QStringLiteral(" 5"), QStringLiteral("1e3"), QStringLiteral("12345678901"),
                               QStringLiteral("2147483648"), QStringLiteral("9999999999"),
                               QStringLiteral("١٢")}) {
        QString why;
        EXPECT_FALSE(parseCount(bad, &why).has_value()) << bad.toStdString();
        EXPECT_EQ(why, QStringLiteral("A count is a whole number of particles from 0 to 2147483647."));
    }
}

TEST(Iso4406, TypedVolumesArePositiveDecimals)
{
    LocaleScope english(sd::test::decimalPoint());
    for (const char *good : {"10", "2.5", ".5", "5.", "0.001", "999999999999"})
        EXPECT_TRUE(parseVolume(QString::fromLatin1(good)).has_value()) << good;
    for (const char *bad : {"", "0", "0.000", ".", "-1", "1.2.3", "1,5", "1e3", "abc", "1 0", "9999999999999"}) {
        QString why;
        EXPECT_FALSE(parseVolume(QString::fromLatin1(bad), &why).has_value()) << bad;
        EXPECT_FALSE(why.isEmpty()) << bad;
    }
}

TEST(Iso4406, VolumeTakesTheStationsDecimalComma)
{
    LocaleScope german(sd::test::decimalComma());
    const std::optional<Volume> volume = parseVolume(QStringLiteral("2,5"));
    ASSERT_TRUE(volume.has_value());
    EXPECT_EQ(scaleNumber(5, *volume), 8); // 2 per mL
    EXPECT_TRUE(parseVolume(QStringLiteral("2.5")).has_value());
    EXPECT_FALSE(parseVolume(QStringLiteral("2,5,0")).has_value());
}
