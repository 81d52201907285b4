/*
 * Front end that turns the T-SQL texts a station sends into forms the SQLite engine can run.
 * parseStatement sorts a text into a plain statement or a procedure call with literal arguments.
 * rewritePlainSql turns a plain text's three-part names into table names, drops (nolock) hints and
 * N prefixes, and expands table-valued function calls. substituteParameters writes argument values
 * into a body as literals. Every reader walks the text through scanToken and nextSignificant, so
 * quoted texts, comments and bracketed names are recognised the same way everywhere, and failures
 * are gathered as SQL Server provider messages.
 */
#include "Statement.h"

#include "Tokens.h"

#include "db/SqlText.h"
#include "db/Values.h"

namespace sd::labdb {

using Kind = Token::Kind;

// The word (identifier or token) at `pos`, for "Incorrect syntax near".
QString nearText(const QString &text, qsizetype pos)
{
    // Blanks and comments are skipped first, so the message names the next real token.
    const Token token = nextSignificant(text, pos);
    if (token.kind == Kind::End)
        return {};
    // A word is shown whole and anything else by its first character. At "foo bar" from 3 this
    // gives "bar", and at a quoted text only the quote.
    const qsizetype end = token.kind == Kind::Word ? token.end : token.begin + 1;
    return text.mid(token.begin, end - token.begin);
}

ProviderMessage syntaxError(const QString &near)
{
    // Error 102 with SQLSTATE 42000, as the server reports it.
    return {102, QStringLiteral("Incorrect syntax near '%1'.").arg(near), QStringLiteral("42000")};
}

// The messages for a quote or a comment that never ends.
void unclosedErrors(const QString &text, const Token &token, ProviderMessages &errors)
{
    if (text.at(token.begin) == u'/') {
        errors.append({113, QStringLiteral("Missing end comment mark '*/'."), QStringLiteral("42000")});
        return;
    }
    // An N prefix is stepped over so the quoted rest starts after the opening quote: N'abc gives
    // "abc". The server reports two messages, 105 then 102, so both are appended.
    const qsizetype quote = text.at(token.begin) == u'N' || text.at(token.begin) == u'n' ? token.begin + 1
                                                                                        : token.begin;
    const QString rest = text.mid(quote + 1);
    errors.append({105, QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(rest),
                   QStringLiteral("42000")});
    errors.append(syntaxError(rest));
}

// Reads a dotted name of up to three parts, with optional [brackets].
// Returns the parts ("" for an omitted middle part as in db..obj).
QStringList readName(const QString &text, qsizetype &pos)
{
    // The loop itself accepts any number of dotted parts, and keyOfParts rejects counts other than
    // three.
    QStringList parts;
    for (;;) {
        const Token token = scanToken(text, pos);
        if (token.kind == Kind::Word) {
            parts.append(token.in(text).toString());
            pos = token.end;
        } else if (token.kind == Kind::Bracketed) {
            // The text between the brackets is kept without them.
            parts.append(text.mid(token.begin + 1, token.end - token.begin - 2));
            pos = token.end;
        } else {
            // A non-name adds "" without advancing. In "db..obj" the second dot yields the empty
            // middle part, giving ["db", "", "obj"], and "p." ends with "", which parseStatement
            // treats as a missing name.
            parts.append(QString());
        }
        if (pos < text.size() && text.at(pos) == u'.') {
            ++pos;
            continue;
        }
        return parts;
    }
}

QString keyOfParts(const QStringList &parts)
{
    // "Lab.DBO.Samples" and "lab..samples" both give "lab.samples". "lab.x.samples" and two-part
    // names give "".
    if (parts.size() != 3 || parts[0].isEmpty() || parts[2].isEmpty())
        return {};
    if (!parts[1].isEmpty() && parts[1].compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
        return {};
    return (parts[0] + u'.' + parts[2]).toLower();
}

namespace {

// The place of a NUL character outside the text literals of `text`, or -1.
// SQLite reads a NUL as the end of a statement text where the server reads
// it as an error, so such a text is refused before it reaches SQLite.
qsizetype nulOutsideLiterals(const QString &text)
{
    // Each token except a quoted text is searched over its whole span, so a NUL inside a comment
    // or a bracketed name is found as well as a bare one, which scans as a Control token.
    for (qsizetype pos = 0; pos < text.size();) {
        const Token token = scanToken(text, pos);
        if (token.kind != Kind::Text) {
            const qsizetype nul = text.indexOf(QChar(0), token.begin);
            if (nul >= 0 && nul < token.end)
                return nul;
        }
        pos = token.end;
    }
    return -1;
}

} // namespace

QString objectKey(const QString &threePartName)
{
    qsizetype pos = 0;
    const QStringList parts = readName(threePartName, pos);
    // The name must fill the whole string: "lab.dbo.samples x" gives "".
    return pos == threePartName.size() ? keyOfParts(parts) : QString();
}

QString tableName(const QString &key)
{
    QString name = key;
    // "lab.samples" becomes "lab_samples".
    name.replace(u'.', u'_');
    return name;
}

QString renderLiteral(const QVariant &value)
{
    // Integers are written in decimal. Doubles use 17 significant digits so they read back as the
    // same value. Any other type, text included, goes through toString and sqlTextLiteral.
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
    // The literal is read as if the text began at `pos`.
    const QStringView rest = QStringView(text).sliced(qMin(pos, text.size()));
    // Token positions are relative to `rest` and are shifted back onto `text` in the next two
    // lines. A `pos` past the end gives an empty view, whose End token ends in a syntax error.
    const Token token = nextSignificant(rest, 0);
    const qsizetype begin = pos + token.begin;
    const qsizetype end = pos + token.end;
    switch (token.kind) {
    case Kind::Text:
        pos = end;
        return Literal{QVariant(textValue(rest, token))};
    case Kind::Number: {
        const QStringView number = token.in(rest);
        pos = end;
        bool ok = false;
        // A sign belongs to the number token, so "-5" is the integer -5. An integer too large for
        // qint64, such as 9223372036854775808, fails the conversion and falls through to a double.
        if (!number.contains(u'.') && !number.contains(u'e') && !number.contains(u'E')) {
            const qint64 integer = number.toLongLong(&ok);
            if (ok)
                return Literal{QVariant(integer)};
        }
        return Literal{QVariant(number.toDouble())};
    }
    case Kind::Unclosed:
        // The token is rebuilt with absolute positions because unclosedErrors indexes `text`, not
        // `rest`.
        unclosedErrors(text, Token{token.kind, begin, end}, errors);
        return std::nullopt;
    case Kind::Word:
        if (isKeyword(rest, token, QLatin1String("null"))) {
            pos = end;
            // An empty Literal is null and not default.
            return Literal{};
        }
        if (isKeyword(rest, token, QLatin1String("default"))) {
            pos = end;
            return Literal{QVariant(), true};
        }
        break;
    default:
        break;
    }
    // Anything else, such as a word, a @parameter or a symbol, is a 102 near that place.
    errors.append(syntaxError(nearText(text, begin)));
    return std::nullopt;
}

bool statementShape(const QString &sql, StatementShape &shape)
{
    // Both outputs are cleared so one StatementShape object can be reused.
    shape.key.clear();
    shape.key.reserve(sql.size());
    shape.literals.clear();
    for (qsizetype pos = 0; pos < sql.size();) {
        const Token token = scanToken(sql, pos);
        pos = token.end;
        switch (token.kind) {
        case Kind::Text:
        case Kind::Number:
            // Example: "exec p 5, 'a'" gives a key of "exec p " + \x02 + ", " + \x01 and literals
            // [(7, 8), (10, 13)]. An N'a' text is one token, so it marks and spans just like 'a'.
            shape.key += QChar(token.kind == Kind::Text ? u'\x01' : u'\x02');
            shape.literals.append({token.begin, token.end});
            break;
        case Kind::Control:
        case Kind::Unclosed:
            // The caller parses such a text in full rather than by its shape.
            return false;
        default: {
            // A literal's mark inside a comment or a quoted name would make
            // two texts of different shapes look alike.
            const QStringView verbatim = token.in(sql);
            if (verbatim.contains(u'\x01') || verbatim.contains(u'\x02'))
                return false;
            // Blanks and comments are copied verbatim, so texts that differ only in spacing have
            // different keys.
            shape.key += verbatim;
            break;
        }
        }
    }
    return true;
}

ParsedStatement parseStatement(const QString &sqlText)
{
    ParsedStatement result;
    // Surrounding blanks and any trailing semicolons go: "select 1;;" becomes "select 1".
    QString sql = sqlText.trimmed();
    while (sql.endsWith(u';'))
        sql.chop(1);

    // This runs before any other reading so a NUL never reaches SQLite. "abc" followed by a NUL
    // gives an error near 'abc', and a NUL after a blank gives an error near ''.
    if (const qsizetype nul = nulOutsideLiterals(sql); nul >= 0) {
        qsizetype word = nul; // the error names the word before the NUL
        while (word > 0 && isIdentChar(sql.at(word - 1)))
            --word;
        result.errors.append(syntaxError(sql.mid(word, nul - word)));
        return result;
    }
    Token token = nextSignificant(sql, 0);
    // A text led by one of these keywords is passed on whole as a plain statement and is not
    // checked further here.
    for (QLatin1String word : {QLatin1String("select"), QLatin1String("update"), QLatin1String("insert"),
                               QLatin1String("delete"), QLatin1String("with")}) {
        if (isKeyword(sql, token, word)) {
            result.kind = ParsedStatement::Kind::Plain;
            result.plain.sql = sql;
            return result;
        }
    }
    if (isKeyword(sql, token, QLatin1String("execute")) || isKeyword(sql, token, QLatin1String("exec")))
        token = nextSignificant(sql, token.end);

    // nextSignificant left the token at the name's first character, so readName can start there.
    qsizetype pos = token.begin;
    const QStringList parts = readName(sql, pos);
    const Token afterName = scanToken(sql, pos);
    // An open quote or comment right after a name, as in "exec p'abc", gets the unclosed messages
    // instead of 102.
    if (afterName.kind == Kind::Unclosed && !parts.constLast().isEmpty()) {
        unclosedErrors(sql, afterName, result.errors);
        return result;
    }
    // The name must end in a part and be followed by a blank, a comment or the end. "exec p(1)"
    // gives 102 near '(', and "exec" alone gives 102 near ''.
    if (parts.constLast().isEmpty()
        || (afterName.kind != Kind::End && afterName.kind != Kind::Blank && afterName.kind != Kind::Comment)) {
        result.errors.append(syntaxError(nearText(sql, pos)));
        return result;
    }
    // Brackets are already removed, and an omitted middle part stays empty: "db..p" remains
    // "db..p".
    result.call.name = parts.join(u'.');

    bool named = false;
    int index = 0;
    for (token = nextSignificant(sql, pos); token.kind != Kind::End;) {
        // `index` counts arguments from 1 for message 119.
        ++index;
        Argument argument;
        pos = token.begin;
        if (token.kind == Kind::Parameter) {
            // The name is stored without the at sign. A named argument must be followed by '=', so
            // "@a 1" gives 102 near '1'.
            argument.name = sql.mid(token.begin + 1, token.end - token.begin - 1);
            const Token equals = nextSignificant(sql, token.end);
            if (equals.kind != Kind::Symbol || sql.at(equals.begin) != u'=') {
                result.errors.append(syntaxError(nearText(sql, equals.begin)));
                return result;
            }
            pos = equals.end;
            named = true;
        } else if (token.kind == Kind::Symbol && sql.at(token.begin) == u'@') {
            result.errors.append(syntaxError(nearText(sql, token.end)));
            return result;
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
        // Every value must be a literal: text, number, null or default. "@a = @b" gives 102.
        const std::optional<Literal> literal = parseLiteral(sql, pos, result.errors);
        if (!literal)
            return result;
        argument.literal = *literal;
        result.call.arguments.append(argument);
        const Token separator = nextSignificant(sql, pos);
        if (separator.kind == Kind::End)
            break;
        if (separator.kind == Kind::Unclosed) {
            unclosedErrors(sql, separator, result.errors);
            return result;
        }
        if (separator.kind != Kind::Symbol || sql.at(separator.begin) != u',') {
            result.errors.append(syntaxError(nearText(sql, separator.begin)));
            return result;
        }
        token = nextSignificant(sql, separator.end);
        // A trailing comma, as in "p 1,", is reported near ','.
        if (token.kind == Kind::End) {
            result.errors.append(syntaxError(QStringLiteral(",")));
            return result;
        }
    }
    // Only a text whose arguments all parsed reaches here. Every early return leaves the kind at
    // its default, Invalid.
    result.kind = ParsedStatement::Kind::Procedure;
    return result;
}

// A call of a table-valued function after its name: "(literal, ...)" from
// `pos`. Its arguments, and the place after the closing parenthesis; nullopt
// when what follows is no such list (a column list, a hint).
std::optional<std::pair<QList<Literal>, qsizetype>> functionArguments(const QString &sql, qsizetype pos)
{
    const Token open = nextSignificant(sql, pos);
    if (open.kind != Kind::Symbol || sql.at(open.begin) != u'(')
        return std::nullopt;
    QList<Literal> args;
    // An empty list "()" is a call with no arguments.
    Token next = nextSignificant(sql, open.end);
    if (next.kind == Kind::Symbol && sql.at(next.begin) == u')')
        return std::pair{args, next.end};
    for (qsizetype q = open.end;;) {
        ProviderMessages ignored;
        // Failures here only mean the parenthesis is not a call, such as a column list or a
        // (nolock) hint, so the messages are thrown away.
        std::optional<Literal> literal = parseLiteral(sql, q, ignored);
        if (!literal)
            return std::nullopt;
        args.append(*literal);
        next = nextSignificant(sql, q);
        // Each literal must be followed by ')' or ','. Anything else rejects the whole list.
        if (next.kind != Kind::Symbol)
            return std::nullopt;
        if (sql.at(next.begin) == u')')
            return std::pair{args, next.end};
        if (sql.at(next.begin) != u',')
            return std::nullopt;
        q = next.end;
    }
}

// The (nolock) hint at `open` (an opening parenthesis): the place after its
// closing parenthesis, or -1.
qsizetype nolockHintEnd(const QString &sql, const Token &open)
{
    if (sql.at(open.begin) != u'(')
        return -1;
    const Token word = nextSignificant(sql, open.end);
    // Blanks and comments may sit inside, and case does not matter: "( NOLOCK )" is matched.
    if (!isKeyword(sql, word, QLatin1String("nolock")))
        return -1;
    const Token close = nextSignificant(sql, word.end);
    return close.kind == Kind::Symbol && sql.at(close.begin) == u')' ? close.end : -1;
}

std::optional<QString> rewritePlainSql(const QString &sql, const FunctionExpander &expandFunction,
                                       ProviderMessages &errors)
{
    QString out;
    out.reserve(sql.size());
    for (qsizetype pos = 0; pos < sql.size();) {
        const Token token = scanToken(sql, pos);
        switch (token.kind) {
        case Kind::Unclosed:
            unclosedErrors(sql, token, errors);
            return std::nullopt;
        case Kind::Text:
            // N'' marks a Unicode text; every text is one here.
            out += sql.at(token.begin) == u'\'' ? token.in(sql) : token.in(sql).sliced(1);
            pos = token.end;
            continue;
        case Kind::Symbol:
            if (const qsizetype end = nolockHintEnd(sql, token); end >= 0) {
                // The hint goes, with a "with" before it.
                QString trimmed = out;
                while (trimmed.endsWith(u' '))
                    trimmed.chop(1);
                if (trimmed.endsWith(QLatin1String("with"), Qt::CaseInsensitive)
                    && (trimmed.size() == 4 || !isIdentChar(trimmed.at(trimmed.size() - 5))))
                    out = trimmed.chopped(4);
                out += u' ';
                pos = end;
                continue;
            }
            break;
        case Kind::Word:
        case Kind::Bracketed: {
            const qsizetype start = pos;
            // The whole dotted name is read at once so its dots are never copied apart from it.
            // Names that are not three-part keys, keywords included, are copied as written,
            // brackets and all.
            const QStringList parts = readName(sql, pos);
            const QString key = keyOfParts(parts);
            if (key.isEmpty()) {
                out += QStringView(sql).sliced(start, pos - start);
                continue;
            }
            if (expandFunction) {
                if (const auto call = functionArguments(sql, pos)) {
                    // Any message from the expander aborts the rewrite. A nullopt result leaves
                    // `pos` after the name, so the parenthesised list is then copied as ordinary
                    // tokens.
                    const std::optional<QString> expanded = expandFunction(key, call->first, errors);
                    if (!errors.isEmpty())
                        return std::nullopt;
                    if (expanded) {
                        // The expansion is wrapped in parentheses so it stands as a subquery where
                        // the name stood.
                        out += u'(' + *expanded + u')';
                        pos = call->second;
                        continue;
                    }
                }
            }
            // Example: [Lab].[dbo].[Samples] becomes lab_samples.
            out += tableName(key);
            continue;
        }
        default:
            break;
        }
        out += token.in(sql);
        pos = token.end;
    }
    return out;
}

QString substituteParameters(const QString &body, const QList<std::pair<QString, QVariant>> &values)
{
    QString out;
    out.reserve(body.size());
    for (qsizetype pos = 0; pos < body.size();) {
        const Token token = scanToken(body, pos);
        pos = token.end;
        // Quoted texts are single tokens, so an @ inside quotes is never replaced. A parameter
        // with no matching entry is copied as written. Example: "where id = @Id" with ("id", 5)
        // gives "where id = 5". The first matching entry wins.
        if (token.kind == Kind::Parameter) {
            const QStringView name = token.in(body).sliced(1);
            const auto it = std::find_if(values.cbegin(), values.cend(), [&](const auto &entry) {
                return entry.first.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (it != values.cend()) {
                out += renderLiteral(it->second);
                continue;
            }
        }
        out += token.in(body);
    }
    return out;
}

} // namespace sd::labdb
