/*
 * Tests CountEntry through its key-by-key interface. Field 0 is the volume, the fields after it
 * are the seven channel counts, and type() accepts or refuses each key. The tests cover what a
 * field keeps, what a save requires, how values are sent in plain form, and which channels are
 * named as rising.
 */
#include "weights/CountEntry.h"

#include <gtest/gtest.h>

using namespace sd;

namespace {

// Types the keys into a field; the keys refused, in order.
QString typeKeys(CountEntry &entry, int field, const QString &keys)
{
    // A refused key leaves the field unchanged, so the refused keys are exactly the characters
    // missing from what is kept. For example, "12.5" in a count keeps "125" and refuses ".".
    QString refused;
    for (QChar key : keys) {
        if (!entry.type(field, key))
            refused += key;
    }
    return refused;
}

void typeAll(CountEntry &entry, const QStringList &values)
{
    // An empty string types nothing, so a later call can pass empty strings for the fields already
    // filled and add only the ones after them.
    for (int field = 0; field < values.size(); ++field)
        EXPECT_EQ(typeKeys(entry, field, values[field]), QString()) << field;
}

} // namespace

// Key by key, a field only ever holds a value the rules allow, or the start
// of a volume (a 0, a point); what is refused leaves the field as it was.
TEST(CountEntry, RefusesAtTheKeyWhatNoValueCanHold)
{
    const struct
    {
        int field;
        const char *keys;
        const char *kept;
        const char *refused;
    } cases[] = {
        {1, "0007", "0007", ""},
        {1, "12.5", "125", "."},
        {1, "123456789012", "1234567890", "12"},
        {1, "99999999999", "999999999", "99"},
        {0, "0.5", "0.5", ""},
        {0, ".25", ".25", ""},
        {0, "1.2.5", "1.25", "."},
        {0, "12345678901234", "123456789012", "34"},
        {0, "0.0000000000001", "0.00000000000", "01"},
    };
    // Each case starts from a new entry. For "99999999999" only nine digits stay, because a tenth
    // 9 would make 9999999999, which is above 2147483647, so both remaining keys are refused.
    for (const auto &c : cases) {
        CountEntry entry;
        EXPECT_EQ(typeKeys(entry, c.field, QLatin1String(c.keys)), QLatin1String(c.refused)) << c.keys;
        EXPECT_EQ(entry.text(c.field), QLatin1String(c.kept)) << c.keys;
    }

    CountEntry entry;
    QString why;
    EXPECT_FALSE(entry.type(3, u'.', &why));
    EXPECT_EQ(why, QStringLiteral("A count is a whole number of particles from 0 to 2147483647."));
    // Fields is one past the last field, so a key typed there is refused.
    EXPECT_FALSE(entry.type(CountEntry::Fields, u'1'));
}

TEST(CountEntry, SendsOnlyAReadyCountInPlainForm)
{
    CountEntry entry;
    EXPECT_TRUE(entry.isBlank());
    typeAll(entry, {QStringLiteral(".5"), QStringLiteral("0150"), QStringLiteral("30"), QStringLiteral("1")});
    EXPECT_FALSE(entry.isBlank());
    EXPECT_EQ(entry.notReady(), QStringLiteral("Type the sample volume and the counts of all seven channels before saving."));
    // The first four fields keep their earlier text; the last four channels get 0, which makes the
    // entry ready.
    typeAll(entry, {QString(), QString(), QString(), QString(), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("0"), QStringLiteral("0")});
    EXPECT_EQ(entry.notReady(), QString());
    // The leading point becomes 0.5 and the leading zero of 0150 is dropped when the values are
    // sent.
    EXPECT_EQ(entry.sentVolume(), QStringLiteral("0.5"));
    EXPECT_EQ(entry.sentCount(0), QStringLiteral("150"));
    EXPECT_EQ(entry.sentCount(6), QStringLiteral("0"));
    // 300, 60 and 2 per mL.
    EXPECT_EQ(entry.code(), QStringLiteral("15/13/≥8"));

    // A volume of nothing but zeros is typed, and never sent.
    entry.clear(CountEntry::VolumeField);
    // "0.0" is accepted key by key as the start of a volume, but it is not positive, so the entry
    // is not ready and shows no code.
    typeKeys(entry, CountEntry::VolumeField, QStringLiteral("0.0"));
    EXPECT_EQ(entry.notReady(),
              QStringLiteral("The sample volume is a positive number of mL with at most 12 digits, for example 10 or 2.5."));
    EXPECT_EQ(entry.code(), QStringLiteral("-/-/-"));

    entry.erase(CountEntry::VolumeField);
    entry.erase(CountEntry::VolumeField);
    // Each erase drops the last character, so "0.0" becomes "0." and then "0".
    EXPECT_EQ(entry.text(CountEntry::VolumeField), QStringLiteral("0"));
    entry.clearAll();
    EXPECT_TRUE(entry.isBlank());
}

TEST(CountEntry, NamesTheChannelsThatRise)
{
    CountEntry entry;
    typeAll(entry, {QStringLiteral("10"), QStringLiteral("1000"), QStringLiteral("500"), QStringLiteral("600")});
    // The 600 in field 3 is greater than the 500 before it, so 15 is named. The 700 in field 4 is
    // then greater than 600, which adds 25.
    EXPECT_EQ(entry.rising(), QList<int>{15});
    typeAll(entry, {QString(), QString(), QString(), QString(), QStringLiteral("700")});
    EXPECT_EQ(entry.rising(), (QList<int>{15, 25}));
}
