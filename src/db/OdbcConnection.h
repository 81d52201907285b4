#pragma once

#include "Connection.h"

namespace sd {

// A connection through unixODBC's driver manager. The connection string is
// passed to SQLDriverConnect unchanged; the provider message list is the
// statement's (or connection's) diagnostic records, SQL_SUCCESS_WITH_INFO
// records included.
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

private:
    void release();

    void *m_env = nullptr; // SQLHENV
    void *m_dbc = nullptr; // SQLHDBC
    bool m_connected = false;
    int m_commandTimeout = -1;
    ProviderMessages m_errors;
};

} // namespace sd
