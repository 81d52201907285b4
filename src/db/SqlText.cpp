/*
 * Turns station values into pieces of T-SQL text. The blank-trimming helpers feed the integer
 * check and Quote_SQL_Value. bareInteger admits only null or a plain integer, and sqlTextLiteral
 * doubles apostrophes for the quoted path.
 */
#include "SqlText.h"

#include "Values.h"

#include <QRegularExpression>

#include <limits>

namespace sd {

QString trimTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    // Only spaces count as blanks; tabs and newlines stay in the text.
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    while (begin < text.size() && text.at(begin) == u' ')
        ++begin;
    return trimTrailingBlanks(text.mid(begin));
}

bool isPlainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    return number.match(text).hasMatch();
}

bool isPlainInteger(const QString &text)
{
    const bool negative = text.startsWith(u'-');
    const qsizetype first = negative || text.startsWith(u'+') ? 1 : 0;
    if (text.size() == first)
        return false;
    qint64 value = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // The limit is 2147483648, so "-2147483648" passes, and stopping early keeps long digit
        // strings from overflowing; the return then rejects that magnitude without a minus.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    return negative || value <= std::numeric_limits<qint32>::max();
}

std::optional<QString> bareInteger(const QVariant &value)
{
    if (isNull(value))
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return std::nullopt;
    const QString text = value.toString();
    // The untrimmed text is returned, so any blanks around the digits stay in the statement.
    return isPlainInteger(trimBlanks(text)) ? std::optional(text) : std::nullopt;
}

QString sqlTextLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

QString Quote_SQL_Value(const QVariant &value, const QString &dflt)
{
    if (isNull(value))
        return dflt;
    const QString text = trimBlanks(value.toString());
    if (text.isEmpty())
        return dflt;
    // For " O'Neil " this gives 'O''Neil' followed by one blank.
    return sqlTextLiteral(text) + u' ';
}

} // namespace sd
