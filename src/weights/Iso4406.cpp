/*
 * Parses the particle counts and sample volume a technician types and turns count per volume into
 * ISO 4406 scale numbers and the three-part code the count panel previews. Both parsers take
 * digits one by one, bound their length so no overflow can occur, and put the rule text in `why`
 * when they refuse. scaleNumber compares exactly in 128-bit integers against the table of upper
 * limits; codePart and code build the text from it. risingChannels is a separate check that the
 * typed counts do not grow with particle size.
 */
#include "Iso4406.h"

#include <QLocale>

namespace sd::iso4406 {

namespace {

using Wide = unsigned __int128;

// The upper limit of each scale number in hundredths of a particle per mL,
// exactly as the standard's table prints it (its rounded figures from 7 on,
// not the powers of two). Scale n holds more than the limit of n - 1 up to
// and including its own; 0 holds up to 0.01.
constexpr std::array<quint64, TopScale + 1> UpperLimitHundredths{
    1,         //  0: up to 0.01
    2,         //  1: 0.01 - 0.02
    4,         //  2: 0.02 - 0.04
    8,         //  3: 0.04 - 0.08
    16,        //  4: 0.08 - 0.16
    32,        //  5: 0.16 - 0.32
    64,        //  6: 0.32 - 0.64
    130,       //  7: 0.64 - 1.3
    250,       //  8: 1.3 - 2.5
    500,       //  9: 2.5 - 5
    1000,      // 10: 5 - 10
    2000,      // 11: 10 - 20
    4000,      // 12: 20 - 40
    8000,      // 13: 40 - 80
    16000,     // 14: 80 - 160
    32000,     // 15: 160 - 320
    64000,     // 16: 320 - 640
    130000,    // 17: 640 - 1 300
    250000,    // 18: 1 300 - 2 500
    500000,    // 19: 2 500 - 5 000
    1000000,   // 20: 5 000 - 10 000
    2000000,   // 21: 10 000 - 20 000
    4000000,   // 22: 20 000 - 40 000
    8000000,   // 23: 40 000 - 80 000
    16000000,  // 24: 80 000 - 160 000
    32000000,  // 25: 160 000 - 320 000
    64000000,  // 26: 320 000 - 640 000
    130000000, // 27: 640 000 - 1 300 000
    250000000, // 28: 1 300 000 - 2 500 000
};

// The %1 is filled in on each parse, with MaxCount or MaxVolumeDigits, so the reason always states
// the current limit.
const QString CountRule = QStringLiteral("A count is a whole number of particles from 0 to %1.");
const QString VolumeRule =
    QStringLiteral("The sample volume is a positive number of mL with at most %1 digits, for example 10 or 2.5.");

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Exponents come from Volume::decimals, and every decimal is a counted digit, so they stay at most
// MaxVolumeDigits (12); 10^12 fits easily in 128 bits.
Wide powerOfTen(int exponent)
{
    Wide value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// The reason is written only when the caller passed a place for it; the result is always nullopt.
template<typename T>
std::optional<T> refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

} // namespace

std::optional<quint64> parseCount(const QString &text, QString *why)
{
    const QString rule = CountRule.arg(MaxCount);
    // With at most MaxCountDigits digits the value stays below 10^10, so the quint64 cannot
    // overflow in the loop; "2147483648" passes this length check and is refused by the MaxCount
    // test below.
    if (text.isEmpty() || text.size() > MaxCountDigits)
        return refuse<quint64>(why, rule);
    quint64 value = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return refuse<quint64>(why, rule);
        value = value * 10 + quint64(c.unicode() - u'0');
    }
    if (value > MaxCount)
        return refuse<quint64>(why, rule);
    return value;
}

std::optional<Volume> parseVolume(const QString &text, QString *why)
{
    const QString rule = VolumeRule.arg(MaxVolumeDigits);
    // The regional separator is compared as a substring because decimalPoint() returns a string; a
    // '.' is accepted as well, whatever the region.
    const QString localPoint = QLocale().decimalPoint();
    Volume volume;
    bool seenPoint = false;
    int digitCount = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            // Leading zeros count toward the limit too; twelve digits keep volume.digits below
            // 10^12.
            if (++digitCount > MaxVolumeDigits)
                return refuse<Volume>(why, rule);
            volume.digits = volume.digits * 10 + quint64(c.unicode() - u'0');
            if (seenPoint)
                ++volume.decimals;
        } else if (!seenPoint && (c == u'.' || QStringView(text).mid(i, localPoint.size()) == localPoint)) {
            seenPoint = true;
            // Skips the remaining characters of a separator longer than one character.
            if (c != u'.')
                i += localPoint.size() - 1;
        } else {
            return refuse<Volume>(why, rule);
        }
    }
    // Refuses text with no digits (such as "." or empty text) and a zero volume such as "0.00",
    // which would make every count infinite per mL.
    if (digitCount == 0 || volume.digits == 0)
        return refuse<Volume>(why, rule);
    return volume;
}

int scaleNumber(quint64 count, const Volume &volume)
{
    // count / (digits / 10^decimals) <= limit / 100, in whole numbers: no
    // rounding can move a count that lies exactly on a limit.
    const Wide particles = Wide(count) * powerOfTen(volume.decimals) * 100;
    for (int scale = 0; scale <= TopScale; ++scale) {
        if (particles <= Wide(UpperLimitHundredths[scale]) * volume.digits)
            return scale;
    }
    return TopScale + 1;
}

QString codePart(quint64 count, const Volume &volume)
{
    const int scale = scaleNumber(count, volume);
    if (scale > TopScale)
        return QStringLiteral(">%1").arg(TopScale);
    const QString number = QString::number(scale);
    // The "≥" is only added inside the table; a count above it reads ">28" however few particles
    // there are. A raw count of 12 at scale 9 gives "≥9".
    return count < FewParticles ? QStringLiteral("≥") + number : number;
}

QString code(const Counts &counts, const std::optional<Volume> &volume)
{
    QStringList parts;
    for (int channel : CodeChannels) {
        const std::optional<quint64> &count = counts[channel];
        // With no volume, every part is "-"; counts 2 µm and 5 µm known and 15 µm missing give
        // "14/12/-".
        parts << (count && volume ? codePart(*count, *volume) : QStringLiteral("-"));
    }
    return parts.join(u'/');
}

QList<int> risingChannels(const Counts &counts)
{
    // fewestSoFar is the smallest typed count so far, so each channel is compared with every
    // smaller channel, not only with its neighbour. For counts 2 µm 100, 5 µm 50 and 15 µm 70, 15
    // is listed because 70 > 50.
    QList<int> rising;
    std::optional<quint64> fewestSoFar;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        const std::optional<quint64> &count = counts[channel];
        if (!count)
            continue;
        if (fewestSoFar && *count > *fewestSoFar)
            rising << ChannelMicrometres[channel];
        if (!fewestSoFar || *count < *fewestSoFar)
            fewestSoFar = count;
    }
    return rising;
}

} // namespace sd::iso4406
