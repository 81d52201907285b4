#pragma once

#include "db/Connection.h"

#include <memory>
#include <mutex>

namespace sd::labdb {

class LabEngine;

// A connection to the embedded lab database, in-process. Its connection
// string names the driver {sampledesk-labdb} and the file as Database=.
// While pooling is on, the opened file is kept when the connection is let
// go and serves the next connection to the same file in this process.
class EmbeddedConnection final : public Connection
{
public:
    static const QString DriverName; // "sampledesk-labdb"

    EmbeddedConnection();
    ~EmbeddedConnection() override;

    static bool handles(const QString &connectionString);
    // Whether a connection string with this driver names a server
    // (Server=...): the lab database on PostgreSQL (ServerConnection.h).
    static bool namesServer(const QString &connectionString);

    bool open(const QString &connectionString, const Timeouts &timeouts) override;
    ExecOutcome execute(const QString &sql, std::unique_ptr<Cursor> *rows) override;
    const ProviderMessages &errors() const override { return m_errors; }
    // The embedded database's own words name the file, never the rest of
    // the connection string.
    QString openFailureReason() const override;
    // Interrupts the statement running (a wait for a lock included).
    void cancel() override;

private:
    std::mutex m_cancelMutex; // m_engine as cancel() sees it
    bool m_cancelled = false;
    std::unique_ptr<LabEngine> m_engine;
    QString m_file; // the pool's key: the file's absolute path
    ProviderMessages m_errors;
};

} // namespace sd::labdb

namespace sd {

// Opens the back end that a connection string names: the embedded lab
// database for Driver={sampledesk-labdb}, the lab database on a PostgreSQL
// server for that driver with a Server, unixODBC for everything else.
std::unique_ptr<Connection> makeConnection(const QString &connectionString);

} // namespace sd
