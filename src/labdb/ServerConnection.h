#pragma once

#include "db/Connection.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace sd::labdb {

class ServerLab;

// A connection to the lab database on a PostgreSQL server. Its connection
// string names the embedded engine's driver and the server, in the
// attributes a station's connection string has:
//
//   Driver={sampledesk-labdb};Server=lab-db;Port=5432;Database=labdb;UID=bench_visual;PWD=...;
//
// (Server: a host name, an address or the folder of the server's socket;
// SSLMode: libpq's sslmode.) Each statement goes through the embedded
// engine's T-SQL front end and on to the server with its values bound. The
// query time-out is the server's statement time-out. While pooling is on,
// the connection is kept when let go, for the next one with the same
// connection string in this process.
class ServerConnection final : public Connection
{
public:
    ServerConnection();
    ~ServerConnection() override;

    // libpq's keywords and values for a connection string; the connect
    // time-out (seconds, -1: the default of 15) becomes connect_timeout.
    static QList<std::pair<QByteArray, QByteArray>> parameters(const QString &connectionString, int connectSeconds);

    bool open(const QString &connectionString, const Timeouts &timeouts) override;
    ExecOutcome execute(const QString &sql, std::unique_ptr<Cursor> *rows) override;
    const ProviderMessages &errors() const override { return m_errors; }
    // The server's unreachable message: it names the database, the host and
    // the port, never the password.
    QString openFailureReason() const override;
    // Ends a login at once, and a statement through the server's cancel.
    void cancel() override;

private:
    std::mutex m_cancelMutex; // m_lab as cancel() sees it
    std::atomic<bool> m_cancelled{false};
    std::unique_ptr<ServerLab> m_lab;
    QString m_key; // the pool's key: the connection string
    ProviderMessages m_errors;
};

} // namespace sd::labdb
