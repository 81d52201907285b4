/*
 * Runs SQL text, or calls to built-in routines, against one SQLite database opened at
 * construction, with the lab's SQL functions registered on the connection. run() parses the text,
 * then either binds a routine's arguments or rewrites plain SQL, and passes the result to
 * runText(). runText() runs every statement of the text in one transaction and commits only if all
 * of them step to completion. When prepared is set, compiled statements are kept per SQL text in
 * m_prepared and reused by later runs of the same text; the destructor finalizes them before
 * closing the connection.
 */
#include "Floor.h"

#include "labdb/LabEngine.h"
#include "labdb/Routines.h"
#include "labdb/SqlFunctions.h"
#include "labdb/Statement.h"

#include <QVariant>

#include <sqlite3.h>

namespace bench {

using namespace sd::labdb;
using sd::ProviderMessages;

Floor::Floor(const QString &path)
    : m_functions(std::make_unique<LabEngine>())
{
    sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    // On a locked database SQLite retries for up to this many milliseconds before it reports busy.
    sqlite3_busy_timeout(m_db, LabEngine::BusyTimeoutMs);
    registerFunctions(m_db, m_functions.get());
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
}

Floor::~Floor()
{
    // Finalizing every cached statement first lets sqlite3_close_v2 release the connection at once
    // instead of deferring until they are gone.
    for (const QList<sqlite3_stmt *> &list : std::as_const(m_prepared))
        for (sqlite3_stmt *stmt : list)
            sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

bool Floor::run(const QString &sql, bool prepared)
{
    const ParsedStatement parsed = parseStatement(sql);
    ProviderMessages errors;
    // A procedure call runs the routine's body with its bound arguments, as a write unless the
    // routine is marked read-only. An unknown name or a failed binding gives false.
    if (parsed.kind == ParsedStatement::Kind::Procedure) {
        const Routine *routine = Routines::builtIn().find(objectKey(parsed.call.name));
        const std::optional<BoundValues> values =
            routine ? Routines::bind(*routine, parsed.call.arguments, errors) : std::nullopt;
        return values && runText(routine->body.toUtf8(), *values, !routine->readOnly, prepared);
    }
    if (parsed.kind != ParsedStatement::Kind::Plain)
        return false;
    const std::optional<QString> rewritten = rewritePlainSql(parsed.plain.sql, &Routines::expandFunction, errors);
    // Plain SQL counts as a write unless, after trimming, it begins with select in any case. For
    // example, " SELECT 1" runs as a read, while text starting with WITH takes the write lock.
    return rewritten && runText(rewritten->toUtf8(), {}, !rewritten->trimmed().startsWith(u"select", Qt::CaseInsensitive), prepared);
}

bool Floor::runText(const QByteArray &utf8, const QList<std::pair<QString, QVariant>> &values, bool write,
                    bool prepared)
{
    // BEGIN IMMEDIATE takes the write lock at once, so a writer waits here, within the busy
    // timeout. Reads use a deferred BEGIN. If the BEGIN fails, nothing runs.
    if (sqlite3_exec(m_db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // operator[] inserts an empty list for a new text, so on the first run cached is empty and
    // reuse is false.
    QList<sqlite3_stmt *> &cached = m_prepared[utf8];
    const bool reuse = prepared && !cached.isEmpty();
    QList<sqlite3_stmt *> statements = reuse ? cached : QList<sqlite3_stmt *>();
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    bool ok = true;
    // The loop stops when the reused list or the text runs out, or after the first failure;
    // statements after a failure do not run.
    for (qsizetype index = 0; ok; ++index) {
        sqlite3_stmt *stmt = nullptr;
        if (reuse) {
            if (index >= statements.size())
                break;
            stmt = statements[index];
        } else {
            if (tail >= end)
                break;
            if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &stmt, &tail) != SQLITE_OK) {
                ok = false;
                break;
            }
            // A null statement with SQLITE_OK means only whitespace or a comment was left in that
            // part of the text, so it is skipped.
            if (!stmt)
                continue;
        }
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            // mid(1) drops the prefix character of a named parameter, such as the colon in :id,
            // before the name is matched case-insensitively against the keys. A parameter with no
            // matching key stays unbound and so reads as NULL; if several keys match, the last one
            // bound wins.
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(stmt, i)).mid(1);
            for (const auto &[key, value] : values) {
                if (key.compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                bindValue(stmt, i, value);
            }
        }
        ok = step(stmt);
        if (prepared) {
            // A kept statement is reset and its bindings cleared, so the next run starts it afresh
            // without old values.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (!reuse)
                statements.append(stmt);
        } else {
            sqlite3_finalize(stmt);
        }
    }
    // Only a run that prepared its statements fresh stores them in the cache.
    if (prepared && !reuse)
        cached = statements;
    sqlite3_exec(m_db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

bool Floor::step(sqlite3_stmt *stmt)
{
    // Steps until the statement stops, reading each row's columns. It returns true only on
    // SQLITE_DONE, so an error or busy result counts as failure.
    const int columns = sqlite3_column_count(stmt);
    QList<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(columnValue(stmt, c));
        rows.append(row);
    }
    return rc == SQLITE_DONE;
}

} // namespace bench
