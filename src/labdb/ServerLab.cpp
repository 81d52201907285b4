/*
 * Runs the lab database on a PostgreSQL server through libpq. The static create, upgrade, check
 * and setPassword calls each open and close their own owner connection. A ServerLab object holds
 * one session connection, m_conn, with its cancel handle m_cancel, for a station's statements.
 * open logs in, and its parameter form does so step by step so that a stop flag or a deadline can
 * end the login; prepareSession then sets the statement time-out, the read-only mode and the role.
 * execute parses each statement and sends either a plain text, rewritten by serverPlainText with
 * its values bound, or a procedure call to the matching schema function. Server errors become
 * provider messages through serverMessage and plainMessage.
 */
#include "ServerLab.h"

#include "Routines.h"
#include "ServerErrors.h"
#include "ServerText.h"
#include "StationRights.h"
#include "Tokens.h"

#include "db/Values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <libpq-fe.h>

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <memory>

namespace sd::labdb {

namespace {

const QString State = QStringLiteral("42000");

// Type numbers of PostgreSQL's built-in types that do not answer as text.
constexpr Oid Int8 = 20, Int2 = 21, Int4 = 23, Float4 = 700, Float8 = 701, Numeric = 1700;

// A Result frees its PGresult with PQclear on every return path of the function that holds it.
struct ResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A field the result does not carry comes back as an empty string.
QString field(const PGresult *result, int code)
{
    return QString::fromUtf8(PQresultErrorField(result, code));
}

// Error 4060 with state 08004 is the answer whenever the session connection is missing or has
// broken.
ProviderMessage unreachable()
{
    return {4060, QStringLiteral("Cannot open database \"lab\" requested by the login. The server cannot be reached."),
            QStringLiteral("08004")};
}

// A failed call as the provider message SQL Server would give. A procedure's
// own error (lab.raise_error) carries its number in the error's detail.
ProviderMessage serverMessage(const PGresult *result, const QString &procedure)
{
    const QString sqlState = field(result, PG_DIAG_SQLSTATE);
    const QString primary = field(result, PG_DIAG_MESSAGE_PRIMARY);
    const QString detail = field(result, PG_DIAG_MESSAGE_DETAIL);
    static const QRegularExpression raised(QStringLiteral("^sampledesk:(-?\\d+)$"));
    // The raised-detail check comes first, so a procedure's own number takes precedence over the
    // SQL state. For example, the detail "sampledesk:50001" gives error 50001 with the primary
    // message as its text.
    if (const auto m = raised.match(detail); m.hasMatch())
        return {m.captured(1).toInt(), primary, State};
    const QString integrity = QStringLiteral("23000");
    // 42883 is an undefined function and is reported as a missing stored procedure, named as the
    // caller wrote it. plainMessage passes an empty name, which leaves the quotes empty.
    if (sqlState == QLatin1String("42883"))
        return {2812, QStringLiteral("Could not find stored procedure '%1'.").arg(procedure), State};
    // 57014 is a cancelled statement, which statement_timeout and PQcancel both produce, so a
    // cancel also reads as the query time-out.
    if (sqlState == QLatin1String("57014"))
        return queryTimeoutError();
    if (sqlState == QLatin1String("23514"))
        return {547,
                QStringLiteral("The statement conflicted with the CHECK constraint \"%1\".")
                    .arg(field(result, PG_DIAG_CONSTRAINT_NAME)),
                integrity};
    if (sqlState == QLatin1String("23503"))
        return {547, QStringLiteral("The statement conflicted with a FOREIGN KEY constraint."), integrity};
    if (sqlState == QLatin1String("23505"))
        return {2627, QStringLiteral("Violation of UNIQUE KEY constraint. Cannot insert duplicate key (%1).")
                          .arg(field(result, PG_DIAG_CONSTRAINT_NAME)),
                integrity};
    if (sqlState == QLatin1String("23502"))
        return {515,
                QStringLiteral("Cannot insert the value NULL into column '%1'; column does not allow nulls.")
                    .arg(field(result, PG_DIAG_COLUMN_NAME)),
                integrity};
    if (sqlState == QLatin1String("22P02"))
        return {8114, QStringLiteral("Error converting data type varchar to numeric."), State};
    // A deadlock (40P01) and a lock that is not available (55P03) both become the lock time-out.
    if (sqlState == QLatin1String("40P01") || sqlState == QLatin1String("55P03"))
        return {1222, QStringLiteral("Lock request time out period exceeded."), QStringLiteral("HYT00")};
    // Class 08 covers the connection exceptions.
    if (sqlState.startsWith(QLatin1String("08")))
        return unreachable();
    return {50000, primary, State};
}

// Integers come back as qlonglong, and float4, float8 and numeric as double; for example, numeric
// "12.50" becomes 12.5. SQL NULL becomes an invalid QVariant, not an empty string.
QVariant cellValue(const PGresult *result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return {};
    const QString text = QString::fromUtf8(PQgetvalue(result, row, column));
    switch (PQftype(result, column)) {
    case Int2:
    case Int4:
    case Int8:
        return QVariant(text.toLongLong());
    case Float4:
    case Float8:
    case Numeric:
        return QVariant(text.toDouble());
    default:
        return QVariant(text);
    }
}

// A bound value as the text libpq sends; the server converts it to the
// function's parameter type.
QByteArray parameterText(const QVariant &value)
{
    // Seventeen significant digits let the server read back the exact double. Any other type is
    // sent as its QVariant text.
    if (value.typeId() == QMetaType::Double)
        return QByteArray::number(value.toDouble(), 'g', 17);
    return value.toString().toUtf8();
}

bool ok(const PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Values bound as the texts libpq sends; null stays null.
class Parameters
{
public:
    // A null value gets a null pointer, which libpq sends as SQL NULL. The pointers refer into
    // m_texts, so a Parameters must outlive the libpq call that uses pointers().
    explicit Parameters(const QList<QVariant> &values)
    {
        for (const QVariant &value : values)
            m_texts.append(isNull(value) ? QByteArray() : parameterText(value));
        for (qsizetype i = 0; i < values.size(); ++i)
            m_pointers.append(isNull(values[i]) ? nullptr : m_texts[i].constData());
    }
    const char *const *pointers() const { return m_pointers.constData(); }

private:
    QList<QByteArray> m_texts;
    QList<const char *> m_pointers;
};

// A result's columns, named as `spelled` says, and its rows.
template <typename Spelling>
void readRows(const PGresult *answer, EngineResult &result, Spelling spelled)
{
    // hasResult is set even when there are no rows, so an empty answer still reports its columns.
    // The column index is built once, after every name has been spelled.
    result.hasResult = true;
    for (int c = 0; c < PQnfields(answer); ++c)
        result.columns.append(spelled(QString::fromUtf8(PQfname(answer, c))));
    result.columnIndex = std::make_shared<const ColumnIndex>(result.columns);
    for (int r = 0; r < PQntuples(answer); ++r) {
        QVariantList row;
        row.reserve(PQnfields(answer));
        for (int c = 0; c < PQnfields(answer); ++c)
            row.append(cellValue(answer, r, c));
        result.rows.append(row);
    }
}

// The object of a permission or name error in the server's words, as the
// station named it: "db.object" of the text's objects ending in `object`.
QString namedObject(const ServerText &text, const QString &object)
{
    // The text's object keys have the form "db.object", and the match is on everything after the
    // first dot. For example, "lab.lab_tracking" matches "lab_tracking". With no match, a dotted
    // name is lower-cased as it is, and a bare name gets the "lab." prefix.
    for (const QString &key : text.objects)
        if (key.section(u'.', 1).compare(object, Qt::CaseInsensitive) == 0)
            return key;
    return object.contains(u'.') ? object.toLower() : QStringLiteral("lab.") + object.toLower();
}

// A failed plain text as the provider message SQL Server would give.
ProviderMessage plainMessage(const PGresult *result, const QString &sql, const ServerText &text)
{
    const QString sqlState = field(result, PG_DIAG_SQLSTATE);
    const QString primary = field(result, PG_DIAG_MESSAGE_PRIMARY);
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    // The name is the first double-quoted piece of the server's message, such as FROM in 'syntax
    // error at or near "FROM"'.
    const QString name = quoted.match(primary).captured(1);
    if (sqlState == QLatin1String("42601")) {
        if (primary.contains(QLatin1String("at end of input")))
            return {102, QStringLiteral("Incorrect syntax near ''."), State};
        return {102, QStringLiteral("Incorrect syntax near '%1'.").arg(name), State};
    }
    // 42P01 is an undefined table and 3F000 an undefined schema. The key is split again at its
    // first dot into database and object, so "lab.lab_tracking" is shown as
    // 'lab.dbo.lab_tracking'.
    if (sqlState == QLatin1String("42P01") || sqlState == QLatin1String("3F000")) {
        const QString key = sqlState == QLatin1String("42P01") ? namedObject(text, name.section(u'.', -1))
                                                               : namedObject(text, QString());
        return {208, QStringLiteral("Invalid object name '%1.dbo.%2'.").arg(key.section(u'.', 0, 0), key.section(u'.', 1)),
                State};
    }
    if (sqlState == QLatin1String("42703")) {
        // The column is the first word after "column", with the server's double quotes removed.
        // For example, 'column "t.x" does not exist' gives t.x.
        static const QRegularExpression column(QStringLiteral("^column (\\S+) does not exist"));
        return {207, QStringLiteral("Invalid column name '%1'.").arg(column.match(primary).captured(1).remove(u'"')),
                State};
    }
    if (sqlState == QLatin1String("42883") && primary.startsWith(QLatin1String("function "))) {
        static const QRegularExpression function(QStringLiteral("^function (?:\\w+\\.)?(\\w+)\\("));
        return unknownFunctionError(function.match(primary).captured(1));
    }
    // 42501 is insufficient privilege. The action reads as UPDATE when the text's first
    // significant token is the keyword update, and as SELECT otherwise.
    if (sqlState == QLatin1String("42501")) {
        static const QRegularExpression object(QStringLiteral("^permission denied for \\w+ (\\S+)$"));
        const QString key = namedObject(text, object.match(primary).captured(1));
        const Token first = nextSignificant(sql, 0);
        const QString action = isKeyword(sql, first, QLatin1String("update")) ? QStringLiteral("UPDATE")
                                                                             : QStringLiteral("SELECT");
        // The station role reads every column of the employees but the hash.
        if (key == QLatin1String("peldram.employees") && action == QLatin1String("SELECT"))
            return {230,
                    QStringLiteral("The SELECT permission was denied on the column 'password_hash' of the object "
                                   "'employees', database 'peldram', schema 'dbo'."),
                    State};
        return {229,
                QStringLiteral("The %1 permission was denied on the object '%2', database '%3', schema 'dbo'.")
                    .arg(action, key.section(u'.', 1), key.section(u'.', 0, 0)),
                State};
    }
    // Any other state goes through the procedure mapping with an empty procedure name.
    return serverMessage(result, QString());
}

// Runs one SQL file of the resources.
bool runScript(PGconn *conn, const QString &path, QString *error)
{
    // Error texts name only the file, not its resource path.
    const QString file = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    // PQexec takes the whole file as one text, so a file may hold several statements. The first
    // failing statement stops the rest, and its error is what the result carries.
    const Result result(PQexec(conn, f.readAll().constData()));
    if (!ok(result.get())) {
        *error = QStringLiteral("%1: %2").arg(file, QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed());
        return false;
    }
    return true;
}

// Runs the SQL files of a resource folder in name order.
bool runScripts(PGconn *conn, const QString &folder, QString *error)
{
    const QDir dir(folder);
    // Name order lets the file names fix the run order. The first failure stops the loop and
    // leaves its message in error.
    for (const QString &file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        if (!runScript(conn, dir.filePath(file), error))
            return false;
    return true;
}

// PQconnectdb returns a connection object even when the login fails. Callers test PQstatus and
// finish the object in either case.
PGconn *connectAsOwner(const QString &conninfo, QString *error)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK)
        *error = QStringLiteral("cannot connect: %1").arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    return conn;
}

// The station role's updates, from the list the embedded file's rights
// are made of.
bool grantStationUpdates(PGconn *conn, QString *error)
{
    // Each grant runs as its own statement, and the first refusal stops the loop with the server's
    // message.
    for (const QString &grant : stationUpdateGrants()) {
        const Result result(PQexec(conn, grant.toUtf8().constData()));
        if (!ok(result.get())) {
            *error = QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
            return false;
        }
    }
    return true;
}

const QString ServerUpgrades = QStringLiteral(":/labdb/pg/upgrade");

// The schema's upgrades after version `from`, then the functions made again
// (they are all `create or replace`, so a changed body replaces the old one
// and keeps its grants) and the rights given again, in the transaction
// open on `conn`.
bool upgradeFrom(PGconn *conn, int from, QString *error)
{
    // Starting from 1 with upgrades 2, 3 and 4 available, all three run and 4 is recorded. With no
    // newer upgrade, version stays at `from`, and the routines and rights still run again.
    int version = from;
    for (const SchemaUpgrade &upgrade : schemaUpgrades(ServerUpgrades)) {
        if (upgrade.version <= from)
            continue;
        if (!runScript(conn, upgrade.path, error))
            return false;
        version = upgrade.version;
    }
    // The version is a number formatted here, so it goes straight into the text.
    const QByteArray record = "update lab.labdb_meta set version = " + QByteArray::number(version);
    const Result recorded(PQexec(conn, record.constData()));
    if (!ok(recorded.get())) {
        *error = QString::fromUtf8(PQresultErrorMessage(recorded.get())).trimmed();
        return false;
    }
    return runScripts(conn, QStringLiteral(":/labdb/pg/routines"), error)
           && runScripts(conn, QStringLiteral(":/labdb/pg/rights"), error) && grantStationUpdates(conn, error);
}

} // namespace

ServerLab::~ServerLab()
{
    // The cancel handle is freed before the connection it was made from is closed.
    PQfreeCancel(m_cancel);
    PQfinish(m_conn);
}

void ServerLab::cancelRunning()
{
    char error[256];
    // PQcancel sends its request over a separate connection and may be called from another thread.
    // Its error text is ignored.
    if (m_cancel)
        PQcancel(m_cancel, error, sizeof error);
}

bool ServerLab::isServerTarget(const QString &target)
{
    static const QRegularExpression keyValue(
        QStringLiteral("^\\s*(host|hostaddr|port|dbname|user|service)\\s*="));
    // Accepts a URI, or a key=value string whose first keyword is one of these libpq keywords.
    // "host=lab-db dbname=labdb" matches; a file path does not.
    return target.startsWith(QLatin1String("postgresql://")) || target.startsWith(QLatin1String("postgres://"))
           || keyValue.match(target).hasMatch();
}

// Refuses when a schema named lab already exists. Otherwise it builds the schema, upgrades from
// version 1 and loads the demo data, all in one transaction, so a failed step leaves nothing
// behind.
bool ServerLab::create(const QString &conninfo, QString *error)
{
    PGconn *conn = connectAsOwner(conninfo, error);
    const auto finish = qScopeGuard([conn] { PQfinish(conn); });
    if (PQstatus(conn) != CONNECTION_OK)
        return false;
    const Result existing(PQexec(conn, "select 1 from pg_namespace where nspname = 'lab'"));
    if (ok(existing.get()) && PQntuples(existing.get()) > 0) {
        *error = QStringLiteral("database %1 already holds a lab database").arg(QString::fromUtf8(PQdb(conn)));
        return false;
    }
    const Result begin(PQexec(conn, "begin"));
    QString why;
    const bool built = ok(begin.get()) && runScripts(conn, QStringLiteral(":/labdb/pg/schema"), &why)
                       && upgradeFrom(conn, 1, &why) && runScripts(conn, QStringLiteral(":/labdb/pg/demo"), &why);
    // Commit is sent only when every step succeeded, and a failed commit still reports failure.
    const Result end(PQexec(conn, built ? "commit" : "rollback"));
    if (!built || !ok(end.get())) {
        *error = QStringLiteral("cannot create the lab database in %1: %2")
                     .arg(QString::fromUtf8(PQdb(conn)),
                          why.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : why);
        return false;
    }
    return true;
}

int ServerLab::latestVersion()
{
    return latestSchemaVersion(ServerUpgrades);
}

int ServerLab::upgrade(const QString &conninfo, QString *error)
{
    PGconn *conn = connectAsOwner(conninfo, error);
    const auto finish = qScopeGuard([conn] { PQfinish(conn); });
    if (PQstatus(conn) != CONNECTION_OK)
        return -1;
    // One upgrade at a time: the second finds the first's version.
    const Result begin(PQexec(conn, "begin; lock table lab.labdb_meta in exclusive mode"));
    const Result version(PQexec(conn, "select version from lab.labdb_meta"));
    // A missing lab.labdb_meta table makes the select fail. A table with no row, or with several
    // rows, is refused as well.
    if (!ok(begin.get()) || PQresultStatus(version.get()) != PGRES_TUPLES_OK || PQntuples(version.get()) != 1) {
        *error = QStringLiteral("database %1 holds no lab database").arg(QString::fromUtf8(PQdb(conn)));
        return -1;
    }
    const int from = QByteArray(PQgetvalue(version.get(), 0, 0)).toInt();
    // A database already at the latest version, or past it, is rolled back untouched, and its own
    // version is returned.
    if (from >= latestVersion()) {
        PQclear(PQexec(conn, "rollback"));
        return from;
    }
    QString why;
    const bool upgraded = upgradeFrom(conn, from, &why);
    const Result end(PQexec(conn, upgraded ? "commit" : "rollback"));
    if (!upgraded || !ok(end.get())) {
        *error = QStringLiteral("cannot upgrade the lab database in %1: %2")
                     .arg(QString::fromUtf8(PQdb(conn)),
                          why.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : why);
        return -1;
    }
    return latestVersion();
}

// Returns the problems found, an empty list when there are none, and adds remarks to notes. A
// failed login or a missing version row returns a single problem and adds no notes.
QStringList ServerLab::check(const QString &conninfo, QStringList *notes)
{
    QString error;
    PGconn *conn = connectAsOwner(conninfo, &error);
    const auto finish = qScopeGuard([conn] { PQfinish(conn); });
    if (PQstatus(conn) != CONNECTION_OK)
        return {error};
    QStringList problems;
    const Result version(PQexec(conn, "select version from lab.labdb_meta"));
    if (PQresultStatus(version.get()) != PGRES_TUPLES_OK || PQntuples(version.get()) != 1)
        return {QStringLiteral("It holds no lab database.")};
    const int found = QByteArray(PQgetvalue(version.get(), 0, 0)).toInt();
    if (found != latestVersion())
        problems.append(QStringLiteral("Its schema is version %1, this program's %2 (sampledesk-labdb upgrade).")
                            .arg(found)
                            .arg(latestVersion()));
    // An index left unusable by a failed build answers nothing wrong, only
    // slowly.
    const Result invalid(PQexec(conn, "select i.indexrelid::regclass::text from pg_index i "
                                      "join pg_class c on c.oid = i.indrelid "
                                      "join pg_namespace n on n.oid = c.relnamespace "
                                      "where n.nspname in ('lab', 'labrack', 'sop', 'peldram') "
                                      "and not (i.indisvalid and i.indisready) order by 1"));
    // Each index whose build did not finish is listed by its schema-qualified name.
    for (int r = 0; r < PQntuples(invalid.get()); ++r)
        problems.append(QStringLiteral("The index %1 is not usable.").arg(QString::fromUtf8(PQgetvalue(invalid.get(), r, 0))));
    // The server's own check of every B-tree index's structure, where the
    // amcheck extension is installed; made for the check and taken away
    // again with its transaction when the database did not have it.
    const Result begin(PQexec(conn, "begin; create extension if not exists amcheck"));
    // PQexec returns the last statement's result, so a failed begin or a failed create extension
    // both take this branch.
    if (!ok(begin.get())) {
        notes->append(QStringLiteral("amcheck cannot be used (not installed on the server, or this login may not "
                                     "create it): the indexes' structure was not read."));
    } else {
        // Counting over bt_index_check makes the server check every valid B-tree index in the four
        // schemas. A structural fault raises an error, and that error goes into problems.
        const Result checked(PQexec(conn, "select count(bt_index_check(i.indexrelid)) from pg_index i "
                                          "join pg_class c on c.oid = i.indexrelid "
                                          "join pg_am a on a.oid = c.relam and a.amname = 'btree' "
                                          "join pg_namespace n on n.oid = c.relnamespace "
                                          "where n.nspname in ('lab', 'labrack', 'sop', 'peldram') "
                                          "and i.indisvalid and i.indisready"));
        if (PQresultStatus(checked.get()) == PGRES_TUPLES_OK)
            notes->append(QStringLiteral("amcheck read %1 indexes.").arg(QString::fromUtf8(PQgetvalue(checked.get(), 0, 0))));
        else
            problems.append(QString::fromUtf8(PQresultErrorMessage(checked.get())).trimmed());
    }
    // The rollback ends the transaction and drops amcheck if this check created it.
    PQclear(PQexec(conn, "rollback"));
    // The version note goes first, ahead of the amcheck note.
    notes->prepend(QStringLiteral("schema version %1").arg(found));
    return problems;
}

bool ServerLab::setPassword(const QString &conninfo, qint32 empNum, const QString &password, QString *error)
{
    PGconn *conn = connectAsOwner(conninfo, error);
    const auto finish = qScopeGuard([conn] { PQfinish(conn); });
    if (PQstatus(conn) != CONNECTION_OK)
        return false;
    // The number and the password travel as bound parameters, not as part of the statement text.
    const QByteArray number = QByteArray::number(empNum);
    const QByteArray text = password.toUtf8();
    const char *values[] = {number.constData(), text.constData()};
    const Result set(PQexecParams(conn, "select peldram.set_password($1::integer, $2)", 2, nullptr, values, nullptr,
                                  nullptr, 0));
    if (!ok(set.get())) {
        *error = QString::fromUtf8(PQresultErrorMessage(set.get())).trimmed();
        return false;
    }
    // A null answer from set_password means no employee has that number.
    if (PQgetisnull(set.get(), 0, 0)) {
        *error = QStringLiteral("no employee %1").arg(empNum);
        return false;
    }
    return true;
}

bool ServerLab::open(const QString &conninfo, int queryTimeoutSeconds, ProviderMessages &errors)
{
    // Any earlier connection is closed first. This form blocks during the login and sets no cancel
    // handle.
    PQfinish(m_conn);
    m_conn = PQconnectdb(conninfo.toUtf8().constData());
    return prepareSession(queryTimeoutSeconds, errors);
}

bool ServerLab::open(const QList<std::pair<QByteArray, QByteArray>> &parameters, int queryTimeoutSeconds,
                     ProviderMessages &errors, const std::atomic<bool> *stop)
{
    // libpq requires both arrays to end in null. Their pointers refer into `parameters`, which
    // must stay alive until the connection is started.
    QList<const char *> keywords;
    QList<const char *> values;
    // Zero, when there is no connect_timeout, means no deadline; then only the stop flag ends a
    // slow login.
    int connectSeconds = 0;
    for (const auto &[keyword, value] : parameters) {
        keywords.append(keyword.constData());
        values.append(value.constData());
        if (keyword == "connect_timeout")
            connectSeconds = value.toInt();
    }
    keywords.append(nullptr);
    values.append(nullptr);
    PQfreeCancel(m_cancel);
    m_cancel = nullptr;
    PQfinish(m_conn);
    // The login step by step, so that it can be stopped: libpq's own
    // connect_timeout applies only to a login that blocks.
    m_conn = PQconnectStartParams(keywords.constData(), values.constData(), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(connectSeconds);
    QString interrupted;
    // Starting with WRITING makes the first wait be for a writable socket, which is what libpq
    // asks for after it starts a connection.
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (m_conn && PQstatus(m_conn) != CONNECTION_BAD && polling != PGRES_POLLING_OK
           && polling != PGRES_POLLING_FAILED) {
        if (stop && *stop) {
            interrupted = QStringLiteral("the login was cancelled");
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (connectSeconds > 0 && left.count() <= 0) {
            interrupted = QStringLiteral("timeout expired");
            break;
        }
        // Each wait lasts at most 100 ms, so the stop flag and the deadline are seen that often;
        // with 40 ms left, the wait is 40 ms.
        pollfd descriptor{PQsocket(m_conn), short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&descriptor, 1, int(connectSeconds > 0 ? qMin<qint64>(left.count(), 100) : 100));
        // A wait that times out just loops again, and EINTR retries. Any other poll error leaves
        // the loop, and prepareSession then reports the unfinished connection as unreachable.
        if (ready > 0)
            polling = PQconnectPoll(m_conn);
        else if (ready < 0 && errno != EINTR)
            break;
    }
    // A stopped or timed-out login names its cause in the unreachable message and leaves no
    // connection behind.
    if (!interrupted.isEmpty()) {
        errors.append({4060,
                       QStringLiteral("Cannot open database \"%1\" requested by the login. The server cannot be "
                                      "reached (%2).")
                           .arg(QString::fromUtf8(PQdb(m_conn)), interrupted),
                       QStringLiteral("08004")});
        PQfinish(m_conn);
        m_conn = nullptr;
        return false;
    }
    if (!prepareSession(queryTimeoutSeconds, errors))
        return false;
    // The cancel handle is taken only once the session is ready.
    m_cancel = PQgetCancel(m_conn);
    return true;
}

namespace {
// One switch for the whole process, read by every later prepareSession; sessions already open keep
// their settings.
std::atomic<bool> readOnlySessions{false};
}

void ServerLab::setReadOnlySessions(bool on)
{
    readOnlySessions = on;
}

bool ServerLab::prepareSession(int queryTimeoutSeconds, ProviderMessages &errors)
{
    if (PQstatus(m_conn) == CONNECTION_OK) {
        // A negative time-out becomes 0, which turns statement_timeout off. 30 seconds is sent as
        // 30000 milliseconds.
        m_queryTimeoutSeconds = qMax(0, queryTimeoutSeconds);
        const QByteArray timeout = QByteArray::number(m_queryTimeoutSeconds * 1000);
        // A station takes the station role's rights, the board the board
        // role's; the role's name is one of the two fixed names.
        const bool readOnly = readOnlySessions;
        const char *role = readOnly ? "sampledesk_board" : "sampledesk_station";
        const char *values[] = {timeout.constData(), readOnly ? "on" : "off", role};
        // set_config with false keeps both settings for the whole session, not just one
        // transaction. Membership is tested only when the role exists, because pg_has_role raises
        // an error for an unknown role name.
        const Result set(PQexecParams(m_conn,
                                      "select set_config('statement_timeout', $1, false), "
                                      "set_config('default_transaction_read_only', $2, false), "
                                      "case when exists (select 1 from pg_roles where rolname = $3) "
                                      "then pg_has_role($3, 'MEMBER') else false end",
                                      3, nullptr, values, nullptr, nullptr, 0));
        const bool member = ok(set.get()) && QByteArrayView(PQgetvalue(set.get(), 0, 2)) == "t";
        // A login outside the role keeps its own rights. Running "select 1" lets both results be
        // tested the same way below.
        const Result taken(PQexec(m_conn, !member   ? "select 1"
                                          : readOnly ? "set role sampledesk_board"
                                                     : "set role sampledesk_station"));
        if (ok(set.get()) && ok(taken.get()))
            return true;
    }
    // libpq's own words name the host and port, never the password.
    errors.append({4060,
                   QStringLiteral("Cannot open database \"%1\" requested by the login. The server cannot be "
                                  "reached (%2).")
                       .arg(QString::fromUtf8(PQdb(m_conn)), QString::fromUtf8(PQerrorMessage(m_conn)).simplified()),
                   QStringLiteral("08004")});
    // Every failure leaves m_conn null, so runPlain and runProcedure then answer unreachable.
    PQfinish(m_conn);
    m_conn = nullptr;
    return false;
}

void ServerLab::setQueryTimeout(int seconds)
{
    seconds = qMax(0, seconds);
    // The round trip is skipped when the value is unchanged. The cached value changes only once
    // the server has accepted the new one.
    if (!m_conn || seconds == m_queryTimeoutSeconds)
        return;
    const QByteArray timeout = QByteArray::number(seconds * 1000);
    const char *values[] = {timeout.constData()};
    const Result set(PQexecParams(m_conn, "select set_config('statement_timeout', $1, false)", 1, nullptr, values,
                                  nullptr, nullptr, 0));
    if (ok(set.get()))
        m_queryTimeoutSeconds = seconds;
}

bool ServerLab::idle() const
{
    // A connection that has a transaction open, a transaction in error or a command running is not
    // idle.
    return m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_IDLE;
}

bool ServerLab::alive()
{
    // A server restarted or a network gone meanwhile shows only when asked;
    // a connection used moments ago is taken as it is.
    constexpr auto Recent = std::chrono::seconds(10);
    // A connection that is not idle is not offered as alive.
    if (!idle())
        return false;
    // Within 10 seconds of the last use, no round trip is made.
    if (std::chrono::steady_clock::now() - m_lastUsed < Recent)
        return true;
    // An empty query is the cheapest round trip, and a live server answers it with
    // PGRES_EMPTY_QUERY.
    const Result empty(PQexec(m_conn, ""));
    m_lastUsed = std::chrono::steady_clock::now();
    return PQresultStatus(empty.get()) == PGRES_EMPTY_QUERY;
}

EngineResult ServerLab::execute(const QString &sql)
{
    // The time of use is marked before the statement runs, so alive() skips its probe shortly
    // afterwards.
    m_lastUsed = std::chrono::steady_clock::now();
    const ParsedStatement parsed = parseStatement(sql);
    if (parsed.kind == ParsedStatement::Kind::Procedure)
        return runProcedure(parsed.call);
    if (parsed.kind == ParsedStatement::Kind::Plain)
        return runPlain(parsed.plain.sql);
    // A statement that is neither a procedure call nor a plain text failed to parse, and the
    // parser's messages are returned.
    EngineResult result;
    result.failed = true;
    result.messages = parsed.errors;
    return result;
}

EngineResult ServerLab::runPlain(const QString &sql)
{
    EngineResult result;
    if (!m_conn) {
        result.failed = true;
        result.messages.append(unreachable());
        return result;
    }
    // serverPlainText rewrites the T-SQL text for the server and gathers its values with their
    // types. When it refuses the text, it has already put its messages in result.messages.
    const std::optional<ServerText> text = serverPlainText(sql, result.messages);
    if (!text) {
        result.failed = true;
        return result;
    }
    Parameters parameters(text->values);
    // The types come from the rewrite, so the server knows the type of each $n.
    const Result answer(PQexecParams(m_conn, text->sql.constData(), int(text->types.size()), text->types.constData(),
                                     parameters.pointers(), nullptr, nullptr, 0));
    if (!ok(answer.get())) {
        result.failed = true;
        // When the connection dropped during the call, the answer is unreachable rather than the
        // error libpq reported.
        result.messages.append(PQstatus(m_conn) == CONNECTION_OK ? plainMessage(answer.get(), sql, *text)
                                                                 : unreachable());
        return result;
    }
    // A command without rows, PGRES_COMMAND_OK, gives a successful result with hasResult left
    // unset.
    if (PQresultStatus(answer.get()) == PGRES_TUPLES_OK)
        readRows(answer.get(), result, [&](const QString &name) { return spelledColumn(name, *text); });
    return result;
}

EngineResult ServerLab::runProcedure(const ProcedureCall &call)
{
    EngineResult result;
    if (!m_conn) {
        result.failed = true;
        result.messages.append(unreachable());
        return result;
    }
    // Only procedures that Routines::builtIn knows are called. An unknown name, or one that names
    // a routine of another kind, gets error 2812 with the name as it was written.
    const QString key = objectKey(call.name);
    const Routine *routine = key.isEmpty() ? nullptr : Routines::builtIn().find(key);
    if (!routine || routine->kind != Routine::Kind::Procedure) {
        result.failed = true;
        result.messages.append({2812, QStringLiteral("Could not find stored procedure '%1'.").arg(call.name), State});
        return result;
    }
    const std::optional<BoundValues> values = Routines::bind(*routine, call.arguments, result.messages);
    if (!values) {
        result.failed = true;
        return result;
    }
    // The schema is the part of the key before the first dot, and the function is named by the
    // routine's displayName.
    return callFunction(key.section(u'.', 0, 0), routine->displayName, *values, call.name);
}

EngineResult ServerLab::callFunction(const QString &schemaName, const QString &functionName,
                                     const BoundValues &values, const QString &calledAs)
{
    EngineResult result;
    // The function's name is the program's own, quoted all the same.
    const QByteArray schema = schemaName.toUtf8();
    const QByteArray name = functionName.toUtf8();
    // The escaped identifiers are double-quoted, so the names keep their case. libpq's buffers are
    // freed once they have been copied into text.
    char *quotedSchema = PQescapeIdentifier(m_conn, schema.constData(), schema.size());
    char *quotedName = PQescapeIdentifier(m_conn, name.constData(), name.size());
    QByteArray text = QByteArray("select * from ") + quotedSchema + '.' + quotedName + '(';
    PQfreemem(quotedSchema);
    PQfreemem(quotedName);
    QList<QVariant> bound;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Three values give select * from "schema"."name"($1, $2, $3); with no values, the call is
        // ().
        text += (i > 0 ? ", $" : "$") + QByteArray::number(i + 1);
        bound.append(values.at(i).second);
    }
    text += ')';
    Parameters parameters(bound);
    // No parameter types are passed, so the server infers each one from the function's signature.
    const Result answer(PQexecParams(m_conn, text.constData(), int(bound.size()), nullptr, parameters.pointers(),
                                     nullptr, nullptr, 0));
    // Any status other than PGRES_TUPLES_OK counts as a failure.
    if (PQresultStatus(answer.get()) != PGRES_TUPLES_OK) {
        result.failed = true;
        result.messages.append(PQstatus(m_conn) == CONNECTION_OK ? serverMessage(answer.get(), calledAs)
                                                                 : unreachable());
        return result;
    }
    // Column names are kept exactly as the function returned them.
    readRows(answer.get(), result, [](const QString &name) { return name; });
    return result;
}

} // namespace sd::labdb
