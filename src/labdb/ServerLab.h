#pragma once

#include "LabEngine.h"

#include "db/ProviderMessage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <utility>

struct pg_conn;
struct pg_cancel;

namespace sd::labdb {

// The lab database on a PostgreSQL server: the same four databases as
// schemas (lab.dbo.samples is lab.samples) and the procedures as PL/pgSQL
// functions of the same name. A statement is read by the same T-SQL front
// end as the embedded engine's (parseStatement, Routines::bind); a call
// then goes to the server as `select * from schema.function($1, ...)` with
// every argument bound as a parameter, never written into the SQL text; a
// plain select or update goes as the server's SQL with its literals bound
// (ServerText.h). Where the login may, the connection takes the station
// role's rights (sampledesk_station), so the server itself refuses what a
// station may not do, whoever logs in.
class ServerLab
{
public:
    ServerLab() = default;
    ~ServerLab();
    ServerLab(const ServerLab &) = delete;
    ServerLab &operator=(const ServerLab &) = delete;

    // Whether `target` names a server (a postgresql:// URL or libpq's
    // key/value form beginning with one of its connection keys) rather
    // than a database file.
    static bool isServerTarget(const QString &target);

    // Creates the schemas, the functions, the station role's rights and the
    // demo data in the database `conninfo` names, in one transaction; an
    // error when it already holds a lab database. The connecting role must
    // be able to create roles (the station role, sampledesk_station, is
    // created once per server).
    static bool create(const QString &conninfo, QString *error);
    // Brings a lab database made by an earlier version of the program up to
    // this one's schema (indexes, views, functions, rights) in one
    // transaction; the version it is at then, or -1 with `error` set.
    static int upgrade(const QString &conninfo, QString *error);
    // The schema version this program makes.
    static int latestVersion();
    // The server's cheap checks of a lab database: its schema version, its
    // indexes usable, and their structure read by amcheck where the server
    // has it. What is wrong, in words (empty: sound); `notes` says what was
    // checked.
    static QStringList check(const QString &conninfo, QStringList *notes);

    // Sets an employee's password on the server: hashed there (bcrypt), the
    // password a bound parameter of the call. False with `error` when the
    // server cannot be reached or has no such employee.
    static bool setPassword(const QString &conninfo, qint32 empNum, const QString &password, QString *error);

    // Connects; false with the message that says the lab database cannot
    // be reached. The query time-out (seconds, 0 or less: none) becomes the
    // server's statement time-out.
    bool open(const QString &conninfo, int queryTimeoutSeconds, ProviderMessages &errors);
    // The same with libpq's keywords and values (a station's connection
    // string read into them), so that no value is pasted into a text. The
    // login waits at most connect_timeout's seconds, and ends at once when
    // `stop` turns true (from another thread).
    bool open(const QList<std::pair<QByteArray, QByteArray>> &parameters, int queryTimeoutSeconds,
              ProviderMessages &errors, const std::atomic<bool> *stop = nullptr);
    // Asks the server to stop the statement running now (PQcancel); safe
    // from another thread while execute() runs.
    void cancelRunning();
    // Whether this process only reads (the lab's board): its sessions then
    // take the board role's rights (sampledesk_board) where the login may,
    // and every transaction is read-only whatever the login. Set once at
    // start-up, before the first connection.
    static void setReadOnlySessions(bool on);

    // A new query time-out for the statements that follow.
    void setQueryTimeout(int seconds);
    // Whether the connection is up with no transaction left open: it may
    // serve the next statement.
    bool idle() const;
    // Whether a connection kept idle still reaches the server: asked of the
    // server only when it has been idle for a while.
    bool alive();

    EngineResult execute(const QString &sql);

private:
    // After connecting: the statement time-out, and the station role's
    // rights for what follows where the login may take them.
    bool prepareSession(int queryTimeoutSeconds, ProviderMessages &errors);
    EngineResult runProcedure(const ProcedureCall &call);
    // A plain select or update, with its literals bound as parameters.
    EngineResult runPlain(const QString &sql);
    // `select * from schema.function($1, ...)` with `values` bound in order;
    // `calledAs` is the procedure's name as the station wrote it.
    EngineResult callFunction(const QString &schema, const QString &function, const BoundValues &values,
                              const QString &calledAs);

    pg_conn *m_conn = nullptr;
    pg_cancel *m_cancel = nullptr; // for cancelRunning(), while connected
    int m_queryTimeoutSeconds = 0;
    std::chrono::steady_clock::time_point m_lastUsed;
};

} // namespace sd::labdb
