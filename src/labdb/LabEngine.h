#pragma once

#include "Routines.h"

#include "db/Connection.h"
#include "db/ProviderMessage.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace sd::labdb {

// A column of the current row as a QVariant (null: invalid), and a value
// bound to a statement's parameter.
QVariant columnValue(sqlite3_stmt *stmt, int column);
bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
// Runs the SQL files of a resource folder in name order; false with `error`
// set when one fails.
bool runResourceScripts(sqlite3 *db, const QString &folder, QString *error);
// The changes to a lab database's schema since its first version, in order:
// the file NNN_name.sql of a resource folder brings a database to version
// NNN (labdb_meta). The embedded engine's are in :/labdb/upgrade, the
// server's in :/labdb/pg/upgrade.
struct SchemaUpgrade
{
    int version = 0;
    QString path;
};
QList<SchemaUpgrade> schemaUpgrades(const QString &folder);
// The schema version the upgrades of `folder` end at.
int latestSchemaVersion(const QString &folder);
// The embedded schema with its upgrades into an empty database; false with
// `error` set when a script fails.
bool createEmbeddedSchema(sqlite3 *db, QString *error);

// The answer to one statement: the result's columns and rows (hasResult is
// false when the statement returned no rows set), the provider messages,
// and whether the statement failed.
struct EngineResult
{
    bool failed = false;
    bool hasResult = false;
    QStringList columns;
    std::shared_ptr<const ColumnIndex> columnIndex; // the same columns, by name
    QList<QVariantList> rows;
    ProviderMessages messages;
};

// The embedded lab database: one SQLite file holding the four databases
// (lab, labrack, sop, peldram) as prefixed tables, answering the station's
// T-SQL statements with a station's rights: procedures with their full
// rights, a plain text only as one select or one update. Safe for several
// processes on one file (WAL journal, busy time-out, writing statements
// under BEGIN IMMEDIATE, reads without the write lock).
class LabEngine
{
public:
    static constexpr int BusyTimeoutMs = 15000;

    LabEngine();
    ~LabEngine();
    LabEngine(const LabEngine &) = delete;
    LabEngine &operator=(const LabEngine &) = delete;

    // Creates a new database file with the schema and the demo data. The
    // file is built under a temporary name and renamed into place, so the
    // path never holds a partial database. When another process creates the
    // same file meanwhile, the complete file that got there first is kept
    // and the call succeeds; a file that existed before the call is an error.
    static bool create(const QString &path, QString *error);

    // Opens an existing database file; false with a message that says what
    // is wrong when the file is missing, cannot be written, is damaged or is
    // not a lab database. The first open of a file in a process (every open
    // with `recheck`) also runs the start-up check, which reads what can be
    // read in a time that does not grow with the file; a file a statement
    // of this process found damaged is refused with the same words until it
    // is replaced.
    bool open(const QString &path, ProviderMessages &errors, bool recheck = false);

    // Sets an employee's password in the file (sampledesk-labdb password):
    // a hash at today's cost and the login's lookup value. False with
    // `error` when the file cannot be opened or written or has no such
    // employee.
    static bool setPassword(const QString &path, qint32 empNum, const QString &password, QString *error);

    // SQLite's integrity check over the whole file (sampledesk-labdb check):
    // empty when the file is sound, otherwise what is wrong with it.
    static QStringList checkWholeFile(const QString &path);

    // The longest a statement may run before it is stopped with SQL
    // Server's time-out error, a wait for another process's lock included
    // (it then ends with the lock time-out error); 0 or less: no limit, and
    // a lock is waited for BusyTimeoutMs.
    void setQueryTimeout(int seconds) { m_queryTimeoutSeconds = seconds; }
    // Stops the statement running and fails those that follow until
    // clearInterrupt(); safe from another thread (sqlite3_interrupt).
    void interrupt();
    void clearInterrupt() { m_interrupted = false; }

    EngineResult execute(const QString &sql);

    // Whether no transaction is left open and no statement met damage, and
    // whether the file opened is still the one at its path (not deleted or
    // replaced since): the engine may then serve the next connection to the
    // same file.
    bool committed() const;
    bool sameFile() const;
    // Whether the file on disk still holds a database: SQLite's mark and
    // page size in its header and a size of whole pages, read through
    // SQLite's own descriptor (no other descriptor of the file is opened,
    // so SQLite's locks stay). A file cut to nothing or between pages, or
    // written over at its start while open, fails, though SQLite would go
    // on answering from its cache and write-ahead log; a file another
    // process is writing never does.
    bool fileIntact() const;

    // Used by the SQL functions the engine registers.
    void setRaisedError(qint32 number, const QString &text);

private:
    using Clock = std::chrono::steady_clock;

    // A procedure call parsed before, by the shape of its text: the call
    // with the positions of the arguments that the shape's literals give.
    struct CachedCall
    {
        const Routine *routine = nullptr;
        ProcedureCall call;
        QList<qsizetype> arguments;
        // The call with the literals read from `sql` at the shape's places;
        // nullopt when they do not read as the shape says.
        std::optional<ProcedureCall> withLiterals(const QString &sql, const StatementShape &shape) const;
    };
    static constexpr qsizetype MaxCachedCalls = 256;

    static const Routine *procedureOf(const ProcedureCall &call);
    void rememberCall(const StatementShape &shape, const QString &sql, const ProcedureCall &call);
    EngineResult runProcedure(const ProcedureCall &call);
    EngineResult runProcedure(const Routine &routine, const ProcedureCall &call);
    EngineResult runPlain(const QString &sql);
    // Runs `sql` statement by statement inside one transaction, binding
    // `values` by parameter name; keeps the rows of the last statement with
    // columns.
    EngineResult runScript(const Routine &routine, const BoundValues &values);
    // A statement of a routine's body as prepared once, with what every call
    // would otherwise work out again: its parameters' names (without the
    // at sign) and the position of the routine's parameter of that name
    // (-1: none), and its result's columns.
    struct PreparedStatement
    {
        sqlite3_stmt *stmt = nullptr;
        QStringList parameters;
        QList<qsizetype> positions;
        std::shared_ptr<const ColumnIndex> columns;
    };
    // The `index`th statement of a routine's body, prepared on first use
    // and kept; null after the last one, with `result` the failure when it
    // could not be prepared.
    const PreparedStatement *routineStatement(const Routine &routine, qsizetype index, EngineResult &result);
    static PreparedStatement describe(const Routine &routine, sqlite3_stmt *stmt);
    // Steps one prepared statement to its end, keeping its rows in `result`
    // when it has columns, then finalizes it (or, when `kept` is given,
    // resets it and clears its values for the next call, and takes its
    // columns from there); false, and `result` the failure, when it failed.
    bool finishStatement(sqlite3_stmt *stmt, EngineResult &result, const PreparedStatement *kept = nullptr);
    // Begins or commits a transaction with statements prepared once; false
    // with the connection's error when it did not go through.
    enum class Control { Begin, BeginImmediate, Commit };
    bool control(Control which);
    EngineResult failure(EngineResult &result, int code, const QString &message);
    // failure() with the connection's last error.
    EngineResult lastFailure(EngineResult &result);
    ProviderMessage translateError(int code, const QString &message) const;
    bool openFile(const QString &path, bool recheck, QString *problem);
    // A statement met a damaged page: the file is refused from now on.
    void noticeDamage(const QString &detail);
    void installHandlers();

    static int authorize(void *engine, int action, const char *object, const char *detail, const char *database,
                         const char *inner);
    static int progress(void *engine);
    static int busy(void *engine, int count);

    // A routine's body as prepared so far: its text, its statements, and
    // where the next statement begins (-1 when all are prepared).
    struct PreparedBody
    {
        QByteArray utf8;
        QList<PreparedStatement> statements;
        qsizetype next = 0;
    };

    sqlite3 *m_db = nullptr;
    QHash<const Routine *, PreparedBody> m_prepared;
    QHash<QString, CachedCall> m_calls; // by the statement's shape
    sqlite3_stmt *m_control[3] = {};
    QString m_path;
    QByteArray m_encodedPath; // m_path as the file system spells it
    quint64 m_device = 0;     // the opened file's identity

    quint64 m_inode = 0;
    qint32 m_raisedNumber = 0;
    QString m_raisedText;
    bool m_plainRights = false;              // a plain text is being prepared or run
    std::optional<ProviderMessage> m_denied; // what the authorizer refused it
    int m_queryTimeoutSeconds = 0;
    std::optional<Clock::time_point> m_deadline;
    Clock::time_point m_busySince; // when the wait for the lock began
    bool m_timedOut = false;
    bool m_noWait = false; // a best-effort routine runs: a lock held elsewhere is not waited for
    std::atomic<bool> m_interrupted{false};
    bool m_damaged = false;
};

} // namespace sd::labdb
