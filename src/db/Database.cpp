#include "Database.h"

#include "StationLog.h"


namespace sd {

namespace {
const QString LineBreak = QStringLiteral("\r\n");
const QString NoConnectionReason =
    QStringLiteral("No database connection is set in the station's settings (database/connection).");
}

Database::Database(ConnectionFactory factory, ShowMessage showMessage)
    : m_factory(std::move(factory))
    , m_showMessage(std::move(showMessage))
{
}

QString Database::unreachableMessage(const QString &reason)
{
    return QStringLiteral("The laboratory database cannot be reached.\r\n\r\n")
           + (reason.isEmpty() ? QString() : reason + LineBreak + LineBreak)
           + QStringLiteral("Nothing has been lost. Check the station's network connection and try again; "
                            "if it keeps failing, call the laboratory's IT support.");
}

QString Database::failureMessage(const QString &what, const QString &cause)
{
    return QStringLiteral("The laboratory database could not carry out %1.\r\n\r\n").arg(what)
           + (cause.isEmpty() ? QString() : cause + LineBreak + LineBreak)
           + QStringLiteral("Try again; if it keeps failing, call the laboratory's IT support.");
}

QString Database::failureCause(const ProviderMessages &messages)
{
    // SQL Server's numbers, which the embedded engine gives too, for the
    // faults of the database's storage rather than of the statement.
    for (const ProviderMessage &message : messages) {
        switch (message.number) {
        case 1105:
        case 9002:
            return QStringLiteral("The disk of the laboratory database is full.");
        case 3906:
            return QStringLiteral("The laboratory database is read-only.");
        case 823:
        case 824:
            return QStringLiteral("The laboratory database's file is damaged or cannot be read.");
        default:
            break;
        }
    }
    return {};
}

void Database::reportFailure(StatementFailure failure, const QString &what)
{
    if (failure != StatementFailure::None)
        qCWarning(lcStation, "fault: the database could not carry out %s%s", qUtf8Printable(what),
                  qUtf8Printable(m_lastFailureCause.isEmpty() ? QString() : QStringLiteral(": ") + m_lastFailureCause));
    if (failure != StatementFailure::Unshown || !m_showMessage)
        return;
    const QString text = failureMessage(what, m_lastFailureCause);
    // Within one piece of work, the same answer is given once.
    if (m_onceDepth > 0 && m_shownOnce.contains(text))
        return;
    if (m_onceDepth > 0)
        m_shownOnce.append(text);
    m_showMessage(text);
}

Database::SayOnce::SayOnce(Database &db)
    : m_db(db)
{
    ++m_db.m_onceDepth;
}

Database::SayOnce::~SayOnce()
{
    if (--m_db.m_onceDepth == 0)
        m_db.m_shownOnce.clear();
}

std::unique_ptr<Connection> Database::openConnection(const Timeouts &timeouts, bool showErrors)
{
    m_lastFailureCause.clear();
    // No connection string is a fault of the station's settings: there is
    // nothing to fall back on.
    std::unique_ptr<Connection> connection =
        m_factory && !m_connectionString.isEmpty() ? m_factory(m_connectionString) : nullptr;
    m_lastOpenFailed = !(connection && connection->open(m_connectionString, timeouts));
    if (!m_lastOpenFailed)
        return connection;
    qCWarning(lcStation, "fault: the database cannot be reached");
    // The client's own words may quote the connection string, so only the
    // station's message is shown, with a reason only where the back end
    // vouches for its words.
    const QString reason = m_connectionString.isEmpty() ? NoConnectionReason
                           : connection                 ? connection->openFailureReason()
                                                        : QString();
    if (showErrors)
        if (m_showMessage)
            m_showMessage(unreachableMessage(reason));
    return nullptr;
}

RecordSet Database::Get_Recordset(const QString &sql, bool showErrors)
{
    std::shared_ptr<Connection> connection =
        openConnection({m_connectSeconds, CommandTimeoutSeconds}, showErrors);
    if (!connection)
        return RecordSet(showErrors ? StatementFailure::Shown : StatementFailure::Unshown);

    std::unique_ptr<Cursor> rows;
    m_lastFailureCause.clear();
    if (connection->execute(sql, &rows) == ExecOutcome::Failed) {
        m_lastFailureCause = failureCause(connection->errors());
        return RecordSet(StatementFailure::Unshown);
    }
    Report_DB_Errors(*connection, showErrors);
    if (!rows)
        return {};
    return RecordSet(std::move(connection), std::move(rows));
}

bool Database::Execute_SQL(const QString &sql, bool showErrors, StatementFailure *failure)
{
    const auto failed = [failure](StatementFailure how) {
        if (failure)
            *failure = how;
        return false;
    };
    if (failure)
        *failure = StatementFailure::None;
    const std::unique_ptr<Connection> connection = openConnection({}, showErrors);
    if (!connection)
        return failed(showErrors ? StatementFailure::Shown : StatementFailure::Unshown);

    // A failure that leaves no provider message is tried once more; a second
    // failure is reported as false rather than passed on unhandled.
    m_lastFailureCause.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<Cursor> rows;
        ExecOutcome outcome = connection->execute(sql, &rows);
        // The rows are read through, not only let go: an error among them
        // or in a later result fails the statement.
        if (outcome == ExecOutcome::Completed && rows) {
            while (rows->fetch()) {
            }
            if (rows->failed())
                outcome = ExecOutcome::Failed;
        }
        rows.reset();
        if (outcome == ExecOutcome::Completed) {
            if (Report_DB_Errors(*connection, showErrors) == 0)
                return true;
            return failed(showErrors ? StatementFailure::Shown : StatementFailure::Unshown);
        }
        m_lastFailureCause = failureCause(connection->errors());
        if (!connection->errors().isEmpty())
            break;
    }
    return failed(StatementFailure::Unshown);
}

QString Database::errorReportText(const ProviderMessages &messages)
{
    QString text;
    for (const ProviderMessage &message : messages) {
        if (message.number == 0)
            continue;
        text += QStringLiteral("Error[") + QString::number(message.number) + QStringLiteral("]")
                + LineBreak + LineBreak + message.description + LineBreak + LineBreak + LineBreak;
    }
    return text;
}

qint16 Database::Report_DB_Errors(const Connection &connection, bool showErrors)
{
    const ProviderMessages &messages = connection.errors();
    qint16 count = 0;
    for (const ProviderMessage &message : messages)
        if (message.number != 0)
            ++count;
    const QString text = errorReportText(messages);
    if (!text.isEmpty() && showErrors)
        if (m_showMessage)
            m_showMessage(text);
    return count;
}

} // namespace sd
