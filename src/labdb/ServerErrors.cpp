/*
 * Turns SQLite's failures, and the actions SQLite's authorizer asks about, into provider messages
 * with the error numbers and SQL states a T-SQL client expects. serverError first sorts on the
 * primary result code (lock, read-only, full disk, damage, I/O), then matches SQLite's message
 * text against fixed patterns, then sorts constraint failures by their leading words.
 * plainTextDenial is an authorizer decision: nullopt allows the action, and a message refuses it;
 * it draws on secretColumnDenial, stationMayUpdate and databaseAndObject. Ordinary errors share
 * the state "42000", and constraint failures use "23000".
 */
#include "ServerErrors.h"

#include "StationRights.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace sd::labdb {

namespace {

// The SQL state of permission, name and syntax errors; lock time-outs, damage, I/O and constraint
// failures carry their own.
const QString State = QStringLiteral("42000");

// What a denied action is called in SQL Server's permission messages.
QString actionName(int action)
{
    // Several SQLite codes share one name: the temp and virtual-table variants report as the plain
    // statement, and SAVEPOINT reports as TRANSACTION. A linear scan is enough for a table this
    // short.
    static const std::pair<int, const char *> names[] = {
        {SQLITE_CREATE_INDEX, "CREATE INDEX"},     {SQLITE_CREATE_TEMP_INDEX, "CREATE INDEX"},
        {SQLITE_CREATE_TABLE, "CREATE TABLE"},     {SQLITE_CREATE_TEMP_TABLE, "CREATE TABLE"},
        {SQLITE_CREATE_VTABLE, "CREATE TABLE"},    {SQLITE_CREATE_TRIGGER, "CREATE TRIGGER"},
        {SQLITE_CREATE_TEMP_TRIGGER, "CREATE TRIGGER"}, {SQLITE_CREATE_VIEW, "CREATE VIEW"},
        {SQLITE_CREATE_TEMP_VIEW, "CREATE VIEW"},  {SQLITE_DROP_INDEX, "DROP INDEX"},
        {SQLITE_DROP_TEMP_INDEX, "DROP INDEX"},    {SQLITE_DROP_TABLE, "DROP TABLE"},
        {SQLITE_DROP_TEMP_TABLE, "DROP TABLE"},    {SQLITE_DROP_VTABLE, "DROP TABLE"},
        {SQLITE_DROP_TRIGGER, "DROP TRIGGER"},     {SQLITE_DROP_TEMP_TRIGGER, "DROP TRIGGER"},
        {SQLITE_DROP_VIEW, "DROP VIEW"},           {SQLITE_DROP_TEMP_VIEW, "DROP VIEW"},
        {SQLITE_ALTER_TABLE, "ALTER TABLE"},       {SQLITE_INSERT, "INSERT"},
        {SQLITE_DELETE, "DELETE"},                 {SQLITE_UPDATE, "UPDATE"},
        {SQLITE_ATTACH, "ATTACH DATABASE"},        {SQLITE_DETACH, "DETACH DATABASE"},
        {SQLITE_TRANSACTION, "TRANSACTION"},       {SQLITE_SAVEPOINT, "TRANSACTION"},
        {SQLITE_PRAGMA, "PRAGMA"},                 {SQLITE_REINDEX, "REINDEX"},
        {SQLITE_ANALYZE, "ANALYZE"},
    };
    for (const auto &[code, name] : names)
        if (code == action)
            return QString::fromLatin1(name);
    // An action code with no entry here is reported under the name EXECUTE.
    return QStringLiteral("EXECUTE");
}

} // namespace

// Splits at the first underscore only, so "peldram_login_key" gives ("peldram", "login_key"). A
// name with no underscore, a name that starts with one (index 0), or a sqlite_ internal table
// stays whole under "lab".
std::pair<QString, QString> databaseAndObject(const QString &table)
{
    const qsizetype underscore = table.indexOf(u'_');
    if (underscore <= 0 || table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return {QStringLiteral("lab"), table};
    return {table.left(underscore), table.mid(underscore + 1)};
}

// The secret-column and login-salt checks run before the switch, so they refuse a read or an
// update even where the switch would allow that action. After them, reads, selects, recursive
// queries and every function except fts3_tokenizer pass, and an update passes only for a column
// the station's rights grant. Everything else ends in a permission message.
std::optional<ProviderMessage> plainTextDenial(int action, const char *object, const char *detail)
{
    const QString name = QString::fromUtf8(object);
    const QString column = QString::fromUtf8(detail);
    // The password hashes and lookup values are for the login procedures
    // alone, and so is the file's login salt; the employees' view without
    // them is what a station reads. A text that reads or sets them is
    // refused so, as the server refuses it.
    if (action == SQLITE_READ || action == SQLITE_UPDATE) {
        if (std::optional<ProviderMessage> denied = secretColumnDenial(column))
            return denied;
        // The salt table is refused under its server-side name, login_key in database peldram,
        // whether the text reads it or updates it.
        if (name.compare(QLatin1String("peldram_login_key"), Qt::CaseInsensitive) == 0)
            return ProviderMessage{229,
                                   QStringLiteral("The SELECT permission was denied on the object 'login_key', "
                                                  "database 'peldram', schema 'dbo'."),
                                   State};
    }
    switch (action) {
    case SQLITE_READ:
        return std::nullopt;
    case SQLITE_FUNCTION:
        // fts3_tokenizer answers with addresses inside the SQLite library.
        if (column.compare(QLatin1String("fts3_tokenizer"), Qt::CaseInsensitive) == 0)
            return unknownFunctionError(QStringLiteral("fts3_tokenizer"));
        return std::nullopt;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return std::nullopt;
    case SQLITE_UPDATE: {
        // The columns the station's rights list, as the server grants them.
        const auto [database, objectName] = databaseAndObject(name);
        // An update of a column of "lab_lab_tracking" is looked up as "lab.lab_tracking" with that
        // column name.
        if (stationMayUpdate(database + u'.' + objectName, column))
            return std::nullopt;
        // An ungranted column leaves the switch and is refused below as an UPDATE on its object.
        break;
    }
    default:
        break;
    }
    const QString what = actionName(action);
    // Row actions name the object and its database under error 229. Any other action gets the
    // database-wide error 262, which always names 'lab'.
    if (action == SQLITE_INSERT || action == SQLITE_DELETE || action == SQLITE_UPDATE) {
        const auto [database, objectName] = databaseAndObject(name);
        return ProviderMessage{229,
                               QStringLiteral("The %1 permission was denied on the object '%2', database '%3', "
                                              "schema 'dbo'.")
                                   .arg(what, objectName, database),
                               State};
    }
    // Schema changes, attached files, pragmas, transactions: statements a
    // station's login may not run at all.
    return ProviderMessage{262, QStringLiteral("%1 permission denied in database 'lab'.").arg(what), State};
}

// The comparison ignores case, and the message spells the column in lower case whatever the caller
// wrote. The object named is always employees in peldram, whichever table the column belongs to.
std::optional<ProviderMessage> secretColumnDenial(const QString &column)
{
    for (const QLatin1String secret : {QLatin1String("password_hash"), QLatin1String("password_lookup")})
        if (column.compare(secret, Qt::CaseInsensitive) == 0)
            return ProviderMessage{230,
                                   QStringLiteral("The SELECT permission was denied on the column '%1' of the "
                                                  "object 'employees', database 'peldram', schema 'dbo'.")
                                       .arg(secret),
                                   State};
    return std::nullopt;
}

QString damagedFileReason(const QString &detail)
{
    return QStringLiteral("The file is damaged (%1).").arg(detail);
}

ProviderMessage unknownFunctionError(const QString &name)
{
    return {195, QStringLiteral("'%1' is not a recognized built-in function name.").arg(name), State};
}

ProviderMessage queryTimeoutError()
{
    // Error -2 with state HYT00 is the time-out answer. ServerLab's serverMessage gives the same
    // answer for the server's state 57014.
    return {-2, QStringLiteral("Query timeout expired."), QStringLiteral("HYT00")};
}

ProviderMessage serverError(int code, const QString &message)
{
    static const QRegularExpression noTable(QStringLiteral("^no such table: (\\w+)$"));
    static const QRegularExpression noFunction(QStringLiteral("^no such function: (\\w+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    static const QRegularExpression nearToken(QStringLiteral("^near \"(.*)\": syntax error$"));
    // An extended result code keeps its primary code in the low byte. For example,
    // SQLITE_IOERR_READ (266) & 0xff is 10, which is SQLITE_IOERR.
    const int primary = code & 0xff;
    switch (primary) {
    // Busy and locked both become lock time-out 1222 with state HYT00.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {1222, QStringLiteral("Lock request time out period exceeded."), QStringLiteral("HYT00")};
    case SQLITE_READONLY:
        return {3906, QStringLiteral("Failed to update database \"lab\" because the database is read-only."), State};
    case SQLITE_FULL:
        return {1105, QStringLiteral("Could not allocate space in database \"lab\" because the disk is full."),
                State};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return {824, damagedFileReason(message), QStringLiteral("HY000")};
    case SQLITE_IOERR:
        return {823, QStringLiteral("The operating system could not read or write the database file (%1).").arg(message),
                QStringLiteral("HY000")};
    default:
        break;
    }
    // A prefixed table name is shown as database.dbo.object, so "no such table: lab_lab_tracking"
    // becomes 'lab.dbo.lab_tracking'. An unprefixed name is shown as SQLite wrote it.
    if (const auto m = noTable.match(message); m.hasMatch()) {
        const auto [database, object] = databaseAndObject(m.captured(1));
        const QString name = m.captured(1).contains(u'_') ? database + QStringLiteral(".dbo.") + object
                                                          : m.captured(1);
        return {208, QStringLiteral("Invalid object name '%1'.").arg(name), State};
    }
    if (const auto m = noFunction.match(message); m.hasMatch())
        return unknownFunctionError(m.captured(1));
    if (const auto m = noColumn.match(message); m.hasMatch())
        return {207, QStringLiteral("Invalid column name '%1'.").arg(m.captured(1)), State};
    if (const auto m = nearToken.match(message); m.hasMatch())
        return {102, QStringLiteral("Incorrect syntax near '%1'.").arg(m.captured(1)), State};
    // Input that ends in the middle of a statement has no token to name, so the syntax error names
    // the empty string.
    if (message.contains(QLatin1String("incomplete input")))
        return {102, QStringLiteral("Incorrect syntax near ''."), State};
    // The patterns above are tried first, so a constraint failure lands here only when none of
    // them matched its text.
    if (primary == SQLITE_CONSTRAINT) {
        // SQLite names the failed constraint after a colon ("CHECK constraint
        // failed: weight > 0", "UNIQUE constraint failed: t.a, t.b").
        const qsizetype colon = message.indexOf(u':');
        // "CHECK constraint failed: weight > 0" gives the detail "weight > 0". A message without a
        // colon gives an empty detail.
        const QString detail = colon < 0 ? QString() : message.mid(colon + 1).trimmed();
        const QString integrity = QStringLiteral("23000");
        if (message.startsWith(QLatin1String("NOT NULL")))
            return {515,
                    QStringLiteral("Cannot insert the value NULL into column '%1'; column does not allow nulls.")
                        .arg(detail),
                    integrity};
        if (message.startsWith(QLatin1String("UNIQUE")) || message.startsWith(QLatin1String("PRIMARY KEY")))
            return {2627, QStringLiteral("Violation of UNIQUE KEY constraint. Cannot insert duplicate key (%1).").arg(detail),
                    integrity};
        if (message.startsWith(QLatin1String("FOREIGN KEY")))
            return {547, QStringLiteral("The statement conflicted with a FOREIGN KEY constraint."), integrity};
        if (message.startsWith(QLatin1String("CHECK")))
            return {547, QStringLiteral("The statement conflicted with the CHECK constraint \"%1\".").arg(detail),
                    integrity};
        // A constraint failure whose text starts with none of these keeps SQLite's own words under
        // 547.
        return {547, message, integrity};
    }
    // Every other failure keeps SQLite's message under 50000 with state 42000.
    return {50000, message, State};
}

} // namespace sd::labdb
