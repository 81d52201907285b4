#include "OdbcConnection.h"

#include "ConnectionPool.h"

#include <sql.h>
#include <sqlext.h>

#include <mutex>
#include <utility>
#include <vector>

namespace sd {

struct OdbcConnection::Running
{
    std::mutex mutex;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    bool cancelled = false;

    // Makes `handle` the statement cancel() reaches; false when cancelled.
    bool start(SQLHSTMT handle)
    {
        const std::lock_guard lock(mutex);
        stmt = cancelled ? SQL_NULL_HSTMT : handle;
        return !cancelled;
    }
    // Frees the statement, out of cancel()'s reach first.
    void free(SQLHSTMT handle)
    {
        {
            const std::lock_guard lock(mutex);
            if (stmt == handle)
                stmt = SQL_NULL_HSTMT;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
};

namespace {

// Texts cross the driver manager as UTF-8 through the narrow API: the wide
// API would have the driver manager convert through the process locale's
// character set, which loses every non-ASCII character under the C locale
// with drivers that only have the narrow entry points.
auto *sqlText(QByteArray &utf8)
{
    return reinterpret_cast<SQLCHAR *>(utf8.data());
}

QString fromSql(const SQLCHAR *text, qsizetype length)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text), length);
}

bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Appends every diagnostic record of the handle, walking 1..n once until
// SQL_NO_DATA. The text is read into a buffer that usually fits; only a
// longer text reads its record a second time, with the length the first
// read reported (the PostgreSQL driver reports no length to a read without
// a buffer, and some drivers misbehave when a record is read twice).
void appendDiagnostics(SQLSMALLINT type, SQLHANDLE handle, ProviderMessages &out)
{
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLCHAR> text(4096, 0);
        SQLRETURN rc = SQLGetDiagRec(type, handle, record, state, &native, text.data(), SQLSMALLINT(text.size()),
                                     &length);
        if (succeeded(rc) && length >= SQLSMALLINT(text.size())) {
            text.assign(std::size_t(length) + 1, 0);
            rc = SQLGetDiagRec(type, handle, record, state, &native, text.data(), SQLSMALLINT(text.size()),
                               &length);
        }
        if (!succeeded(rc))
            break;
        out.append({qint32(native), fromSql(text.data(), qMin<qsizetype>(length, text.size() - 1)),
                    fromSql(state, 5)});
    }
}

enum class ColumnKind { Integer, Real, Text, Binary };

ColumnKind kindOf(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return ColumnKind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return ColumnKind::Real;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ColumnKind::Binary;
    default:
        return ColumnKind::Text;
    }
}

// Rows of one statement handle, fetched one at a time and read completely
// into the current row so columns can be read in any order.
class OdbcCursor final : public Cursor
{
public:
    // Errors found while reading go to `errors` and set `failed`: both
    // belong to the connection, which outlives its rows.
    OdbcCursor(SQLHSTMT stmt, ProviderMessages &errors, bool &failed, OdbcConnection::Running &running)
        : m_stmt(stmt)
        , m_errors(errors)
        , m_connectionFailed(failed)
        , m_running(running)
    {
        SQLSMALLINT count = 0;
        SQLNumResultCols(m_stmt, &count);
        for (SQLSMALLINT c = 1; c <= count; ++c) {
            SQLCHAR name[256] = {};
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(m_stmt, c, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
            m_names.append(fromSql(name, qMin<qsizetype>(nameLength, sizeof name - 1)));
            m_kinds.push_back(kindOf(type));
        }
        m_row.resize(count);
    }
    ~OdbcCursor() override
    {
        SQLCloseCursor(m_stmt);
        m_running.free(m_stmt);
    }

    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int column) const override { return m_names.value(column); }
    QVariant value(int column) const override { return m_row.value(column); }

    bool fetch() override
    {
        if (m_done)
            return false;
        const SQLRETURN rc = SQLFetch(m_stmt);
        if (!succeeded(rc)) {
            m_done = true;
            m_row.fill(QVariant());
            // A failing fetch is an error of the statement, not the end of
            // the rows; after the last row come the statement's further
            // results, which may hold an error too.
            if (rc != SQL_NO_DATA)
                fail();
            else
                finish();
            return false;
        }
        for (int c = 0; c < m_row.size(); ++c)
            m_row[c] = readColumn(SQLUSMALLINT(c + 1), m_kinds[c]);
        return true;
    }

    bool failed() const override { return m_failed; }

    bool finish() override
    {
        m_done = true;
        while (!m_finished && !m_failed) {
            const SQLRETURN rc = SQLMoreResults(m_stmt);
            if (rc == SQL_NO_DATA)
                m_finished = true;
            else if (!succeeded(rc))
                fail();
            else
                appendDiagnostics(SQL_HANDLE_STMT, m_stmt, m_errors);
        }
        return !m_failed;
    }

private:
    void fail()
    {
        appendDiagnostics(SQL_HANDLE_STMT, m_stmt, m_errors);
        m_failed = m_connectionFailed = m_finished = true;
    }

    QVariant readColumn(SQLUSMALLINT column, ColumnKind kind)
    {
        SQLLEN indicator = 0;
        switch (kind) {
        case ColumnKind::Integer: {
            SQLBIGINT v = 0;
            if (!succeeded(SQLGetData(m_stmt, column, SQL_C_SBIGINT, &v, 0, &indicator))
                || indicator == SQL_NULL_DATA)
                return {};
            return QVariant(qint64(v));
        }
        case ColumnKind::Real: {
            double v = 0;
            if (!succeeded(SQLGetData(m_stmt, column, SQL_C_DOUBLE, &v, 0, &indicator))
                || indicator == SQL_NULL_DATA)
                return {};
            return QVariant(v);
        }
        case ColumnKind::Binary: {
            QByteArray data;
            char buffer[4096];
            for (;;) {
                SQLRETURN rc = SQLGetData(m_stmt, column, SQL_C_BINARY, buffer, sizeof buffer, &indicator);
                if (!succeeded(rc) || indicator == SQL_NULL_DATA)
                    return rc == SQL_NO_DATA ? QVariant(data) : QVariant();
                const SQLLEN got = (indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof buffer))
                                       ? SQLLEN(sizeof buffer) : indicator;
                data.append(buffer, got);
                if (rc == SQL_SUCCESS)
                    return QVariant(data);
            }
        }
        case ColumnKind::Text:
            break;
        }
        // Text arrives in chunks; each chunk but the last fills the buffer
        // minus its terminating zero.
        QByteArray text;
        char buffer[4096];
        for (;;) {
            SQLRETURN rc = SQLGetData(m_stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!succeeded(rc) || indicator == SQL_NULL_DATA) {
                if (indicator == SQL_NULL_DATA)
                    return {};
                break;
            }
            const qsizetype capacity = qsizetype(sizeof buffer) - 1;
            const qsizetype got = (rc == SQL_SUCCESS_WITH_INFO || indicator == SQL_NO_TOTAL)
                                      ? capacity
                                      : qMin<qsizetype>(indicator, capacity);
            text.append(buffer, got);
            if (rc == SQL_SUCCESS)
                break;
        }
        return QVariant(QString::fromUtf8(text));
    }

    SQLHSTMT m_stmt;
    ProviderMessages &m_errors;
    bool &m_connectionFailed;
    OdbcConnection::Running &m_running;
    QStringList m_names;
    std::vector<ColumnKind> m_kinds;
    QVariantList m_row;
    bool m_done = false;     // no more rows are read
    bool m_finished = false; // every further result has been read
    bool m_failed = false;
};

// An open connection kept for reuse; disconnected when dropped.
struct IdleConnection
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    ~IdleConnection()
    {
        if (!dbc)
            return;
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
};

IdlePool<IdleConnection> &idleConnections()
{
    static IdlePool<IdleConnection> pool;
    return pool;
}

// The environment pooled connections share; it lives as long as the process.
SQLHENV sharedEnvironment()
{
    static const SQLHENV env = [] {
        SQLHENV handle = SQL_NULL_HENV;
        if (succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
            SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return handle;
    }();
    return env;
}

bool isDead(SQLHDBC dbc)
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    return succeeded(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

} // namespace

OdbcConnection::OdbcConnection()
    : m_running(std::make_unique<Running>())
{
}

void OdbcConnection::cancel()
{
    const std::lock_guard lock(m_running->mutex);
    m_running->cancelled = true;
    if (m_running->stmt != SQL_NULL_HSTMT)
        SQLCancel(m_running->stmt);
}

OdbcConnection::~OdbcConnection()
{
    release();
}

void OdbcConnection::release()
{
    if (m_pooled && m_connected && !m_failed && putBack()) {
        m_dbc = nullptr;
        m_connected = false;
    }
    if (m_connected)
        SQLDisconnect(m_dbc);
    m_connected = false;
    if (m_dbc)
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env && !m_pooled)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    m_dbc = m_env = nullptr;
    m_pooled = m_failed = false;
}

bool OdbcConnection::putBack()
{
    // Committed and in autocommit, as a fresh connection would be.
    SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
    if (!succeeded(SQLGetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr)) || isDead(m_dbc))
        return false;
    if (autocommit != SQL_AUTOCOMMIT_ON
        && (!succeeded(SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT))
            || !succeeded(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                            reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0))))
        return false;
    auto idle = std::make_unique<IdleConnection>();
    idle->dbc = m_dbc;
    idleConnections().put(m_key, std::move(idle));
    return true;
}

bool OdbcConnection::open(const QString &connectionString, const Timeouts &timeouts)
{
    release();
    m_errors.clear();
    m_commandTimeout = timeouts.commandSeconds;
    m_key = connectionString;
    m_pooled = connectionPooling() && sharedEnvironment() != SQL_NULL_HENV;
    if (m_pooled) {
        m_env = sharedEnvironment();
        while (const std::unique_ptr<IdleConnection> idle = idleConnections().take(m_key)) {
            if (isDead(idle->dbc))
                continue;
            m_dbc = std::exchange(idle->dbc, nullptr);
            m_connected = true;
            return true;
        }
    }
    return connect(connectionString, timeouts);
}

bool OdbcConnection::connect(const QString &connectionString, const Timeouts &timeouts)
{
    if (!m_pooled) {
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
            return false;
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
        appendDiagnostics(SQL_HANDLE_ENV, m_env, m_errors);
        return false;
    }
    if (timeouts.connectSeconds >= 0) {
        const auto seconds = reinterpret_cast<SQLPOINTER>(SQLULEN(timeouts.connectSeconds));
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, seconds, 0);
        SQLSetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_TIMEOUT, seconds, 0);
    }

    QByteArray in = connectionString.toUtf8();
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, sqlText(in), SQLSMALLINT(in.size()), out, sizeof out,
                                          &outLength, SQL_DRIVER_NOPROMPT);
    appendDiagnostics(SQL_HANDLE_DBC, m_dbc, m_errors);
    m_connected = succeeded(rc);
    // A login cancelled while the driver connected is a failed login.
    const std::lock_guard lock(m_running->mutex);
    if (m_connected && m_running->cancelled)
        m_failed = true;
    return m_connected && !m_running->cancelled;
}

ExecOutcome OdbcConnection::execute(const QString &sql, std::unique_ptr<Cursor> *rows)
{
    m_errors.clear();
    rows->reset();
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!m_connected || !succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))) {
        if (m_dbc)
            appendDiagnostics(SQL_HANDLE_DBC, m_dbc, m_errors);
        return ExecOutcome::Failed;
    }
    if (!m_running->start(stmt)) {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        m_failed = true;
        return ExecOutcome::Failed;
    }
    if (m_commandTimeout >= 0)
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(m_commandTimeout)), 0);

    QByteArray text = sql.toUtf8();
    const SQLRETURN rc = SQLExecDirect(stmt, sqlText(text), SQLINTEGER(text.size()));
    // The diagnostics must be read right after the failing call: later calls
    // replace them.
    appendDiagnostics(SQL_HANDLE_STMT, stmt, m_errors);
    if (!succeeded(rc) && rc != SQL_NO_DATA) {
        m_running->free(stmt);
        m_failed = true;
        return ExecOutcome::Failed;
    }

    // A procedure may answer row counts before its result: the first result
    // with columns is the one the caller reads. An error among the results
    // fails the statement, whatever came before it.
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    while (columns == 0) {
        const SQLRETURN more = SQLMoreResults(stmt);
        if (more == SQL_NO_DATA)
            break;
        appendDiagnostics(SQL_HANDLE_STMT, stmt, m_errors);
        if (!succeeded(more)) {
            m_running->free(stmt);
            m_failed = true;
            return ExecOutcome::Failed;
        }
        SQLNumResultCols(stmt, &columns);
    }
    if (columns > 0) {
        *rows = std::make_unique<OdbcCursor>(stmt, m_errors, m_failed, *m_running);
    } else {
        m_running->free(stmt);
    }
    return ExecOutcome::Completed;
}

} // namespace sd
