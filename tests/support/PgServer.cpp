/*
 * Finds the PostgreSQL test server from a state file of shell assignments, once per process, and
 * builds lab databases of their own on it. pgServer() loads the state lazily; an ABSENT entry or
 * an unusable port makes the server unavailable and keeps the reason. PgLabDatabase creates a
 * uniquely named database and login role over superuser libpq connections, fills the database
 * through ServerLab::create, and drops both in its destructor. Each superuser statement goes
 * through superuserColumn, which opens and closes a connection of its own.
 */
#include "PgServer.h"

#include "labdb/ServerLab.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <libpq-fe.h>

#include <atomic>
#include <optional>

namespace sd::test {

namespace {

// The state file is shell assignments; the shell reads it back, so quoting
// stays the shell's business.
QHash<QString, QString> readState(const QString &path)
{
    QHash<QString, QString> values;
    // A missing state file gives an empty map, which load() then reports as the server not
    // running.
    if (!QFile::exists(path))
        return values;
    QProcess shell;
    // The path is passed as $1 instead of being spliced into the command; set -a exports each
    // assignment so env prints it, and grep keeps only the SAMPLEDESK_PG_ variables.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("set -a && . \"$1\" && env | grep '^SAMPLEDESK_PG_'"),
                 QStringLiteral("state"), path});
    shell.waitForFinished();
    // Each line is split at its first '='; lines with no name before one, such as the empty last
    // line, are skipped.
    for (const QString &line : QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

PgServer load()
{
    PgServer server;
    const QString path = QStringLiteral(SAMPLEDESK_PG_STATE);
    const QHash<QString, QString> state = readState(path);
    // An ABSENT entry takes precedence: its value becomes the reason, and no other field is read.
    if (state.contains(QStringLiteral("SAMPLEDESK_PG_ABSENT"))) {
        server.absent = state.value(QStringLiteral("SAMPLEDESK_PG_ABSENT"));
        return server;
    }
    server.port = state.value(QStringLiteral("SAMPLEDESK_PG_PORT")).toInt();
    // A missing or non-numeric port converts to 0, so a state file without a usable port also
    // counts as no server.
    if (server.port <= 0) {
        server.absent = QStringLiteral("the test server is not running (%1 does not name it: run the tests "
                                       "through ctest, whose fixture starts it)")
                            .arg(path);
        return server;
    }
    server.host = state.value(QStringLiteral("SAMPLEDESK_PG_HOST"));
    server.socket = state.value(QStringLiteral("SAMPLEDESK_PG_SOCKET"));
    server.user = state.value(QStringLiteral("SAMPLEDESK_PG_USER"));
    return server;
}

} // namespace

QString PgServer::odbcConnectionString(const QString &database, const QString &options) const
{
    // The options go after the final semicolon, so they must be further key=value; pairs.
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=;%5")
        .arg(host, QString::number(port), database, user, options);
}

QString PgServer::libpqConnectionString(const QString &database) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(host, QString::number(port), database, user);
}

const PgServer &pgServer()
{
    // The state is read once, on the first call, through thread-safe static initialisation; later
    // changes to the file are not seen.
    static const PgServer server = load();
    return server;
}

namespace {

// One statement as the superuser on `database`; its first column's values,
// or nullopt with `error` set.
std::optional<QStringList> superuserColumn(const QString &database, const QString &sql, QString *error)
{
    PGconn *conn = PQconnectdb(pgServer().libpqConnectionString(database).toUtf8().constData());
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    std::optional<QStringList> values;
    const ExecStatusType status = PQresultStatus(result);
    // Both row-returning and command statements count as success; a command yields PQntuples of 0,
    // so the optional holds an empty list rather than nullopt.
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        values.emplace();
        for (int row = 0; row < PQntuples(result); ++row)
            values->append(PQgetisnull(result, row, 0) ? QStringLiteral("NULL")
                                                       : QString::fromUtf8(PQgetvalue(result, row, 0)));
    } else if (error) {
        *error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    }
    PQclear(result);
    PQfinish(conn);
    return values;
}

} // namespace

PgLabDatabase::PgLabDatabase()
{
    static std::atomic<int> count = 0;
    // The process id and a counter for this process keep names apart across test programs sharing
    // one server and across fixtures within one program: the second fixture in process 4242 gets
    // lab_4242_2 and role bench_lab_4242_2.
    name = QStringLiteral("lab_%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
    role = QStringLiteral("bench_") + name;
    password = QStringLiteral("pw-") + name;
    // When a step fails, error keeps its reason, ready() turns false, and the later steps are
    // skipped.
    if (!pgServer().available()) {
        error = pgServer().absent;
        return;
    }
    if (!superuserColumn(QStringLiteral("postgres"), QStringLiteral("create database ") + name, &error))
        return;
    if (!labdb::ServerLab::create(conninfo(), &error))
        return;
    superuserColumn(QStringLiteral("postgres"),
                    QStringLiteral("create role %1 login password '%2' in role sampledesk_station").arg(role, password),
                    &error);
}

PgLabDatabase::~PgLabDatabase()
{
    // The drops run even when construction stopped partway; "if exists" makes them harmless for a
    // database or role that was never made, and a null error pointer discards any failure.
    if (!pgServer().available())
        return;
    superuserColumn(QStringLiteral("postgres"), QStringLiteral("drop database if exists %1 with (force)").arg(name),
                    nullptr);
    superuserColumn(QStringLiteral("postgres"), QStringLiteral("drop role if exists %1").arg(role), nullptr);
}

QString PgLabDatabase::conninfo() const
{
    return pgServer().libpqConnectionString(name);
}

QString PgLabDatabase::stationConnectionString() const
{
    return QStringLiteral("Driver={sampledesk-labdb};Server=%1;Port=%2;Database=%3;UID=%4;PWD=%5;")
        .arg(pgServer().host, QString::number(pgServer().port), name, role, password);
}

QStringList PgLabDatabase::column(const QString &sql) const
{
    QString why;
    const std::optional<QStringList> values = superuserColumn(name, sql, &why);
    // A failing statement fails the current test without stopping it, and an empty list is
    // returned so the test can go on.
    EXPECT_TRUE(values.has_value()) << qPrintable(sql) << ": " << qPrintable(why);
    return values.value_or(QStringList());
}

} // namespace sd::test
