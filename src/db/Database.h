#pragma once

#include "Connection.h"
#include "DatabaseThread.h"
#include "RecordSet.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace sd {

// The station's access to the laboratory database: every statement opens a
// fresh connection from Connection_String, runs once and lets go. The
// connection lives and the statement runs on the database thread
// (DatabaseThread.h); the caller waits for it, behind the waiting notice
// when one is set, and reads the answer here.
class Database
{
public:
    // Shows one text to the technician and returns when it was closed.
    using ShowMessage = std::function<void(const QString &text)>;

    // The one time-out policy of every statement on every engine: opening a
    // connection waits at most the login time-out (database/login_timeout),
    // every statement, saves included, at most the query time-out
    // (database/query_timeout), lock waits included. A time-out fails the
    // statement like any failure.
    static constexpr int LoginTimeoutSeconds = 15;
    static constexpr int QueryTimeoutSeconds = 60;

    Database(ConnectionFactory factory, ShowMessage showMessage);

    void setLoginTimeoutSeconds(int seconds) { m_timeouts.connectSeconds = seconds; }
    void setQueryTimeoutSeconds(int seconds) { m_timeouts.commandSeconds = seconds; }
    const Timeouts &timeouts() const { return m_timeouts; }
    // The notice the window shows while it waits for a statement; null: none
    // (a program without windows, the model tests).
    void setWaitNotice(WaitNotice *notice) { m_notice = notice; }
    // Whether a statement is being waited for now (the station does not
    // hibernate meanwhile).
    bool waiting() const { return m_waiting > 0; }

    QString Connection_String() const { return m_connectionString; }
    void setConnection_String(const QString &value) { m_connectionString = value; }

    // What the technician sees when the database cannot be opened, with the
    // back end's reason when it gives one; it never names the connection
    // string.
    static QString unreachableMessage(const QString &reason = {});
    // Whether the last statement found the database unreachable: a caller
    // working through many statements stops there instead of repeating the
    // message for each.
    bool lastOpenFailed() const { return m_lastOpenFailed; }
    // What the technician sees when a statement could not be carried out;
    // `what` names the work ("the login"), never the statement; `cause`,
    // when known, says what is wrong with the database's storage.
    static QString failureMessage(const QString &what, const QString &cause = {});
    // The storage fault that the provider messages of a failed statement
    // name (disk full, read-only, damaged), in the technician's words; empty
    // for any other failure.
    static QString failureCause(const ProviderMessages &messages);
    // That fault for the last statement, when it failed with one: the work
    // of many statements stops there, as for an unreachable database.
    QString lastFailureCause() const { return m_lastFailureCause; }
    // Whether the technician cancelled the wait for the last statement: the
    // work it belonged to is left as it was.
    bool lastCancelled() const { return m_lastFailureCause == CancelledCause; }

    // While one lives, reportFailure shows the same message only once
    // (a rack save with several samples failing the same way).
    class SayOnce
    {
    public:
        explicit SayOnce(Database &db);
        ~SayOnce();
        SayOnce(const SayOnce &) = delete;
        SayOnce &operator=(const SayOnce &) = delete;

    private:
        Database &m_db;
    };

    // Runs a statement whose rows the caller reads. A failed statement or an
    // unreachable database gives a record set that is not open and failed().
    RecordSet Get_Recordset(const QString &sql, bool showErrors = true);
    // Runs a statement whose rows nobody reads; true when it went through
    // without counted provider messages. On false, *failure (when given)
    // tells whether the technician has been shown anything.
    bool Execute_SQL(const QString &sql, bool showErrors = true, StatementFailure *failure = nullptr);

    // For the operations a technician waits for: shows failureMessage(what)
    // when a statement failed and nothing has been shown about it yet.
    void reportFailure(StatementFailure failure, const QString &what);
    // Counts the connection's messages with a non-zero number and, when
    // showErrors, shows them in one message box.
    qint16 Report_DB_Errors(const Connection &connection, bool showErrors);

    qint16 Report_DB_Errors(const ProviderMessages &messages, bool showErrors);

    // The report's text for a message list (empty when nothing counts).
    static QString errorReportText(const ProviderMessages &messages);

    // The causes a statement that the station stopped waiting for leaves in
    // lastFailureCause(): the technician touched CANCEL, or the database did
    // not answer within the time-out.
    static const QString CancelledCause;
    static const QString TimedOutCause;

private:
    struct Answer;
    // Opens a connection and runs `sql` on the database thread; a query
    // keeps its rows, a command reads them through and runs once more after
    // a failure without messages. Reports what the technician is to see of
    // an unreachable database. When the statement got no answer (not
    // opened, cancelled or timed out): null, with *failure set.
    static void runStatement(StatementStop &stop, const ConnectionFactory &factory, const QString &connectionString,
                             const Timeouts &timeouts, const QString &sql, bool query, Answer &answer);
    std::shared_ptr<Answer> run(const QString &sql, bool query, bool showErrors, StatementFailure *failure);

    ConnectionFactory m_factory;
    ShowMessage m_showMessage;
    QString m_connectionString;
    Timeouts m_timeouts{LoginTimeoutSeconds, QueryTimeoutSeconds};
    WaitNotice *m_notice = nullptr;
    int m_waiting = 0;
    bool m_lastOpenFailed = false;
    QString m_lastFailureCause;
    int m_onceDepth = 0;
    QStringList m_shownOnce;
};

} // namespace sd
