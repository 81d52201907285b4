#include "SqlText.h"

#include "Values.h"

#include <QRegularExpression>

namespace sd {

QString trimTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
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
    return sqlTextLiteral(text) + u' ';
}

} // namespace sd
