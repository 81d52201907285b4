/*
 * Connects to a lab database on a PostgreSQL server through ServerLab and reuses idle ServerLab
 * instances from a process-wide pool keyed by the connection string. open() first tries pooled
 * instances, then opens a new one from PostgreSQL keywords translated from the connection string.
 * execute() runs statements and wraps any rows in a ResultCursor, and the destructor returns an
 * idle instance to the pool. m_cancelMutex guards m_lab, so cancel() can run alongside open().
 */
#include "ServerConnection.h"

#include "db/ResultCursor.h"
#include "ServerLab.h"

#include "db/ConnectionPool.h"
#include "db/ConnectionString.h"

namespace sd::labdb {

namespace {

constexpr int DefaultConnectSeconds = 15;

IdlePool<ServerLab> &openedServers()
{
    static IdlePool<ServerLab> pool;
    return pool;
}

} // namespace

ServerConnection::ServerConnection() = default;

ServerConnection::~ServerConnection()
{
    // Only a lab that reports itself idle goes back to the pool, under the key it was opened with,
    // and only while pooling is on; otherwise it is destroyed with the connection.
    if (m_lab && connectionPooling() && m_lab->idle())
        openedServers().put(m_key, std::move(m_lab));
}

// Maps connection-string attributes to PostgreSQL keywords without regard to case, e.g. UID=lab
// becomes user=lab. Unknown attributes are dropped, and a connect time-out of zero or less becomes
// 15 seconds.
QList<std::pair<QByteArray, QByteArray>> ServerConnection::parameters(const QString &connectionString,
                                                                      int connectSeconds)
{
    static const std::pair<const char *, const char *> keywords[] = {
        {"Server", "host"}, {"Port", "port"},         {"Database", "dbname"},  {"UID", "user"},
        {"User", "user"},   {"PWD", "password"},      {"Password", "password"}, {"SSLMode", "sslmode"},
    };
    QList<std::pair<QByteArray, QByteArray>> result;
    for (const ConnectionAttribute &attribute : connectionAttributes(connectionString))
        for (const auto &[name, keyword] : keywords)
            if (attribute.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                result.append({keyword, attribute.value.toUtf8()});
    result.append({QByteArray("connect_timeout"), QByteArray::number(connectSeconds > 0 ? connectSeconds : DefaultConnectSeconds)});
    result.append({QByteArray("application_name"), QByteArray("sampledesk")});
    return result;
}

bool ServerConnection::open(const QString &connectionString, const Timeouts &timeouts)
{
    m_errors.clear();
    m_key = connectionString;
    const int querySeconds = qMax(0, timeouts.commandSeconds);
    {
        const std::lock_guard lock(m_cancelMutex);
        // The previous lab is dropped under the lock, so cancel() cannot reach it while it is
        // being destroyed.
        m_lab.reset();
    }
    std::unique_ptr<ServerLab> lab;
    // Pooled instances that are no longer alive are taken out and destroyed until a live one turns
    // up or the pool holds none for this key.
    while (connectionPooling() && (lab = openedServers().take(m_key)))
        if (lab->alive())
            break;
    if (!lab) {
        lab = std::make_unique<ServerLab>();
        if (!lab->open(parameters(connectionString, timeouts.connectSeconds), querySeconds, m_errors, &m_cancelled))
            return false;
    }
    lab->setQueryTimeout(querySeconds);
    const std::lock_guard lock(m_cancelMutex);
    m_lab = std::move(lab);
    // A cancel that arrives while the connection is being made makes open() report failure, even
    // though the lab is kept.
    return !m_cancelled;
}

void ServerConnection::cancel()
{
    const std::lock_guard lock(m_cancelMutex);
    m_cancelled = true;
    if (m_lab)
        m_lab->cancelRunning();
}

QString ServerConnection::openFailureReason() const
{
    // A reason exists only after a failed open: with a lab in place, or with no messages, it is
    // empty.
    return m_lab || m_errors.isEmpty() ? QString() : m_errors.first().description;
}

ExecOutcome ServerConnection::execute(const QString &sql, std::unique_ptr<Cursor> *rows)
{
    rows->reset();
    m_errors.clear();
    // While the cancelled flag is set, every statement is refused.
    if (!m_lab || m_cancelled)
        return ExecOutcome::Failed;
    EngineResult result = m_lab->execute(sql);
    // The server's messages are kept for a successful statement too.
    m_errors = result.messages;
    if (result.failed)
        return ExecOutcome::Failed;
    // A statement without a result leaves *rows empty.
    if (result.hasResult)
        *rows = std::make_unique<ResultCursor>(std::move(result.columnIndex), std::move(result.rows));
    return ExecOutcome::Completed;
}

} // namespace sd::labdb
