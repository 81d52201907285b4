#include "Database.h"

#include "ResultCursor.h"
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
        case -2:   // the query time-out
        case 1222: // a lock held elsewhere past the query time-out
            return TimedOutCause;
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

struct Database::Answer
{
    bool opened = false;
    QString openFailureReason;
    ExecOutcome outcome = ExecOutcome::Failed;
    // The connection's messages when the statement ended: what the report
    // shows, or what the failure names.
    ProviderMessages messages;
    std::unique_ptr<Cursor> rows; // a query's rows, read in full
};

const QString Database::CancelledCause = QStringLiteral("The wait for the laboratory database was cancelled.");
const QString Database::TimedOutCause =
    QStringLiteral("The laboratory database did not answer within the station's time-out: it is busy "
                   "(another station may be working on the same samples) or the network is slow.");

// The work of one statement on the database thread: the connection is made,
// used and let go there.
void Database::runStatement(StatementStop &stop, const ConnectionFactory &factory, const QString &connectionString,
                            const Timeouts &timeouts, const QString &sql, bool query, Answer &answer)
{
    bool &opened = answer.opened;
    ExecOutcome &outcome = answer.outcome;
    ProviderMessages &messages = answer.messages;
    std::unique_ptr<Connection> connection = factory(connectionString);
    if (!connection || !stop.attach(connection.get()))
        return;
    opened = connection->open(connectionString, timeouts);
    if (!opened)
        answer.openFailureReason = connection->openFailureReason();
    // A command's failure that leaves no provider message is tried once more.
    for (int attempt = 0; opened && attempt < (query ? 1 : 2); ++attempt) {
        std::unique_ptr<Cursor> rows;
        outcome = connection->execute(sql, &rows);
        messages = connection->errors();
        if (outcome == ExecOutcome::Completed && rows) {
            if (query) {
                answer.rows = ResultCursor::readInFull(*rows);
            } else {
                // The rows are read through, not only let go: an error among
                // them or in a later result fails the statement.
                while (rows->fetch()) {
                }
                if (rows->failed())
                    outcome = ExecOutcome::Failed;
                messages = connection->errors();
            }
        }
        rows.reset();
        if (outcome == ExecOutcome::Completed || !messages.isEmpty() || stop.stopped())
            break;
    }
    stop.detach();
}

std::shared_ptr<Database::Answer> Database::run(const QString &sql, bool query, bool showErrors,
                                                StatementFailure *failure)
{
    m_lastFailureCause.clear();
    m_lastOpenFailed = false;
    auto answer = std::make_shared<Answer>();
    DatabaseThread::Ending ending = DatabaseThread::Ending::Done;
    // No connection string is a fault of the station's settings: there is
    // nothing to fall back on.
    if (m_factory && !m_connectionString.isEmpty()) {
        // A back stop for a client that ignores its time-outs: the window
        // waits no longer than they allow, and a little more.
        const int attempts = query ? 1 : 2;
        const int limitSeconds = m_timeouts.commandSeconds > 0
                                     ? qMax(0, m_timeouts.connectSeconds) + attempts * m_timeouts.commandSeconds + 5
                                     : 0;
        ++m_waiting;
        ending = DatabaseThread::run(
            [answer, factory = m_factory, connectionString = m_connectionString, timeouts = m_timeouts, sql,
             query](StatementStop &stop) {
                runStatement(stop, factory, connectionString, timeouts, sql, query, *answer);
            },
            limitSeconds * 1000, m_notice);
        --m_waiting;
    }
    if (ending == DatabaseThread::Ending::Cancelled) {
        qCWarning(lcStation, "fault: the wait for the database was cancelled");
        m_lastFailureCause = CancelledCause;
        *failure = StatementFailure::Shown; // the technician chose it: nothing more to say
        return nullptr;
    }
    if (ending == DatabaseThread::Ending::TimedOut) {
        qCWarning(lcStation, "fault: the database did not answer within the time-out");
        m_lastFailureCause = TimedOutCause;
        *failure = StatementFailure::Unshown;
        return nullptr;
    }
    if (answer->opened)
        return answer;
    m_lastOpenFailed = true;
    qCWarning(lcStation, "fault: the database cannot be reached");
    // The client's own words may quote the connection string, so only the
    // station's message is shown, with a reason only where the back end
    // vouches for its words.
    const QString reason = m_connectionString.isEmpty() ? NoConnectionReason : answer->openFailureReason;
    if (showErrors && m_showMessage)
        m_showMessage(unreachableMessage(reason));
    *failure = showErrors ? StatementFailure::Shown : StatementFailure::Unshown;
    return nullptr;
}

RecordSet Database::Get_Recordset(const QString &sql, bool showErrors)
{
    StatementFailure failure = StatementFailure::None;
    const std::shared_ptr<Answer> answer = run(sql, true, showErrors, &failure);
    if (!answer)
        return RecordSet(failure);
    if (answer->outcome == ExecOutcome::Failed) {
        m_lastFailureCause = failureCause(answer->messages);
        return RecordSet(StatementFailure::Unshown);
    }
    Report_DB_Errors(answer->messages, showErrors);
    if (!answer->rows)
        return {};
    return RecordSet(nullptr, std::move(answer->rows));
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
    StatementFailure how = StatementFailure::None;
    const std::shared_ptr<Answer> answer = run(sql, false, showErrors, &how);
    if (!answer)
        return failed(how);
    if (answer->outcome == ExecOutcome::Completed) {
        if (Report_DB_Errors(answer->messages, showErrors) == 0)
            return true;
        return failed(showErrors ? StatementFailure::Shown : StatementFailure::Unshown);
    }
    // A second failure is reported as false rather than passed on unhandled.
    m_lastFailureCause = failureCause(answer->messages);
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
    return Report_DB_Errors(connection.errors(), showErrors);
}

qint16 Database::Report_DB_Errors(const ProviderMessages &messages, bool showErrors)
{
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
