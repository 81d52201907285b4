#pragma once

#include "db/ProviderMessage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace sd::labdb {

// A station's plain select or update as the lab database on a PostgreSQL
// server runs it: its text with every literal replaced by a parameter $n,
// the parameters' values and types (a type of 0 lets the server infer it
// from where the value stands), the tables and functions it names as
// "db.object" keys, and the aliases it gives (`as LOG_ID`).
struct ServerText
{
    QByteArray sql;
    QList<QVariant> values; // null: an invalid QVariant
    QList<unsigned> types;  // the server's type numbers
    QStringList objects;
    QStringList aliases;
};

// Turns a plain T-SQL text into the server's SQL, read through the same
// tokens as every other reader of statement texts: `db.dbo.object` becomes
// `"db"."object"`, the (nolock) hint goes, [name] and "name" become quoted
// names in the server's lower case, charindex, isnull and getdate become
// the server's, a table-valued function's arguments are bound as its
// declared parameters, and no literal's text ever reaches the server's SQL.
// What a station may not send is refused here with the embedded lab
// database's numbers: more than one statement (102), insert or delete (229),
// the password hashes (230), a function the embedded lab database does not
// know (195). nullopt with `errors` filled.
std::optional<ServerText> serverPlainText(const QString &sql, ProviderMessages &errors);

// A result column's name as the embedded lab database spells it: a name the
// server answers in lower case takes the spelling of the text's alias or of
// the named tables' and functions' column of that name.
QString spelledColumn(const QString &name, const ServerText &text);

} // namespace sd::labdb
