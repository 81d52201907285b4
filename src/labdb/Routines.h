#pragma once

#include "Statement.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace sd::labdb {

// A procedure or table-valued function of the embedded lab database, read
// from one SQL file whose header comments declare it:
//
//   -- procedure lab.dbo.validate_password     (or: -- function ...)
//   -- param @UserPassword text                 (types: text, int, smallint, float)
//   -- param @source text = 'Tuvak'             (a default makes it optional)
//   -- readonly                                 (no write lock needed)
//   -- nowait                                   (writes only if the lock is
//                                                free at once; else it fails)
//
// The body below the header is SQLite SQL that names the parameters as
// @name. A procedure's result is the rows of its last statement that has
// columns; a function's body is one select.
struct Parameter
{
    QString name; // without the at sign, as declared
    QString type;
    std::optional<Literal> defaultValue;
};

struct Routine
{
    enum class Kind { Procedure, Function };
    Kind kind = Kind::Procedure;
    QString key;         // "db.object", lower case
    QString displayName; // the object's name as declared
    QList<Parameter> parameters;
    QString body;
    bool readOnly = false;
    // A best-effort write: the body starts reading, and its first write
    // fails at once (lock time-out) when another writer holds the file.
    bool noWait = false;
};

using BoundValues = QList<std::pair<QString, QVariant>>;

class Routines
{
public:
    // The routines compiled into the program (loaded once).
    static const Routines &builtIn();

    // Parses one routine file; nullopt with `error` set when it is malformed.
    static std::optional<Routine> parse(const QString &text, QString *error);

    const Routine *find(const QString &key) const;
    QList<const Routine *> all() const;

    // Matches call arguments to the routine's parameters: by position, then
    // by name; converts them to the declared types and fills defaults.
    // Returns nullopt and fills `errors` with SQL Server's messages.
    static std::optional<BoundValues> bind(const Routine &routine, const QList<Argument> &arguments,
                                           ProviderMessages &errors);

    // The text that stands for a call of a built-in table-valued function
    // in a plain text: its body with the arguments in place; nullopt when
    // `key` names no function or the arguments do not fit (then `errors`
    // says why).
    static std::optional<QString> expandFunction(const QString &key, const QList<Literal> &args,
                                                 ProviderMessages &errors);

private:
    QHash<QString, Routine> m_routines;
};

} // namespace sd::labdb
