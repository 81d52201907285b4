#pragma once

#include "Connection.h"

#include <memory>

namespace sd {

// A connection through unixODBC's driver manager. The connection string is
// passed to SQLDriverConnect unchanged; the provider message list is the
// statement's (or connection's) diagnostic records, SQL_SUCCESS_WITH_INFO
// records included. While pooling is on, connections share one environment
// and a connection let go is kept open for the next one with the same
// connection string, unless a statement on it failed or it is not left in
// autocommit with its work committed.
class OdbcConnection final : public Connection
{
public:
    OdbcConnection();
    ~OdbcConnection() override;
    OdbcConnection(const OdbcConnection &) = delete;
    OdbcConnection &operator=(const OdbcConnection &) = delete;

    bool open(const QString &connectionString, const Timeouts &timeouts) override;
    ExecOutcome execute(const QString &sql, std::unique_ptr<Cursor> *rows) override;
    const ProviderMessages &errors() const override { return m_errors; }
    // SQLCancel on the statement running; a login in SQLDriverConnect
    // cannot be stopped and runs to its login time-out.
    void cancel() override;

    // The statement handle that cancel() reaches, while it lives.
    struct Running;

private:
    void release();
    bool connect(const QString &connectionString, const Timeouts &timeouts);
    // Hands a pooled connection back when it may serve another statement.
    bool putBack();

    void *m_env = nullptr; // SQLHENV
    void *m_dbc = nullptr; // SQLHDBC
    bool m_connected = false;
    bool m_pooled = false; // the environment is the shared one
    bool m_failed = false; // a statement failed: the connection is not kept
    QString m_key;
    int m_commandTimeout = -1;
    ProviderMessages m_errors;
    std::unique_ptr<Running> m_running;
};

} // namespace sd
