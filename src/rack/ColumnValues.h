#pragma once

#include "db/Values.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace sd {

// Conversions of result columns as the rack and screening records read
// them. A null column is an invalid QVariant.

// The value as a 16-bit integer, rounding halves to even as the lab's
// integer conversion does; nullopt when it is null, not a number or outside
// -32768..32767 (never wrapped).
std::optional<qint16> columnInt16(const QVariant &value);

// The value as a date and time (a date-time value, or text such as
// "2024-03-01 08:15:00.000" in local time); nullopt when it is null or
// cannot be read.
std::optional<QDateTime> columnDateTime(const QVariant &value);
// A text in one of the forms yyyy-MM-dd, yyyy-MM-dd HH:mm, and
// yyyy-MM-dd[ T]HH:mm:ss[.zzz], in local time; nullopt for anything else.
std::optional<QDateTime> parseDateTime(QStringView text);

// Whether a text is a decimal number (blanks around it allowed), such as
// "812", "-1" or "2.5".
bool isNumericText(const QString &text);

} // namespace sd
