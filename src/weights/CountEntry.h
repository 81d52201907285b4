#pragma once

#include "Iso4406.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace sd {

// What the technician typed for one sample's particle count: the sample
// volume and the seven channel counts, each field kept as typed and checked
// key by key, so a field never holds what the rules refuse; and what the
// fields mean (the ISO 4406 code, the channels that rise).
class CountEntry
{
public:
    // Field 0 is the volume; channel c (0 = 2 um ... 6 = 200 um) is field
    // c + 1.
    static constexpr int VolumeField = 0;
    static constexpr int Fields = 1 + iso4406::ChannelCount;

    QString text(int field) const;
    // Adds one key ("0" to "9" or ".") to the end of a field. A key that
    // would leave the field holding no value, nor the start of one, is
    // refused: false, and the rule in `why`.
    bool type(int field, QChar key, QString *why = nullptr);
    // Removes the last key of a field, or all of it.
    void erase(int field);
    void clear(int field);
    void clearAll();
    // Nothing typed in any field.
    bool isBlank() const;

    std::optional<iso4406::Volume> volume() const;
    iso4406::Counts counts() const;
    // The three-part code of what is typed so far ("-" for a part not known).
    QString code() const;
    // The channels (in um) whose count is above that of a smaller channel.
    QList<int> rising() const;

    // Why the count cannot be sent yet (a field empty, a volume of 0); empty
    // when the volume and all seven counts hold values.
    QString notReady() const;
    // The values as they are sent: the volume in digits with a point as
    // its decimal sign, whatever the station's region; a count as a whole
    // number without leading zeros.
    QString sentVolume() const;
    QString sentCount(int channel) const;

private:
    std::array<QString, Fields> m_texts;
};

} // namespace sd
