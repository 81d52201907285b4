#include "ServerText.h"

#include "LabEngine.h"
#include "Routines.h"
#include "ServerErrors.h"
#include "SqlFunctions.h"
#include "Statement.h"
#include "Tokens.h"

#include "db/Values.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace sd::labdb {

namespace {

using Kind = Token::Kind;

const QString State = QStringLiteral("42000");

// The server's type numbers for the literals the station writes.
constexpr unsigned Unknown = 0, Int8 = 20, Float8 = 701, Numeric = 1700;

// T-SQL's functions under the server's names.
const QHash<QString, QByteArray> &serverFunctions()
{
    static const QHash<QString, QByteArray> names = {
        {QStringLiteral("charindex"), "lab.charindex"},
        {QStringLiteral("isnull"), "coalesce"},
        {QStringLiteral("getdate"), "lab.getdate"},
    };
    return names;
}

// The functions the embedded lab database knows (SQLite's and the lab's
// own), in lower case: the only ones a station's plain text may call on
// the server too, so that both engines refuse the same calls (the server's
// set_config, large objects and the like included).
const QSet<QString> &embeddedFunctionNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> found;
        LabEngine engine;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            registerFunctions(db, &engine);
            sqlite3_stmt *list = nullptr;
            sqlite3_prepare_v2(db, "select name from pragma_function_list", -1, &list, nullptr);
            while (list && sqlite3_step(list) == SQLITE_ROW)
                found.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0))).toLower());
            sqlite3_finalize(list);
        }
        sqlite3_close_v2(db);
        return found;
    }();
    return names;
}

// Whether the parenthesis at `open` closes on a common table's "as (":
// the column list of `with name (columns) as (select ...)`.
bool closesOnCommonTable(const QString &sql, const Token &open)
{
    int depth = 0;
    for (qsizetype pos = open.begin; pos < sql.size();) {
        const Token token = scanToken(sql, pos);
        pos = token.end;
        if (token.kind == Kind::End)
            return false;
        if (token.kind != Kind::Symbol)
            continue;
        if (sql.at(token.begin) == u'(')
            ++depth;
        else if (sql.at(token.begin) == u')' && --depth == 0) {
            const Token as = nextSignificant(sql, pos);
            const Token body = nextSignificant(sql, as.end);
            return isKeyword(sql, as, QLatin1String("as"))
                   && ((body.kind == Kind::Symbol && sql.at(body.begin) == u'(')
                       || isKeyword(sql, body, QLatin1String("not"))
                       || isKeyword(sql, body, QLatin1String("materialized")));
        }
    }
    return false;
}

// Whether a word followed by the parenthesis `open` is a call the station
// may make: a function the embedded lab database knows, one of SQL's own
// words (cast, exists, in, ...) that a parenthesis follows, or no call at
// all (a table's (nolock) hint, a common table's column list).
bool mayCall(const QString &sql, const Token &word, const Token &open)
{
    const QByteArray utf8 = word.in(sql).toUtf8();
    return sqlite3_keyword_check(utf8.constData(), int(utf8.size()))
           || embeddedFunctionNames().contains(word.in(sql).toString().toLower())
           || nolockHintEnd(sql, open) >= 0 || closesOnCommonTable(sql, open);
}

// A name quoted for the server, in its lower case: T-SQL's names ignore
// letter case, the server's schema is written unquoted.
QByteArray quotedName(const QString &name)
{
    QString lower = name.toLower();
    return '"' + lower.replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
}

QByteArray quotedKey(const QString &key)
{
    return quotedName(key.section(u'.', 0, 0)) + '.' + quotedName(key.section(u'.', 1));
}

// A name token's text without its brackets or quotes.
QString bareName(const QString &sql, const Token &token)
{
    QStringView text = token.in(sql);
    if (token.kind == Kind::Bracketed)
        return text.sliced(1, text.size() - 2).toString();
    if (token.kind == Kind::DoubleQuoted)
        return text.sliced(1, text.size() - 2).toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text.toString();
}

ProviderMessage permissionDenied(const QString &action, const QString &key)
{
    const QString database = key.contains(u'.') ? key.section(u'.', 0, 0) : QStringLiteral("lab");
    const QString object = key.contains(u'.') ? key.section(u'.', 1) : key;
    return {229,
            QStringLiteral("The %1 permission was denied on the object '%2', database '%3', schema 'dbo'.")
                .arg(action, object, database),
            State};
}

// What a station may not send in a plain text, found before the server sees
// it; nullopt when the text may go.
std::optional<ProviderMessage> refusal(const QString &sql)
{
    for (qsizetype pos = 0; pos < sql.size();) {
        const Token token = scanToken(sql, pos);
        pos = token.end;
        if (token.kind == Kind::Symbol && sql.at(token.begin) == u';') {
            Token next = nextSignificant(sql, pos);
            while (next.kind == Kind::Symbol && sql.at(next.begin) == u';')
                next = nextSignificant(sql, next.end);
            if (next.kind != Kind::End)
                return syntaxError(nearText(sql, next.begin));
            continue;
        }
        const bool name = token.kind == Kind::Word || token.kind == Kind::Bracketed
                          || token.kind == Kind::DoubleQuoted;
        if (name)
            if (std::optional<ProviderMessage> denied = secretColumnDenial(bareName(sql, token)))
                return denied;
        for (QLatin1String verb : {QLatin1String("insert"), QLatin1String("delete")}) {
            if (!isKeyword(sql, token, verb))
                continue;
            Token target = nextSignificant(sql, pos);
            if (isKeyword(sql, target, QLatin1String("into")) || isKeyword(sql, target, QLatin1String("from")))
                target = nextSignificant(sql, target.end);
            qsizetype at = target.begin;
            const QStringList parts = readName(sql, at);
            const QString key = keyOfParts(parts);
            return permissionDenied(QString(verb).toUpper(), key.isEmpty() ? parts.constLast() : key);
        }
    }
    return std::nullopt;
}

class Writer
{
public:
    explicit Writer(ServerText &text)
        : m_text(text)
    {
    }

    void bind(const QVariant &value, unsigned type)
    {
        m_text.values.append(value);
        m_text.types.append(type);
        m_text.sql += '$' + QByteArray::number(m_text.values.size());
    }

    // A number as a parameter, sent as written so that the server reads
    // its digits exactly; a signed one keeps its sign as an operator
    // ("lab_id -5" stays an expression).
    void bindNumber(QStringView number)
    {
        if (number.startsWith(u'-') || number.startsWith(u'+'))
            m_text.sql += '+';
        bool integer = false;
        [[maybe_unused]] const qint64 value = number.toLongLong(&integer);
        const bool exponent = number.contains(u'e') || number.contains(u'E');
        bind(QVariant(number.toString()), integer ? Int8 : exponent ? Float8 : Numeric);
    }

    // A table-valued function's call with its arguments bound as its
    // declared parameters, defaults filled in.
    bool call(const QString &key, const Routine &routine, const QList<Literal> &args, ProviderMessages &errors)
    {
        QList<Argument> arguments;
        for (const Literal &literal : args)
            arguments.append({QString(), literal});
        const std::optional<BoundValues> values = Routines::bind(routine, arguments, errors);
        if (!values)
            return false;
        m_text.sql += quotedKey(key) + '(';
        for (qsizetype i = 0; i < values->size(); ++i) {
            if (i > 0)
                m_text.sql += ", ";
            bind(values->at(i).second, Unknown);
        }
        m_text.sql += ')';
        return true;
    }

    // A blank between a parameter and a word written right after its
    // literal ('N'Order): the server would read $2Order as one token.
    void separate(const QString &sql, qsizetype pos)
    {
        if (pos < sql.size() && isIdentChar(sql.at(pos)))
            m_text.sql += ' ';
    }

    void append(QStringView text) { m_text.sql += text.toUtf8(); }
    void append(const QByteArray &text) { m_text.sql += text; }
    // Drops a "with" written last, for the hint that goes.
    void dropTrailingWith()
    {
        QByteArray &sql = m_text.sql;
        qsizetype end = sql.size();
        while (end > 0 && sql.at(end - 1) == ' ')
            --end;
        const bool with = end >= 4 && qstrnicmp(sql.constData() + end - 4, "with", 4) == 0
                          && (end == 4 || !isIdentChar(QChar::fromLatin1(sql.at(end - 5))));
        if (with)
            sql.truncate(end - 4);
    }

private:
    ServerText &m_text;
};

// Every column of the embedded lab database's tables, views and
// table-valued functions by "db.object", as its schema spells them.
QHash<QString, QStringList> readEmbeddedColumns()
{
    QHash<QString, QStringList> columns;
    LabEngine functions;
    sqlite3 *db = nullptr;
    QString error;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return columns;
    }
    registerFunctions(db, &functions);
    createEmbeddedSchema(db, &error);
    const auto names = [db](const QByteArray &sql) {
        QStringList result;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                result.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
        sqlite3_finalize(stmt);
        return result;
    };
    sqlite3_stmt *objects = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_schema where type in ('table', 'view')", -1, &objects, nullptr);
    while (objects && sqlite3_step(objects) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(objects, 0)));
        const auto [database, object] = databaseAndObject(table);
        columns.insert((database + u'.' + object).toLower(),
                       names("select * from \"" + table.toUtf8().replace('"', "\"\"") + '"'));
    }
    sqlite3_finalize(objects);
    for (const Routine *routine : Routines::builtIn().all()) {
        if (routine->kind != Routine::Kind::Function)
            continue;
        BoundValues nulls;
        for (const Parameter &parameter : routine->parameters)
            nulls.append({parameter.name, QVariant()});
        columns.insert(routine->key, names("select * from (" + substituteParameters(routine->body, nulls).toUtf8() + ')'));
    }
    sqlite3_close_v2(db);
    return columns;
}

} // namespace

std::optional<ServerText> serverPlainText(const QString &sql, ProviderMessages &errors)
{
    if (const std::optional<ProviderMessage> refused = refusal(sql)) {
        errors.append(*refused);
        return std::nullopt;
    }
    ServerText text;
    Writer out(text);
    for (qsizetype pos = 0; pos < sql.size();) {
        const Token token = scanToken(sql, pos);
        switch (token.kind) {
        case Kind::Unclosed:
            unclosedErrors(sql, token, errors);
            return std::nullopt;
        case Kind::Text:
            out.bind(QVariant(textValue(sql, token)), Unknown);
            pos = token.end;
            out.separate(sql, pos);
            continue;
        case Kind::Number:
            out.bindNumber(token.in(sql));
            pos = token.end;
            out.separate(sql, pos);
            continue;
        case Kind::Comment:
            out.append(QByteArray(" "));
            pos = token.end;
            continue;
        case Kind::Symbol:
            if (const qsizetype end = nolockHintEnd(sql, token); end >= 0) {
                out.dropTrailingWith();
                out.append(QByteArray(" "));
                pos = end;
                continue;
            }
            break;
        case Kind::Word:
            if (isKeyword(sql, token, QLatin1String("as"))) {
                const Token alias = nextSignificant(sql, token.end);
                if (alias.kind == Kind::Word || alias.kind == Kind::Bracketed || alias.kind == Kind::DoubleQuoted)
                    text.aliases.append(bareName(sql, alias));
            }
            Q_FALLTHROUGH();
        case Kind::Bracketed:
        case Kind::DoubleQuoted: {
            const qsizetype start = pos;
            const QString key = keyOfParts(readName(sql, pos));
            if (key.isEmpty()) {
                // Not an object of the lab database: the one token, a
                // T-SQL function under the server's name.
                pos = token.end;
                const bool called = nextSignificant(sql, pos).kind == Kind::Symbol
                                    && sql.at(nextSignificant(sql, pos).begin) == u'(';
                const bool qualified = start > 0 && sql.at(start - 1) == u'.';
                const auto function = serverFunctions().constFind(token.in(sql).toString().toLower());
                if (token.kind == Kind::Word && called && !mayCall(sql, token, nextSignificant(sql, pos))) {
                    errors.append(unknownFunctionError(token.in(sql).toString()));
                    return std::nullopt;
                }
                if (token.kind == Kind::Word && called && !qualified && function != serverFunctions().cend())
                    out.append(*function);
                else if (token.kind == Kind::Word)
                    out.append(token.in(sql));
                else
                    out.append(quotedName(bareName(sql, token)));
                continue;
            }
            text.objects.append(key);
            const Routine *routine = Routines::builtIn().find(key);
            if (routine && routine->kind == Routine::Kind::Function) {
                if (const auto call = functionArguments(sql, pos)) {
                    if (!out.call(key, *routine, call->first, errors))
                        return std::nullopt;
                    pos = call->second;
                    continue;
                }
            }
            out.append(quotedKey(key));
            continue;
        }
        default:
            break;
        }
        out.append(token.in(sql));
        pos = token.end;
    }
    return text;
}

QString spelledColumn(const QString &name, const ServerText &text)
{
    if (name != name.toLower())
        return name;
    for (const QString &alias : text.aliases)
        if (alias.compare(name, Qt::CaseInsensitive) == 0)
            return alias;
    static const QHash<QString, QStringList> columns = readEmbeddedColumns();
    for (const QString &object : text.objects)
        for (const QString &column : columns.value(object))
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                return column;
    return name;
}

} // namespace sd::labdb
