#include "EmbeddedConnection.h"

#include "LabEngine.h"
#include "db/ResultCursor.h"
#include "ServerConnection.h"

#include "db/ConnectionPool.h"
#include "db/ConnectionString.h"
#include "db/OdbcConnection.h"

#include <QDir>
#include <QFileInfo>

namespace sd::labdb {

namespace {

// What a connection string says to this back end: whether it names the
// embedded driver, the Database attribute, and that file's absolute path.
// A station sends the same connection string with every statement, so the
// last one read is kept per thread.
struct ConnectionTarget
{
    QString connectionString;
    bool embedded = false;
    bool server = false; // a Server attribute: the lab database on a PostgreSQL server
    QString path;
    QString file;
};

const ConnectionTarget &targetOf(const QString &connectionString)
{
    thread_local ConnectionTarget last;
    // A relative path depends on the working folder at each call.
    if (last.connectionString.isNull() || last.connectionString != connectionString
        || QDir::isRelativePath(last.path)) {
        last.connectionString = connectionString;
        last.embedded = connectionAttribute(connectionString, QStringLiteral("Driver"))
                            .compare(EmbeddedConnection::DriverName, Qt::CaseInsensitive)
                        == 0;
        last.server = !connectionAttribute(connectionString, QStringLiteral("Server")).trimmed().isEmpty();
        last.path = connectionAttribute(connectionString, QStringLiteral("Database"));
        last.file = last.path.isEmpty() ? QString() : QFileInfo(last.path).absoluteFilePath();
    }
    return last;
}

IdlePool<LabEngine> &openedFiles()
{
    static IdlePool<LabEngine> pool;
    return pool;
}

} // namespace

const QString EmbeddedConnection::DriverName = QStringLiteral("sampledesk-labdb");

EmbeddedConnection::EmbeddedConnection() = default;
EmbeddedConnection::~EmbeddedConnection()
{
    // A file replaced meanwhile is noticed when the engine is taken again;
    // an interrupted one is cleared when it is taken.
    if (m_engine && connectionPooling() && m_engine->committed())
        openedFiles().put(m_file, std::move(m_engine));
}

bool EmbeddedConnection::handles(const QString &connectionString)
{
    return targetOf(connectionString).embedded;
}

bool EmbeddedConnection::namesServer(const QString &connectionString)
{
    const ConnectionTarget &target = targetOf(connectionString);
    return target.embedded && target.server;
}

bool EmbeddedConnection::open(const QString &connectionString, const Timeouts &timeouts)
{
    m_errors.clear();
    const ConnectionTarget &target = targetOf(connectionString);
    const QString path = target.path;
    m_file = target.file;
    {
        const std::lock_guard lock(m_cancelMutex);
        m_engine.reset();
    }
    // An opened file left by an earlier connection serves when it is still
    // the file at that path; one deleted or replaced meanwhile is dropped.
    std::unique_ptr<LabEngine> engine;
    while (connectionPooling() && !m_file.isEmpty() && (engine = openedFiles().take(m_file)))
        if (engine->committed() && engine->sameFile())
            break;
    if (!engine) {
        engine = std::make_unique<LabEngine>();
        if (!engine->open(path, m_errors))
            return false;
    }
    // The file opens at once; only the query time-out applies.
    engine->setQueryTimeout(timeouts.commandSeconds);
    engine->clearInterrupt();
    const std::lock_guard lock(m_cancelMutex);
    m_engine = std::move(engine);
    if (m_cancelled)
        m_engine->interrupt();
    return true;
}

void EmbeddedConnection::cancel()
{
    const std::lock_guard lock(m_cancelMutex);
    m_cancelled = true;
    if (m_engine)
        m_engine->interrupt();
}

QString EmbeddedConnection::openFailureReason() const
{
    return m_engine || m_errors.isEmpty() ? QString() : m_errors.first().description;
}

ExecOutcome EmbeddedConnection::execute(const QString &sql, std::unique_ptr<Cursor> *rows)
{
    rows->reset();
    m_errors.clear();
    if (!m_engine)
        return ExecOutcome::Failed;
    // A file damaged in place while open is no database to work on, before
    // and after the statement: what went only to SQLite's write-ahead log
    // beside a damaged file did not reach the database.
    const ProviderMessage damaged{824, QStringLiteral("The database file is damaged: it no longer holds the database."),
                                  QStringLiteral("HY000")};
    if (!m_engine->fileIntact()) {
        m_errors = {damaged};
        return ExecOutcome::Failed;
    }
    EngineResult result = m_engine->execute(sql);
    m_errors = result.messages;
    if (!result.failed && !m_engine->fileIntact()) {
        m_errors = {damaged};
        return ExecOutcome::Failed;
    }
    if (result.failed)
        return ExecOutcome::Failed;
    if (result.hasResult)
        *rows = std::make_unique<ResultCursor>(std::move(result.columnIndex), std::move(result.rows));
    return ExecOutcome::Completed;
}

} // namespace sd::labdb

namespace sd {

std::unique_ptr<Connection> makeConnection(const QString &connectionString)
{
    if (labdb::EmbeddedConnection::handles(connectionString)) {
        if (labdb::EmbeddedConnection::namesServer(connectionString))
            return std::make_unique<labdb::ServerConnection>();
        return std::make_unique<labdb::EmbeddedConnection>();
    }
    return std::make_unique<OdbcConnection>();
}

} // namespace sd
