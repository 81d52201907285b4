#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

struct pg_conn;

namespace bench {

// One statement as the server's function, prepared once on a connection of
// its own; each run binds the same values and reads every cell.
class PreparedCall
{
public:
    PreparedCall(pg_conn *conn, const QString &sql, int index);
    bool ready() const { return m_ready; }
    bool run();

private:
    pg_conn *m_conn;
    QByteArray m_name;
    QList<QByteArray> m_texts;
    QList<bool> m_null;
    bool m_ready = false;
};

// A lab database of the bench's own, with the demo data, on the server
// SAMPLEDESK_BENCH_PG names (libpq key/value, a role that may create
// databases and roles); dropped at the end. Not ready, with the reason in
// `error`, when there is no server or it cannot be made.
class BenchServer
{
public:
    BenchServer();
    ~BenchServer();
    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

    bool ready() const { return m_direct != nullptr && error.isEmpty(); }
    // The station's connection string naming it.
    QString stationConnectionString() const { return m_station; }
    // A connection of the bench's own to it.
    pg_conn *direct() const { return m_direct; }

    QString error;

private:
    QByteArray m_name;
    pg_conn *m_server = nullptr;
    pg_conn *m_direct = nullptr;
    QString m_station;
};

// The lab database on a PostgreSQL server: each statement through the
// station's path (sd::Database, the station's connection string, the T-SQL
// front end, libpq with bound values) against the same function called
// with libpq directly, prepared once. The server is the one
// SAMPLEDESK_BENCH_PG names (libpq key/value, a role that may create
// databases and roles; scripts/bench starts a throw-away one); without it
// the rows are skipped with the reason. False when a statement failed.
bool printServerFigures(int rounds, const QStringList &statements);

} // namespace bench
