#pragma once

#include "db/ProviderMessage.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace sd::labdb {

// A T-SQL literal's value: QString for text, qint64 or double for numbers,
// an invalid QVariant for null. `isDefault` marks the keyword default.
struct Literal
{
    QVariant value;
    bool isDefault = false;
};

struct Argument
{
    QString name; // without the at sign; empty for a positional argument
    Literal literal;
};

// `exec db.dbo.proc @a = 1, ...` or `db.dbo.proc 1, 'x'`.
struct ProcedureCall
{
    QString name; // as written, brackets removed
    QList<Argument> arguments;
};

// A plain select/update/insert/delete text.
struct PlainStatement
{
    QString sql;
};

struct ParsedStatement
{
    enum class Kind { Procedure, Plain, Invalid } kind = Kind::Invalid;
    ProcedureCall call;
    PlainStatement plain;
    ProviderMessages errors; // for Invalid
};

// Splits a statement into one of the three forms the station sends.
ParsedStatement parseStatement(const QString &sql);

// The shape of a statement text: the text with each quoted or numeric
// literal replaced by a mark, and where each of those literals begins and
// ends. Texts of one shape parse alike but for the values of those
// literals. Shape and parser read the text through the same tokens
// (Tokens.h). False when the text holds a control character outside its
// literals or an unclosed quote or comment: such a text is parsed in full.
struct StatementShape
{
    QString key;
    QList<std::pair<qsizetype, qsizetype>> literals; // [begin, end) in the text
};
bool statementShape(const QString &sql, StatementShape &shape);

// Reads one literal starting at `pos` (after blanks); advances `pos`.
// On a malformed literal returns nullopt and fills `errors`.
std::optional<Literal> parseLiteral(const QString &text, qsizetype &pos, ProviderMessages &errors);

// The object key "db.object" (lower case) of a three-part name
// "db.dbo.object" / "db..object"; empty when the name has another shape.
QString objectKey(const QString &threePartName);

// The name of the embedded table or view that stands for "db.dbo.object".
QString tableName(const QString &key);

// Renders a value as a T-SQL/SQLite literal.
QString renderLiteral(const QVariant &value);

// Rewrites a plain T-SQL text into SQLite's dialect: three-part names become
// table names, (nolock) hints go, N'' prefixes go, and calls of table-valued
// functions are replaced by the text `expandFunction` returns for them
// (nullopt: not a function, keep as a table name). Text inside literals is
// never touched. On a malformed text returns nullopt and fills `errors`.
using FunctionExpander =
    std::function<std::optional<QString>(const QString &key, const QList<Literal> &args, ProviderMessages &errors)>;
std::optional<QString> rewritePlainSql(const QString &sql, const FunctionExpander &expandFunction,
                                       ProviderMessages &errors);

// Pieces of the front end that every reader of a statement text shares
// (Tokens.h gives the tokens they read).
struct Token;
// The word (or the single character) at `pos`, for "Incorrect syntax near".
QString nearText(const QString &text, qsizetype pos);
// SQL Server's syntax error (102) near `near`.
ProviderMessage syntaxError(const QString &near);
// The messages for the quote or comment that `token` opens and never ends.
void unclosedErrors(const QString &text, const Token &token, ProviderMessages &errors);
// Reads a dotted name of up to three parts at `pos`, [brackets] removed,
// and advances `pos`; an omitted middle part (db..object) is "".
QStringList readName(const QString &text, qsizetype &pos);
// The object key "db.object" (lower case) of three parts with dbo or no
// middle part; empty otherwise.
QString keyOfParts(const QStringList &parts);
// The arguments of a table-valued function's call "(literal, ...)" after
// its name at `pos`, and the place after the closing parenthesis; nullopt
// when what follows is no such list.
std::optional<std::pair<QList<Literal>, qsizetype>> functionArguments(const QString &sql, qsizetype pos);
// The place after the (nolock) hint whose opening parenthesis `open` is, or
// -1 when it opens no such hint.
qsizetype nolockHintEnd(const QString &sql, const Token &open);

// Replaces each @name (whole word, case-insensitive, outside literals) in
// `body` by the literal of the same-named entry in `values`.
QString substituteParameters(const QString &body, const QList<std::pair<QString, QVariant>> &values);

} // namespace sd::labdb
