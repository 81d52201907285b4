/*
 * Parses ODBC-style connection strings into attributes with their value positions, and builds
 * lookup, password detection, masking and brace quoting on that parse. The parser walks key=value
 * elements from left to right. maskConnectionPasswords overwrites PWD and Password values in place
 * using the recorded spans, then applies two regular expressions for libpq and URL forms.
 */
#include "ConnectionString.h"

#include <QRegularExpression>

namespace sd {

QList<ConnectionAttribute> connectionAttributes(const QString &connectionString)
{
    QList<ConnectionAttribute> attributes;
    qsizetype i = 0;
    const qsizetype n = connectionString.size();
    while (i < n) {
        const qsizetype eq = connectionString.indexOf(u'=', i);
        if (eq < 0)
            break;
        // Empty elements, and an element without a value, before a key are
        // skipped as a driver skips them.
        const qsizetype lastSemicolon = connectionString.lastIndexOf(u';', eq);
        // Starting after the last semicolon before '=' drops any elements without '=': in "a;b=1",
        // the name becomes "b" and "a" is skipped.
        if (lastSemicolon >= i)
            i = lastSemicolon + 1;
        ConnectionAttribute attribute;
        attribute.name = connectionString.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < n && connectionString.at(j) == u' ')
            ++j;
        // Only spaces are skipped, so the recorded span, and therefore the mask, starts at the
        // value's first non-blank character.
        attribute.valueStart = j;
        // Inside braces each character is copied until a lone '}', and "}}" yields a single '}':
        // "{a}}b}" reads as "a}b".
        if (j < n && connectionString.at(j) == u'{') {
            qsizetype k = j + 1;
            for (; k < n; ++k) {
                if (connectionString.at(k) != u'}') {
                    attribute.value += connectionString.at(k);
                } else if (k + 1 < n && connectionString.at(k + 1) == u'}') {
                    attribute.value += u'}';
                    ++k;
                } else {
                    break;
                }
            }
            // Whatever stands between the closing brace and the next
            // semicolon belongs to this attribute too.
            j = connectionString.indexOf(u';', k);
            // With no further semicolon, the value runs to the end of the string.
            j = j < 0 ? n : j;
        } else {
            const qsizetype semi = connectionString.indexOf(u';', j);
            const qsizetype end = semi < 0 ? n : semi;
            attribute.value = connectionString.mid(j, end - j).trimmed();
            j = end;
        }
        // "Key=" yields an empty but non-null value, so connectionAttribute can tell a present but
        // empty key from an absent one, which returns null.
        if (attribute.value.isNull())
            attribute.value = QStringLiteral("");
        attribute.valueEnd = j;
        attributes.append(attribute);
        // Steps past the semicolon that ended this attribute.
        i = j + 1;
    }
    return attributes;
}

QString connectionAttribute(const QString &connectionString, const QString &key)
{
    // When a key appears more than once, the first match wins.
    for (const ConnectionAttribute &attribute : connectionAttributes(connectionString))
        if (attribute.name.compare(key, Qt::CaseInsensitive) == 0)
            return attribute.value;
    return {};
}

bool hasPasswordAttribute(const QString &connectionString)
{
    // An attribute present with an empty value does not count as a password.
    for (const ConnectionAttribute &attribute : connectionAttributes(connectionString))
        if ((attribute.name.compare(u"PWD", Qt::CaseInsensitive) == 0
             || attribute.name.compare(u"Password", Qt::CaseInsensitive) == 0)
            && !attribute.value.isEmpty())
            return true;
    return false;
}

QString maskConnectionPasswords(const QString &connectionString)
{
    const QString mask = QStringLiteral("*****");
    QString masked = connectionString;
    const QList<ConnectionAttribute> attributes = connectionAttributes(connectionString);
    // From the last to the first, so the earlier positions stay valid.
    for (auto it = attributes.crbegin(); it != attributes.crend(); ++it)
        if (it->name.compare(u"PWD", Qt::CaseInsensitive) == 0 || it->name.compare(u"Password", Qt::CaseInsensitive) == 0)
            masked.replace(it->valueStart, it->valueEnd - it->valueStart, mask);
    // libpq's key/value form and a URL's query (password=..., quoted or
    // not), and the password of a URL's user (postgresql://user:pw@host).
    static const QRegularExpression keyValue(QStringLiteral("(\\bpassword\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|[^\\s;&]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression url(QStringLiteral("(\\b[a-z][a-z0-9+.-]*://[^:@/\\s]*):[^@/\\s]*@"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Group 1 keeps "password" and the '=' with its blanks, and only the value is replaced; an
    // ODBC Password value masked above matches again and stays "*****".
    masked.replace(keyValue, QStringLiteral("\\1") + mask);
    masked.replace(url, QStringLiteral("\\1:") + mask + u'@');
    return masked;
}

QString bracedValue(const QString &value)
{
    QString doubled = value;
    // Doubling closing braces is the inverse of the parser: "a}b" becomes "{a}}b}" and reads back
    // as "a}b".
    doubled.replace(u'}', QStringLiteral("}}"));
    return u'{' + doubled + u'}';
}

} // namespace sd
