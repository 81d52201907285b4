/*
 * Holds what is typed into the eight fields of one count: field 0 is the sample volume and field c
 * + 1 is channel c. A key is kept only if the longer text still parses through iso4406 (for the
 * volume, also while it is only a value being typed). So each text in m_texts is always one the
 * rules accept. The same texts are parsed again on demand to give the Volume and Counts. From
 * those come the ISO 4406 code, the rising channels, the readiness check and the exact strings
 * sent to the database.
 */
#include "CountEntry.h"

#include <algorithm>

namespace sd {

using namespace iso4406;

namespace {

bool validField(int field)
{
    // Fields is 1 + ChannelCount (8), so a field outside 0..7 makes the callers return an empty
    // text, return false or do nothing.
    return field >= 0 && field < CountEntry::Fields;
}

// A volume on its way to a value: digits and at most one point, no more
// digits than a volume may have ("0", "0." and "." lead to 0.5).
bool volumeUnderway(const QString &text)
{
    int digits = 0;
    int points = 0;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.')
            ++points;
        else
            return false;
    }
    return points <= 1 && digits <= MaxVolumeDigits;
}

} // namespace

QString CountEntry::text(int field) const
{
    return validField(field) ? m_texts[size_t(field)] : QString();
}

bool CountEntry::type(int field, QChar key, QString *why)
{
    if (!validField(field))
        return false;
    QString &text = m_texts[size_t(field)];
    const QString candidate = text + key;
    QString reason;
    // A volume such as "0." is kept because volumeUnderway accepts it, even when parseVolume
    // refuses it. When both refuse, the message shown is the one parseVolume gave. A count field
    // needs a parsed value after every key.
    const bool fits = field == VolumeField ? (parseVolume(candidate, &reason) || volumeUnderway(candidate))
                                           : parseCount(candidate, &reason).has_value();
    if (!fits) {
        if (why)
            *why = reason;
        return false;
    }
    // The field changes only on acceptance; a refused key leaves the text as it was.
    text = candidate;
    return true;
}

void CountEntry::erase(int field)
{
    if (validField(field))
        m_texts[size_t(field)].chop(1);
}

void CountEntry::clear(int field)
{
    if (validField(field))
        m_texts[size_t(field)].clear();
}

void CountEntry::clearAll()
{
    for (QString &text : m_texts)
        text.clear();
}

bool CountEntry::isBlank() const
{
    return std::all_of(m_texts.begin(), m_texts.end(), [](const QString &text) { return text.isEmpty(); });
}

std::optional<Volume> CountEntry::volume() const
{
    return parseVolume(m_texts[VolumeField]);
}

Counts CountEntry::counts() const
{
    Counts counts;
    for (int channel = 0; channel < ChannelCount; ++channel)
        counts[size_t(channel)] = parseCount(m_texts[size_t(channel + 1)]);
    return counts;
}

QString CountEntry::code() const
{
    return iso4406::code(counts(), volume());
}

QList<int> CountEntry::rising() const
{
    return risingChannels(counts());
}

QString CountEntry::notReady() const
{
    const Counts typed = counts();
    const bool allCounts = std::all_of(typed.begin(), typed.end(), [](const auto &count) { return count.has_value(); });
    // A missing field is reported first. Only a volume that is fully typed but refused (say "0.")
    // reaches parseVolume's reason.
    if (m_texts[VolumeField].isEmpty() || !allCounts)
        return QStringLiteral("Type the sample volume and the counts of all seven channels before saving.");
    QString why;
    if (!parseVolume(m_texts[VolumeField], &why))
        return why;
    return {};
}

QString CountEntry::sentVolume() const
{
    const std::optional<Volume> typed = volume();
    if (!typed)
        return {};
    // Rebuilds the text from the scaled integer. Example: digits 5 with decimals 2 becomes "5"
    // padded to "005", then "0.05" once the point goes in 2 places from the end. With decimals 0,
    // digits 25 stays "25".
    QString digits = QString::number(typed->digits).rightJustified(typed->decimals + 1, u'0');
    if (typed->decimals > 0)
        digits.insert(digits.size() - typed->decimals, u'.');
    return digits;
}

QString CountEntry::sentCount(int channel) const
{
    const std::optional<quint64> count = parseCount(text(channel + 1));
    // The parsed value is printed afresh, so the typed text itself is never sent.
    return count ? QString::number(*count) : QString();
}

} // namespace sd
