/*
 * Converts result columns into optional 16-bit integers and local date-times, answering nullopt
 * for nulls and for anything unreadable. Whole-number types are range-checked as they are. Doubles
 * and numeric text are first rounded to the nearest integer, halves to even. Text dates go through
 * parseDateTime, which reads fixed positions.
 */
#include "ColumnValues.h"

#include "db/SqlText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace sd {

// For example, 2.5 rounds to 2 and 3.5 to 4. The text " 32767.5 " rounds to 32768 and is refused
// rather than wrapped to -32768.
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
        // The C locale reads a decimal point whatever the system's locale, so "2.5" reads the same
        // on every machine.
        number = QLocale::c().toDouble(text);
        break;
    }
    }
    // Infinity and NaN are refused here; a NaN would otherwise pass the range test, since every
    // comparison with it is false.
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
        // A plain date counts from the start of its day in local time.
        return date.isValid() ? std::optional(date.startOfDay()) : std::nullopt;
    }
    return parseDateTime(trimBlanks(value.toString()));
}

// Read position by position: a row per sample carries several dates, and
// trying format strings one after another costs more than the statement.
std::optional<QDateTime> parseDateTime(QStringView text)
{
    // Answers -1 for any non-digit. It does not check the text's length, so each call comes only
    // after a size test that covers its positions.
    const auto number = [text](qsizetype from, qsizetype digits) {
        int n = 0;
        for (qsizetype i = from; i < from + digits; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const qsizetype size = text.size();
    // yyyy-MM-dd, then " HH:mm", " HH:mm:ss", " HH:mm:ss.zzz" or the last
    // two with a T in place of the blank.
    if (size < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    // A year holding a non-digit gives -1, which QDate can accept as a valid year; hence the
    // separate test. A bad month or day already makes the date invalid.
    if (!date.isValid() || number(0, 4) < 0)
        return std::nullopt;
    if (size == 10)
        return date.startOfDay();
    const bool blank = text[10] == u' ';
    // Accepted lengths are 16 with a blank only ("2024-03-01 08:15"), 19 with seconds and 23 with
    // milliseconds. The last two take either separator, so "2024-03-01T08:15" is refused.
    if (!(blank || text[10] == u'T') || (size != 16 && size != 19 && size != 23) || (size == 16 && !blank)
        || text[13] != u':')
        return std::nullopt;
    int seconds = 0, milliseconds = 0;
    if (size >= 19) {
        if (text[16] != u':')
            return std::nullopt;
        seconds = number(17, 2);
    }
    if (size == 23) {
        if (text[19] != u'.')
            return std::nullopt;
        milliseconds = number(20, 3);
    }
    const int hours = number(11, 2), minutes = number(14, 2);
    if (hours < 0 || minutes < 0 || seconds < 0 || milliseconds < 0)
        return std::nullopt;
    const QTime time(hours, minutes, seconds, milliseconds);
    // QTime refuses hours above 23 and minutes or seconds above 59, such as "24:00".
    if (!time.isValid())
        return std::nullopt;
    const QDateTime dateTime(date, time);
    return dateTime.isValid() ? std::optional(dateTime) : std::nullopt;
}

bool isNumericText(const QString &text)
{
    // trimBlanks strips the blanks, so isPlainNumber judges only the number itself.
    return isPlainNumber(trimBlanks(text));
}

} // namespace sd
