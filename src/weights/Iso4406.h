#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace sd {

// The ISO 4406 cleanliness code of a manual particle count, as the count
// panel previews it, and the checks on what the technician types. The
// database's import decides what is stored; this is the station's view.
namespace iso4406 {

// The seven size channels of a count, in the order the record sends them.
inline constexpr int ChannelCount = 7;
inline constexpr std::array<int, ChannelCount> ChannelMicrometres{2, 5, 15, 25, 50, 100, 200};
// The three channels the code is made of (2, 5 and 15 um, which are the
// >=4, >=6 and >=14 um(c) sizes in the counter's older calibration).
inline constexpr std::array<int, 3> CodeChannels{0, 1, 2};
// A raw count below this is too few particles for a firm number: the
// standard writes its scale number with a "≥" in front.
inline constexpr quint64 FewParticles = 20;
// The most digits and the highest count the database's integer column
// keeps.
inline constexpr int MaxCountDigits = 10;
inline constexpr quint64 MaxCount = 2147483647;
inline constexpr int MaxVolumeDigits = 12;
// The highest scale number of the table; more particles read ">28".
inline constexpr int TopScale = 28;

// A sample volume in mL, kept exactly as typed: digits x 10^-decimals.
struct Volume
{
    quint64 digits = 0;
    int decimals = 0;
};

// A typed count: a whole number of particles from 0 to MaxCount, at most
// ten digits. Anything else gives nullopt and the reason in `why`.
std::optional<quint64> parseCount(const QString &text, QString *why = nullptr);
// A typed sample volume: a positive decimal number of mL, with a point or
// the station's decimal separator, at most twelve digits.
std::optional<Volume> parseVolume(const QString &text, QString *why = nullptr);

// The scale number whose range holds count / volume particles per mL,
// computed exactly; TopScale + 1 when the count is above the table.
int scaleNumber(quint64 count, const Volume &volume);
// One part of the code: the scale number, "≥" in front when the raw count
// is below FewParticles, ">28" above the table.
QString codePart(quint64 count, const Volume &volume);

// The counts of one sample as typed so far; a channel not yet typed is
// nullopt.
using Counts = std::array<std::optional<quint64>, ChannelCount>;

// The three-part code ("14/12/≥7"); a part whose count or the volume is
// not known yet reads "-".
QString code(const Counts &counts, const std::optional<Volume> &volume);

// The channels (in um) holding more particles than a smaller channel:
// cumulative counts of one sample never rise with the particle size.
// Channels not typed yet are left out of the comparison.
QList<int> risingChannels(const Counts &counts);

} // namespace iso4406

} // namespace sd
