#include "EmbeddedConnection.h"

#include "LabEngine.h"

#include "db/ConnectionPool.h"
#include "db/ConnectionString.h"
#include "db/OdbcConnection.h"

#include <QFileInfo>

namespace sd::labdb {

namespace {

class ResultCursor final : public Cursor
{
public:
    ResultCursor(QStringList columns, QList<QVariantList> rows)
        : m_columns(std::move(columns))
        , m_rows(std::move(rows))
    {
    }

    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int column) const override { return m_columns.value(column); }
    bool fetch() override { return ++m_current < m_rows.size(); }
    QVariant value(int column) const override
    {
        return m_current >= 0 && m_current < m_rows.size() ? m_rows[m_current].value(column) : QVariant();
    }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_current = -1;
};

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
    // A file replaced meanwhile is noticed when the engine is taken again.
    if (m_engine && connectionPooling() && m_engine->committed())
        openedFiles().put(m_file, std::move(m_engine));
}

bool EmbeddedConnection::handles(const QString &connectionString)
{
    return connectionAttribute(connectionString, QStringLiteral("Driver")).compare(DriverName, Qt::CaseInsensitive)
           == 0;
}

bool EmbeddedConnection::open(const QString &connectionString, const Timeouts &timeouts)
{
    m_errors.clear();
    const QString path = connectionAttribute(connectionString, QStringLiteral("Database"));
    m_file = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // An opened file left by an earlier connection serves when it is still
    // the file at that path; one deleted or replaced meanwhile is dropped.
    m_engine.reset();
    while (connectionPooling() && !m_file.isEmpty() && (m_engine = openedFiles().take(m_file)))
        if (m_engine->committed() && m_engine->sameFile())
            break;
    if (!m_engine) {
        m_engine = std::make_unique<LabEngine>();
        if (!m_engine->open(path, m_errors)) {
            m_engine.reset();
            return false;
        }
    }
    // The file opens at once; only the query time-out applies.
    m_engine->setQueryTimeout(timeouts.commandSeconds);
    return true;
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
    EngineResult result = m_engine->execute(sql);
    m_errors = result.messages;
    if (result.failed)
        return ExecOutcome::Failed;
    if (result.hasResult)
        *rows = std::make_unique<ResultCursor>(std::move(result.columns), std::move(result.rows));
    return ExecOutcome::Completed;
}

} // namespace sd::labdb

namespace sd {

std::unique_ptr<Connection> makeConnection(const QString &connectionString)
{
    if (labdb::EmbeddedConnection::handles(connectionString))
        return std::make_unique<labdb::EmbeddedConnection>();
    return std::make_unique<OdbcConnection>();
}

} // namespace sd
