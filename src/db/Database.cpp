#include "Database.h"

#include "StationLog.h"

#include <QDir>

namespace sd {

namespace {
const QString LineBreak = QStringLiteral("\r\n");
}

Database::Database(ConnectionFactory factory, ShowMessage showMessage)
    : m_factory(std::move(factory))
    , m_showMessage(std::move(showMessage))
{
}

QString Database::fallbackConnectionString()
{
    return QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb)}; DBQ=wpbL340.tqi; DefaultDIR=%1; ")
        .arg(QDir::toNativeSeparators(QDir::currentPath()));
}

QString Database::unreachableMessage(const QString &reason)
{
    return QStringLiteral("The laboratory database cannot be reached.\r\n\r\n")
           + (reason.isEmpty() ? QString() : reason + LineBreak + LineBreak)
           + QStringLiteral("Nothing has been lost. Check the station's network connection and try again; "
                            "if it keeps failing, call the laboratory's IT support.");
}

QString Database::failureMessage(const QString &what)
{
    return QStringLiteral("The laboratory database could not carry out %1.\r\n\r\n"
                          "Try again; if it keeps failing, call the laboratory's IT support.")
        .arg(what);
}

void Database::reportFailure(StatementFailure failure, const QString &what)
{
    if (failure != StatementFailure::None)
        qCWarning(lcStation, "fault: the database could not carry out %s", qUtf8Printable(what));
    if (failure == StatementFailure::Unshown && m_showMessage)
        m_showMessage(failureMessage(what));
}

std::unique_ptr<Connection> Database::openConnection(const Timeouts &timeouts, bool showErrors)
{
    if (m_connectionString.isEmpty())
        m_connectionString = fallbackConnectionString();

    std::unique_ptr<Connection> connection = m_factory ? m_factory(m_connectionString) : nullptr;
    m_lastOpenFailed = !(connection && connection->open(m_connectionString, timeouts));
    if (!m_lastOpenFailed)
        return connection;
    qCWarning(lcStation, "fault: the database cannot be reached");
    // The client's own words may quote the connection string, so only the
    // station's message is shown, with a reason only where the back end
    // vouches for its words.
    if (showErrors)
        if (m_showMessage)
            m_showMessage(unreachableMessage(connection ? connection->openFailureReason() : QString()));
    return nullptr;
}

RecordSet Database::Get_Recordset(const QString &sql, bool showErrors)
{
    std::shared_ptr<Connection> connection =
        openConnection({m_connectSeconds, CommandTimeoutSeconds}, showErrors);
    if (!connection)
        return RecordSet(showErrors ? StatementFailure::Shown : StatementFailure::Unshown);

    std::unique_ptr<Cursor> rows;
    if (connection->execute(sql, &rows) == ExecOutcome::Failed)
        return RecordSet(StatementFailure::Unshown);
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
