#include "Statement.h"

#include "db/SqlText.h"
#include "db/Values.h"

namespace sd::labdb {

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$';
}

void skipBlanks(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
}

// The word (identifier or token) at `pos`, for "Incorrect syntax near".
QString tokenAt(const QString &text, qsizetype pos)
{
    qsizetype p = pos;
    skipBlanks(text, p);
    if (p >= text.size())
        return {};
    qsizetype end = p;
    while (end < text.size() && isIdentChar(text.at(end)))
        ++end;
    return end == p ? QString(text.at(p)) : text.mid(p, end - p);
}

ProviderMessage syntaxError(const QString &near)
{
    return {102, QStringLiteral("Incorrect syntax near '%1'.").arg(near), QStringLiteral("42000")};
}

// Reads a dotted name of up to three parts, with optional [brackets].
// Returns the parts ("" for an omitted middle part as in db..obj).
QStringList readName(const QString &text, qsizetype &pos)
{
    QStringList parts;
    for (;;) {
        QString part;
        if (pos < text.size() && text.at(pos) == u'[') {
            const qsizetype close = text.indexOf(u']', pos + 1);
            if (close < 0)
                return {};
            part = text.mid(pos + 1, close - pos - 1);
            pos = close + 1;
        } else {
            const qsizetype start = pos;
            while (pos < text.size() && isIdentChar(text.at(pos)))
                ++pos;
            part = text.mid(start, pos - start);
        }
        parts.append(part);
        if (pos < text.size() && text.at(pos) == u'.') {
            ++pos;
            continue;
        }
        return parts;
    }
}

QString keyOfParts(const QStringList &parts)
{
    if (parts.size() != 3 || parts[0].isEmpty() || parts[2].isEmpty())
        return {};
    if (!parts[1].isEmpty() && parts[1].compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
        return {};
    return (parts[0] + u'.' + parts[2]).toLower();
}

bool startsWithWord(const QString &text, qsizetype pos, QLatin1String word)
{
    if (text.size() - pos < word.size())
        return false;
    if (QStringView(text).mid(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    return pos + word.size() == text.size() || !isIdentChar(text.at(pos + word.size()));
}

// Copies a quoted literal starting at `pos` into `out`, unchanged.
bool copyQuoted(const QString &text, qsizetype &pos, QString &out, ProviderMessages &errors)
{
    const QChar quote = text.at(pos);
    qsizetype p = pos + 1;
    for (;;) {
        const qsizetype close = text.indexOf(quote, p);
        if (close < 0) {
            const QString rest = text.mid(pos + 1);
            errors.append({105, QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(rest),
                           QStringLiteral("42000")});
            errors.append(syntaxError(rest));
            return false;
        }
        if (close + 1 < text.size() && text.at(close + 1) == quote) {
            p = close + 2;
            continue;
        }
        out += text.mid(pos, close + 1 - pos);
        pos = close + 1;
        return true;
    }
}

// The place of a NUL character outside the literals of `text`, or -1. SQLite
// reads a NUL as the end of a statement text where the server reads it as
// an error, so such a text is refused before it reaches SQLite.
qsizetype nulOutsideLiterals(const QString &text)
{
    QString ignored;
    ProviderMessages unclosed; // an unclosed literal is reported where it is read
    for (qsizetype pos = 0; pos < text.size();) {
        const QChar c = text.at(pos);
        if (c == u'\'' || c == u'"') {
            if (!copyQuoted(text, pos, ignored, unclosed))
                return -1;
            continue;
        }
        if (c.isNull())
            return pos;
        ++pos;
    }
    return -1;
}

} // namespace

QString objectKey(const QString &threePartName)
{
    qsizetype pos = 0;
    const QStringList parts = readName(threePartName, pos);
    return pos == threePartName.size() ? keyOfParts(parts) : QString();
}

QString tableName(const QString &key)
{
    QString name = key;
    name.replace(u'.', u'_');
    return name;
}

QString renderLiteral(const QVariant &value)
{
    if (isNull(value))
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return sqlTextLiteral(value.toString());
    }
}

std::optional<Literal> parseLiteral(const QString &text, qsizetype &pos, ProviderMessages &errors)
{
    skipBlanks(text, pos);
    if (pos >= text.size()) {
        errors.append(syntaxError(QString()));
        return std::nullopt;
    }
    qsizetype p = pos;
    if ((text.at(p) == u'N' || text.at(p) == u'n') && p + 1 < text.size() && text.at(p + 1) == u'\'')
        ++p;
    if (text.at(p) == u'\'') {
        QString quoted;
        if (!copyQuoted(text, p, quoted, errors))
            return std::nullopt;
        pos = p;
        return Literal{QVariant(quoted.mid(1, quoted.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")))};
    }
    if (startsWithWord(text, p, QLatin1String("null"))) {
        pos = p + 4;
        return Literal{};
    }
    if (startsWithWord(text, p, QLatin1String("default"))) {
        pos = p + 7;
        return Literal{QVariant(), true};
    }
    // A number: optional sign, digits, optional fraction and exponent.
    qsizetype end = p;
    if (end < text.size() && (text.at(end) == u'-' || text.at(end) == u'+'))
        ++end;
    const qsizetype digitsStart = end;
    bool fraction = false;
    while (end < text.size() && (text.at(end).isDigit() || (text.at(end) == u'.' && !fraction))) {
        fraction = fraction || text.at(end) == u'.';
        ++end;
    }
    if (end > digitsStart && end < text.size() && (text.at(end) == u'e' || text.at(end) == u'E')) {
        qsizetype e = end + 1;
        if (e < text.size() && (text.at(e) == u'-' || text.at(e) == u'+'))
            ++e;
        if (e < text.size() && text.at(e).isDigit()) {
            while (e < text.size() && text.at(e).isDigit())
                ++e;
            end = e;
            fraction = true;
        }
    }
    const QString number = text.mid(p, end - p);
    const bool hasDigit = std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
    if (!hasDigit || (end < text.size() && isIdentChar(text.at(end)))) {
        errors.append(syntaxError(tokenAt(text, p)));
        return std::nullopt;
    }
    pos = end;
    bool ok = false;
    if (!fraction) {
        const qint64 integer = number.toLongLong(&ok);
        if (ok)
            return Literal{QVariant(integer)};
    }
    return Literal{QVariant(number.toDouble())};
}

bool statementShape(const QString &sql, StatementShape &shape)
{
    shape.key.clear();
    shape.key.reserve(sql.size());
    shape.literals.clear();
    const qsizetype n = sql.size();
    const auto digitAt = [&](qsizetype p) { return p < n && sql.at(p).isDigit(); };
    for (qsizetype pos = 0; pos < n;) {
        const QChar c = sql.at(pos);
        const bool wordStart = pos == 0 || !isIdentChar(sql.at(pos - 1));
        if (c == u'\'' || (wordStart && (c == u'N' || c == u'n') && pos + 1 < n && sql.at(pos + 1) == u'\'')) {
            const qsizetype begin = pos;
            qsizetype p = c == u'\'' ? pos + 1 : pos + 2;
            for (;;) {
                const qsizetype close = sql.indexOf(u'\'', p);
                if (close < 0)
                    return false;
                if (close + 1 < n && sql.at(close + 1) == u'\'') {
                    p = close + 2;
                    continue;
                }
                pos = close + 1;
                break;
            }
            shape.key += QChar(u'\x01');
            shape.literals.append({begin, pos});
            continue;
        }
        const bool sign = c == u'-' || c == u'+';
        const bool numberStart = c.isDigit() || ((sign || c == u'.') && digitAt(pos + 1))
                                 || (sign && pos + 1 < n && sql.at(pos + 1) == u'.' && digitAt(pos + 2));
        if (wordStart && numberStart) {
            // As parseLiteral reads a number: sign, digits with at most one
            // point, an exponent.
            const qsizetype begin = pos;
            qsizetype p = pos + (sign ? 1 : 0);
            bool point = false;
            while (p < n && (sql.at(p).isDigit() || (sql.at(p) == u'.' && !point))) {
                point = point || sql.at(p) == u'.';
                ++p;
            }
            if (p < n && (sql.at(p) == u'e' || sql.at(p) == u'E')) {
                qsizetype e = p + 1;
                if (e < n && (sql.at(e) == u'-' || sql.at(e) == u'+'))
                    ++e;
                if (digitAt(e)) {
                    while (digitAt(e))
                        ++e;
                    p = e;
                }
            }
            if (p < n && isIdentChar(sql.at(p)))
                return false;
            shape.key += QChar(u'\x02');
            shape.literals.append({begin, p});
            pos = p;
            continue;
        }
        if (c == u'[' || c == u'"' || (c.unicode() < 0x20 && !c.isSpace()))
            return false;
        shape.key += c;
        ++pos;
    }
    return true;
}

ParsedStatement parseStatement(const QString &sqlText)
{
    ParsedStatement result;
    QString sql = sqlText.trimmed();
    while (sql.endsWith(u';'))
        sql.chop(1);
    qsizetype pos = 0;
    skipBlanks(sql, pos);

    if (const qsizetype nul = nulOutsideLiterals(sql); nul >= 0) {
        qsizetype word = nul; // the error names the word before the NUL
        while (word > 0 && isIdentChar(sql.at(word - 1)))
            --word;
        result.errors.append(syntaxError(sql.mid(word, nul - word)));
        return result;
    }
    for (QLatin1String word : {QLatin1String("select"), QLatin1String("update"), QLatin1String("insert"),
                               QLatin1String("delete"), QLatin1String("with")}) {
        if (startsWithWord(sql, pos, word)) {
            result.kind = ParsedStatement::Kind::Plain;
            result.plain.sql = sql;
            return result;
        }
    }
    if (startsWithWord(sql, pos, QLatin1String("execute")))
        pos += 7;
    else if (startsWithWord(sql, pos, QLatin1String("exec")))
        pos += 4;
    skipBlanks(sql, pos);

    const qsizetype nameStart = pos;
    const QStringList parts = readName(sql, pos);
    if (parts.isEmpty() || parts.constLast().isEmpty() || (pos < sql.size() && !sql.at(pos).isSpace())) {
        result.errors.append(syntaxError(tokenAt(sql, parts.isEmpty() ? nameStart : pos)));
        return result;
    }
    result.call.name = parts.join(u'.');

    bool named = false;
    int index = 0;
    skipBlanks(sql, pos);
    while (pos < sql.size()) {
        ++index;
        Argument argument;
        if (sql.at(pos) == u'@') {
            const qsizetype start = ++pos;
            while (pos < sql.size() && isIdentChar(sql.at(pos)))
                ++pos;
            argument.name = sql.mid(start, pos - start);
            skipBlanks(sql, pos);
            if (argument.name.isEmpty() || pos >= sql.size() || sql.at(pos) != u'=') {
                result.errors.append(syntaxError(tokenAt(sql, pos)));
                return result;
            }
            ++pos;
            named = true;
        } else if (named) {
            result.errors.append({119,
                                  QStringLiteral("Must pass parameter number %1 and subsequent parameters as "
                                                 "'@name = value'. After the form '@name = value' has been used, "
                                                 "all subsequent parameters must be passed in the form "
                                                 "'@name = value'.")
                                      .arg(index),
                                  QStringLiteral("42000")});
            return result;
        }
        const std::optional<Literal> literal = parseLiteral(sql, pos, result.errors);
        if (!literal)
            return result;
        argument.literal = *literal;
        result.call.arguments.append(argument);
        skipBlanks(sql, pos);
        if (pos >= sql.size())
            break;
        if (sql.at(pos) != u',') {
            result.errors.append(syntaxError(tokenAt(sql, pos)));
            return result;
        }
        ++pos;
        skipBlanks(sql, pos);
        if (pos >= sql.size()) {
            result.errors.append(syntaxError(QStringLiteral(",")));
            return result;
        }
    }
    result.kind = ParsedStatement::Kind::Procedure;
    return result;
}

std::optional<QString> rewritePlainSql(const QString &sql, const FunctionExpander &expandFunction,
                                       ProviderMessages &errors)
{
    QString out;
    out.reserve(sql.size());
    qsizetype pos = 0;
    const qsizetype n = sql.size();
    while (pos < n) {
        const QChar c = sql.at(pos);
        if (c == u'\'' || c == u'"') {
            if (!copyQuoted(sql, pos, out, errors))
                return std::nullopt;
            continue;
        }
        if (c == u'-' && pos + 1 < n && sql.at(pos + 1) == u'-') {
            const qsizetype eol = sql.indexOf(u'\n', pos);
            const qsizetype end = eol < 0 ? n : eol;
            out += sql.mid(pos, end - pos);
            pos = end;
            continue;
        }
        if (c == u'(') {
            // The (nolock) hint, with or without a preceding "with".
            qsizetype p = pos + 1;
            skipBlanks(sql, p);
            if (startsWithWord(sql, p, QLatin1String("nolock"))) {
                p += 6;
                skipBlanks(sql, p);
                if (p < n && sql.at(p) == u')') {
                    QString trimmed = out;
                    while (trimmed.endsWith(u' '))
                        trimmed.chop(1);
                    if (trimmed.endsWith(QLatin1String("with"), Qt::CaseInsensitive)
                        && (trimmed.size() == 4 || !isIdentChar(trimmed.at(trimmed.size() - 5))))
                        out = trimmed.chopped(4);
                    out += u' ';
                    pos = p + 1;
                    continue;
                }
            }
        }
        if ((c == u'N' || c == u'n') && pos + 1 < n && sql.at(pos + 1) == u'\''
            && (pos == 0 || !isIdentChar(sql.at(pos - 1)))) {
            ++pos;
            continue;
        }
        if (isIdentChar(c) || c == u'[') {
            if (pos > 0 && (isIdentChar(sql.at(pos - 1)) || sql.at(pos - 1) == u'@')) {
                out += c;
                ++pos;
                continue;
            }
            const qsizetype start = pos;
            const QStringList parts = readName(sql, pos);
            if (pos == start) {
                out += c;
                ++pos;
                continue;
            }
            const QString key = keyOfParts(parts);
            if (key.isEmpty()) {
                out += sql.mid(start, pos - start);
                continue;
            }
            qsizetype p = pos;
            skipBlanks(sql, p);
            if (p < n && sql.at(p) == u'(' && expandFunction) {
                // A possible table-valued function call: read its literal
                // arguments and let the catalogue expand it. Anything else in
                // parentheses (a column list, a hint) leaves a table name.
                qsizetype q = p + 1;
                QList<Literal> args;
                ProviderMessages argErrors;
                bool ok = true;
                skipBlanks(sql, q);
                if (q < n && sql.at(q) == u')') {
                    ++q;
                } else {
                    for (;;) {
                        std::optional<Literal> literal = parseLiteral(sql, q, argErrors);
                        if (!literal) {
                            ok = false;
                            break;
                        }
                        args.append(*literal);
                        skipBlanks(sql, q);
                        if (q < n && sql.at(q) == u',') {
                            ++q;
                            continue;
                        }
                        ok = q < n && sql.at(q) == u')';
                        ++q;
                        break;
                    }
                }
                if (ok) {
                    const std::optional<QString> expanded = expandFunction(key, args, errors);
                    if (!errors.isEmpty())
                        return std::nullopt;
                    if (expanded) {
                        out += u'(' + *expanded + u')';
                        pos = q;
                        continue;
                    }
                }
            }
            out += tableName(key);
            continue;
        }
        out += c;
        ++pos;
    }
    return out;
}

QString substituteParameters(const QString &body, const QList<std::pair<QString, QVariant>> &values)
{
    QString out;
    qsizetype pos = 0;
    const qsizetype n = body.size();
    ProviderMessages ignored;
    while (pos < n) {
        const QChar c = body.at(pos);
        if (c == u'\'') {
            if (!copyQuoted(body, pos, out, ignored))
                return out + body.mid(pos);
            continue;
        }
        if (c == u'@') {
            qsizetype end = pos + 1;
            while (end < n && isIdentChar(body.at(end)))
                ++end;
            const QString name = body.mid(pos + 1, end - pos - 1);
            const auto it = std::find_if(values.cbegin(), values.cend(), [&](const auto &entry) {
                return entry.first.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (it != values.cend()) {
                out += renderLiteral(it->second);
                pos = end;
                continue;
            }
        }
        out += c;
        ++pos;
    }
    return out;
}

} // namespace sd::labdb
