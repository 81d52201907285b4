#pragma once

#include "db/SqlText.h"
#include "db/Values.h"

#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

// Small conversions shared by the weight and particle-count records.
namespace sd::records {

// A text as a number under the station's regional number format.
inline std::optional<double> localNumber(const QString &text)
{
    bool ok = false;
    const double number = QLocale().toDouble(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// A value in its plain text form, the way the station writes it: text
// unchanged, numbers in ordinary decimal text with the regional decimal
// sign (no group separators), null as empty text.
inline QString plainText(const QVariant &value)
{
    if (isNull(value))
        return {};
    if (isText(value) || value.typeId() == QMetaType::Bool)
        return value.toString();
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    bool integral = false;
    const qlonglong whole = value.toLongLong(&integral);
    if (integral && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return locale.toString(whole);
    return locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

} // namespace sd::records
