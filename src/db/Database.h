#pragma once

#include "Connection.h"
#include "RecordSet.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace sd {

// The station's access to the laboratory database: every statement opens a
// fresh connection from Connection_String, runs once and lets go.
class Database
{
public:
    // Shows one text to the technician and returns when it was closed.
    using ShowMessage = std::function<void(const QString &text)>;

    static constexpr int CommandTimeoutSeconds = 60;
    static constexpr int ConnectTimeoutSeconds = 300;

    Database(ConnectionFactory factory, ShowMessage showMessage);

    // How long a query waits for the server's login (tests shorten it).
    void setConnectTimeoutSeconds(int seconds) { m_connectSeconds = seconds; }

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

    // The report's text for a message list (empty when nothing counts).
    static QString errorReportText(const ProviderMessages &messages);

private:
    std::unique_ptr<Connection> openConnection(const Timeouts &timeouts, bool showErrors);

    ConnectionFactory m_factory;
    ShowMessage m_showMessage;
    QString m_connectionString;
    int m_connectSeconds = ConnectTimeoutSeconds;
    bool m_lastOpenFailed = false;
    QString m_lastFailureCause;
    int m_onceDepth = 0;
    QStringList m_shownOnce;
};

} // namespace sd
