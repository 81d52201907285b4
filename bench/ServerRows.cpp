/*
 * Times each lab statement two ways against a PostgreSQL database made for this run: once through
 * the station's own statement path, and once as the matching server function prepared once with
 * libpq. BenchServer uses the admin connection from SAMPLEDESK_BENCH_PG to create a database,
 * fills it through ServerLab::create, and opens a direct connection to it. It also derives the
 * station's connection string from that connection, and its destructor drops the database.
 * PreparedCall turns one statement into a prepared call on the direct connection.
 * printServerFigures pairs the two per statement and hands them to sideBySide for interleaved
 * rounds.
 */
#include "ServerRows.h"

#include "Rounds.h"

#include "db/Database.h"
#include "labdb/EmbeddedConnection.h"
#include "labdb/Routines.h"
#include "labdb/ServerLab.h"
#include "labdb/Statement.h"

#include <QCoreApplication>
#include <QTextStream>

#include <libpq-fe.h>

namespace bench {

namespace {

// DDL such as create or drop database answers COMMAND_OK and a select answers TUPLES_OK, so either
// counts as success; the result is cleared in both cases.
bool exec(PGconn *conn, const QByteArray &sql)
{
    PGresult *result = PQexec(conn, sql.constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    return ok;
}

} // namespace

PreparedCall::PreparedCall(PGconn *conn, const QString &sql, int index)
    : m_conn(conn)
    , m_name("bench_" + QByteArray::number(index))
{
    // The T-SQL statement is parsed to find which built-in routine it calls; an unknown routine,
    // or arguments that do not bind to it, leave m_ready false and nothing is prepared.
    const sd::labdb::ParsedStatement parsed = sd::labdb::parseStatement(sql);
    const QString key = sd::labdb::objectKey(parsed.call.name);
    const sd::labdb::Routine *routine = sd::labdb::Routines::builtIn().find(key);
    sd::ProviderMessages errors;
    const auto values = routine ? sd::labdb::Routines::bind(*routine, parsed.call.arguments, errors) : std::nullopt;
    if (!values)
        return;
    // The schema is the first dot-separated part of the routine's key and the function name is the
    // quoted displayName, so a key "a.b.c" with two bound values yields select * from a."Name"($1,
    // $2).
    QByteArray text = "select * from " + key.section(u'.', 0, 0).toUtf8() + ".\"" + routine->displayName.toUtf8()
                      + "\"(";
    for (qsizetype i = 0; i < values->size(); ++i) {
        text += (i > 0 ? ", $" : "$") + QByteArray::number(i + 1);
        const QVariant &value = values->at(i).second;
        // Each bound value is turned into text once; an invalid QVariant is stored as an empty
        // text with its m_null flag set, so both lists keep the same index as the $n placeholders.
        m_texts.append(value.isValid() ? value.toString().toUtf8() : QByteArray());
        m_null.append(!value.isValid());
    }
    text += ')';
    // No parameter types are passed, so the server infers them from the function's signature.
    PGresult *prepared = PQprepare(m_conn, m_name.constData(), text.constData(), int(values->size()), nullptr);
    m_ready = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    PQclear(prepared);
}

bool PreparedCall::run()
{
    // The pointer array is rebuilt each run from the stored texts, and a null pointer sends SQL
    // null for that parameter.
    QList<const char *> pointers;
    for (qsizetype i = 0; i < m_texts.size(); ++i)
        pointers.append(m_null[i] ? nullptr : m_texts[i].constData());
    PGresult *result = PQexecPrepared(m_conn, m_name.constData(), int(pointers.size()), pointers.constData(),
                                      nullptr, nullptr, 0);
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    // Every cell is converted to a QString, as the station path reads every field, so both sides
    // pay for the conversion.
    for (int r = 0; r < PQntuples(result); ++r)
        for (int c = 0; c < PQnfields(result); ++c)
            (void)QString::fromUtf8(PQgetvalue(result, r, c));
    PQclear(result);
    return ok;
}

BenchServer::BenchServer()
{
    const QString admin = qEnvironmentVariable("SAMPLEDESK_BENCH_PG");
    if (admin.isEmpty()) {
        error = QStringLiteral("SAMPLEDESK_BENCH_PG names no PostgreSQL server; scripts/bench starts one");
        return;
    }
    // The process id plus this object's address keeps concurrent benches, and two instances in one
    // process, from sharing a database name.
    m_name = "bench_" + QByteArray::number(QCoreApplication::applicationPid()) + "_" + QByteArray::number(quintptr(this));
    m_server = PQconnectdb(admin.toUtf8().constData());
    const QString conninfo = admin + QStringLiteral(" dbname=") + QString::fromUtf8(m_name);
    // The && chain stops at the first failure; error is filled only by ServerLab::create.
    const bool made = PQstatus(m_server) == CONNECTION_OK && exec(m_server, "create database " + m_name)
                      && sd::labdb::ServerLab::create(conninfo, &error);
    m_direct = made ? PQconnectdb(conninfo.toUtf8().constData()) : nullptr;
    // When the database was made but the direct connection failed, m_direct stays non-null, yet
    // ready() is still false because error is now set.
    if (!made || PQstatus(m_direct) != CONNECTION_OK) {
        error = QStringLiteral("the bench database cannot be made: ") + error;
        return;
    }
    // The station's connection string, from the server's own words.
    m_station = QStringLiteral("Driver={sampledesk-labdb};Server=%1;Port=%2;Database=%3;UID=%4;")
                    .arg(QString::fromUtf8(PQhost(m_direct)), QString::fromUtf8(PQport(m_direct)),
                         QString::fromUtf8(m_name), QString::fromUtf8(PQuser(m_direct)));
}

BenchServer::~BenchServer()
{
    PQfinish(m_direct);
    // The direct connection is closed first; with (force) also ends sessions still open from the
    // station's pooled connections, and if exists covers a create that never happened.
    if (m_server)
        exec(m_server, "drop database if exists " + m_name + " with (force)");
    PQfinish(m_server);
}

bool printServerFigures(int rounds, const QStringList &statements)
{
    QTextStream out(stdout);
    BenchServer server;
    if (!server.ready()) {
        out << "server rows: skipped (" << server.error << ")" << Qt::endl;
        // Skipping counts as success only when the variable is unset; a named server that cannot
        // be used fails the run.
        return qEnvironmentVariableIsEmpty("SAMPLEDESK_BENCH_PG");
    }
    bool ok = true;
    PGconn *direct = server.direct();
    QStringList shown;
    // Messages the station would show in a box are collected instead; the first becomes a warning
    // and fails the run.
    sd::Database db(sd::makeConnection, [&](const QString &text) { shown.append(text); });
    db.setConnection_String(server.stationConnectionString());
    out << Qt::endl << "server rows: station = the station's statement path (sd::Database, pooled), "
                       "libpq = the same function called with libpq, prepared once"
        << Qt::endl;
    printHeader({QStringLiteral("station"), QStringLiteral("libpq")});
    int index = 0;
    for (const QString &sql : statements) {
        // ++index gives each statement its own prepared name, bench_1, bench_2 and so on, on the
        // one direct connection.
        PreparedCall call(direct, sql, ++index);
        if (!call.ready()) {
            ok = false;
            continue;
        }
        const auto station = [&] {
            sd::RecordSet rs = db.Get_Recordset(sql);
            for (; !rs.eof(); rs.moveNext())
                for (int c = 0; c < rs.fieldCount(); ++c)
                    (void)rs.value(rs.fieldName(c));
        };
        // Each round's result is folded into ok, so one failed execution fails the run.
        const auto prepared = [&] { ok &= call.run(); };
        // The label is the last dotted part before the first space after the first dot: "exec
        // labrack.dbo.rack_get 1, 2" gives "rack_get".
        const qsizetype space = sql.indexOf(u' ', sql.indexOf(u'.'));
        printRow(QStringLiteral("server: ") + sql.left(space).section(u'.', -1), sideBySide(rounds, {station, prepared}));
    }
    if (!shown.isEmpty()) {
        out << "warning: " << shown.first() << Qt::endl;
        ok = false;
    }
    return ok;
}

} // namespace bench
