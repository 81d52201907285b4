#include "ColumnValues.h"

#include "db/SqlText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace sd {

std::optional<qint16> columnInt16(const QVariant &value)
{
    if (isNull(value))
        return std::nullopt;

    double number = 0;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        bool ok = false;
        const qlonglong whole = value.toLongLong(&ok);
        if (!ok || whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max())
            return std::nullopt;
        return qint16(whole);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble();
        break;
    default: {
        const QString text = trimBlanks(value.toString());
        if (!isNumericText(text))
            return std::nullopt;
        number = QLocale::c().toDouble(text);
        break;
    }
    }
    if (!std::isfinite(number))
        return std::nullopt;
    const double rounded = std::nearbyint(number); // halves to even
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(rounded);
}

std::optional<QDateTime> columnDateTime(const QVariant &value)
{
    if (isNull(value))
        return std::nullopt;
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? std::optional(dateTime) : std::nullopt;
    }
    if (value.metaType().id() == QMetaType::QDate) {
        const QDate date = value.toDate();
        return date.isValid() ? std::optional(date.startOfDay()) : std::nullopt;
    }
    const QString text = trimBlanks(value.toString());
    static const QString formats[] = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),        QStringLiteral("yyyy-MM-dd"),
    };
    for (const QString &format : formats) {
        const QDateTime dateTime = QDateTime::fromString(text, format);
        if (dateTime.isValid())
            return dateTime;
    }
    return std::nullopt;
}

bool isNumericText(const QString &text)
{
    return isPlainNumber(trimBlanks(text));
}

} // namespace sd
