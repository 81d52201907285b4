/*
 * Answers the station's statements against one SQLite connection. execute() clears the
 * per-statement state, then runs a procedure call, a plain text or reports a parse failure. A
 * procedure call is run in one of two ways: through a cache keyed by the text's shape, or after a
 * full parse. Procedures run as scripts whose statements are prepared once per routine and kept.
 * Plain texts are prepared and run under the authorizer with m_plainRights set. The SQLite
 * callbacks (authorize, progress, busy) get the engine as their context and share its fields:
 * m_deadline, m_timedOut, m_interrupted, m_noWait, m_plainRights and m_denied. Every failure
 * passes through failure(), which builds the message and rolls back an open transaction.
 */
#include "LabEngine.h"

#include "ServerErrors.h"
#include "SqlFunctions.h"

#include "db/Values.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <thread>

namespace sd::labdb {

namespace {

// The state given to every message this file builds itself.
const QString State = QStringLiteral("42000");

} // namespace

QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    // Follows the column's storage class in the current row; a NULL falls to the default and gives
    // an invalid QVariant. Text and blobs are copied using their byte counts, so embedded zero
    // bytes are kept.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                          sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        return {};
    }
}

bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // A null value is bound first. Int and LongLong are bound as 64-bit integers. Any other type
    // is bound as its string in UTF-8, so a bool becomes the text true or false. SQLITE_TRANSIENT
    // makes SQLite copy the bytes, so the local array may go.
    if (isNull(value))
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return sqlite3_bind_int64(stmt, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

namespace {

// Skips blanks, comments and empty statements (lone semicolons) from `pos`
// in a UTF-8 statement text; returns where the next statement begins.
const char *skipToNextStatement(const char *pos, const char *end)
{
    while (pos < end) {
        if (*pos == ';' || *pos == ' ' || *pos == '\t' || *pos == '\n' || *pos == '\r' || *pos == '\f'
            || *pos == '\v') {
            ++pos;
        } else if (end - pos >= 2 && pos[0] == '-' && pos[1] == '-') {
            while (pos < end && *pos != '\n')
                ++pos;
        } else if (end - pos >= 2 && pos[0] == '/' && pos[1] == '*') {
            const char *close = pos + 2;
            while (end - close >= 2 && !(close[0] == '*' && close[1] == '/'))
                ++close;
            // An unclosed block comment takes the rest of the text.
            pos = end - close >= 2 ? close + 2 : end;
        } else {
            break;
        }
    }
    return pos;
}

// The word at the start of a statement, for "Incorrect syntax near".
QString firstWord(const char *pos, const char *end)
{
    // Takes a run of letters, digits and underscores, but at least one character, so "(SELECT"
    // gives "("; an empty rest gives an empty word.
    const QString rest = QString::fromUtf8(pos, end - pos);
    qsizetype length = 0;
    while (length < rest.size() && (rest.at(length).isLetterOrNumber() || rest.at(length) == u'_'))
        ++length;
    return rest.left(qMax<qsizetype>(length, 1));
}

QStringList columnNames(sqlite3_stmt *stmt)
{
    QStringList names;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        names.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
    return names;
}

ProviderMessage syntaxErrorNear(const QString &near)
{
    // An empty `near` gives the text with two quotes and nothing between them.
    return {102, QStringLiteral("Incorrect syntax near '%1'.").arg(near), State};
}

} // namespace

LabEngine::LabEngine() = default;

// Statements are finalized before the connection is closed; sqlite3_close_v2 would otherwise leave
// the connection open until each of them was gone.
LabEngine::~LabEngine()
{
    for (sqlite3_stmt *stmt : m_control)
        sqlite3_finalize(stmt);
    for (const PreparedBody &body : std::as_const(m_prepared))
        for (const PreparedStatement &statement : body.statements)
            sqlite3_finalize(statement.stmt);
    sqlite3_close_v2(m_db);
}

void LabEngine::installHandlers()
{
    // Every handler gets `this`, so the engine must outlive m_db. The progress handler runs every
    // 1000 virtual machine instructions, so a deadline or an interrupt is only noticed at that
    // granularity.
    sqlite3_busy_handler(m_db, &LabEngine::busy, this);
    // No statement may make the file unusable (writable_schema and the like).
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // No statement may hand SQLite a tokenizer of its own (an address).
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_set_authorizer(m_db, &LabEngine::authorize, this);
    sqlite3_progress_handler(m_db, 1000, &LabEngine::progress, this);
    registerFunctions(m_db, this);
}

int LabEngine::authorize(void *engine, int action, const char *object, const char *detail, const char *,
                         const char *inner)
{
    // Only the first denial is kept, so the message reported names the first action refused in the
    // statement.
    auto *self = static_cast<LabEngine *>(engine);
    // Procedures keep their rights, and so do the schema's own triggers and
    // views that a plain text sets off (the innermost one is named; a
    // text's own common table expressions are named too, but only read).
    if (!self->m_plainRights || inner)
        return SQLITE_OK;
    std::optional<ProviderMessage> denied = plainTextDenial(action, object, detail);
    if (!denied)
        return SQLITE_OK;
    if (!self->m_denied)
        self->m_denied = std::move(denied);
    return SQLITE_DENY;
}

int LabEngine::progress(void *engine)
{
    auto *self = static_cast<LabEngine *>(engine);
    // A nonzero return aborts the statement with SQLITE_INTERRUPT. m_timedOut then tells
    // translateError() to report the time-out rather than an interrupt.
    if (self->m_deadline && Clock::now() >= *self->m_deadline)
        self->m_timedOut = true;
    return self->m_timedOut || self->m_interrupted ? 1 : 0;
}

// Another process holds the lock: wait in short steps until it is free, the
// statement's time-out has passed (the statement then fails as busy) or the
// wait is interrupted; a best-effort routine does not wait at all.
int LabEngine::busy(void *engine, int count)
{
    auto *self = static_cast<LabEngine *>(engine);
    const Clock::time_point now = Clock::now();
    // A count of 0 starts a new wait, so the fallback limit is BusyTimeoutMs from the first busy
    // call, not from the start of the statement.
    if (count == 0)
        self->m_busySince = now;
    const Clock::time_point giveUp =
        self->m_deadline ? *self->m_deadline : self->m_busySince + std::chrono::milliseconds(BusyTimeoutMs);
    // The steps grow by one millisecond per call up to 20 ms. Count 0 sleeps 1 ms; count 19 and
    // after sleep 20 ms each.
    const auto step = std::chrono::milliseconds(qMin(count + 1, 20));
    // Giving up when the next step would pass the limit avoids sleeping beyond it. Returning 0
    // makes the statement fail as busy.
    if (self->m_interrupted || self->m_noWait || now + step > giveUp)
        return 0;
    std::this_thread::sleep_for(step);
    return 1;
}

void LabEngine::interrupt()
{
    // The flag is set before sqlite3_interrupt. progress() goes on failing every later statement
    // until clearInterrupt(), while SQLite's own interrupt lasts only for the statements running.
    m_interrupted = true;
    if (m_db)
        sqlite3_interrupt(m_db);
}

void LabEngine::setRaisedError(qint32 number, const QString &text)
{
    m_raisedNumber = number;
    m_raisedText = text;
}

EngineResult LabEngine::execute(const QString &sql)
{
    // Clears what the previous statement left, so that translateError() cannot report an old
    // raised error, denial or time-out.
    m_raisedNumber = 0;
    m_raisedText.clear();
    m_denied.reset();
    m_timedOut = false;
    m_deadline.reset();
    if (m_queryTimeoutSeconds > 0)
        m_deadline = Clock::now() + std::chrono::seconds(m_queryTimeoutSeconds);

    EngineResult result;
    // A procedure call of a shape met before skips the parser: only its
    // literals are read, at the places the shape gives.
    StatementShape shape;
    const bool shaped = statementShape(sql, shape);
    if (shaped) {
        if (const auto it = m_calls.constFind(shape.key); it != m_calls.cend()) {
            // When the literals do not read as the shape places them, the text falls through to
            // the full parse below.
            if (std::optional<ProcedureCall> call = it->withLiterals(sql, shape)) {
                result = runProcedure(*it->routine, *call);
                m_deadline.reset();
                return result;
            }
        }
    }
    const ParsedStatement parsed = parseStatement(sql);
    switch (parsed.kind) {
    case ParsedStatement::Kind::Procedure:
        result = runProcedure(parsed.call);
        // The call is remembered whether or not it ran without error.
        if (shaped)
            rememberCall(shape, sql, parsed.call);
        break;
    case ParsedStatement::Kind::Plain:
        result = runPlain(parsed.plain.sql);
        break;
    case ParsedStatement::Kind::Invalid:
        result.failed = true;
        // Parse errors are returned as they are; no transaction has been opened.
        result.messages = parsed.errors;
        break;
    }
    m_deadline.reset();
    return result;
}

const Routine *LabEngine::procedureOf(const ProcedureCall &call)
{
    // Only built-in routines of the procedure kind qualify. An empty key, or a routine of another
    // kind by that name, gives null.
    const QString key = objectKey(call.name);
    const Routine *routine = key.isEmpty() ? nullptr : Routines::builtIn().find(key);
    return routine && routine->kind == Routine::Kind::Procedure ? routine : nullptr;
}

std::optional<ProcedureCall> LabEngine::CachedCall::withLiterals(const QString &sql,
                                                                 const StatementShape &shape) const
{
    // Each literal must end exactly where the shape says. A parse that starts at 10 and ends at
    // 14, where the shape says 15, rejects the whole cached call.
    if (shape.literals.size() != arguments.size())
        return std::nullopt;
    ProcedureCall filled = call;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        qsizetype pos = shape.literals[i].first;
        ProviderMessages errors;
        std::optional<Literal> literal = parseLiteral(sql, pos, errors);
        if (!literal || pos != shape.literals[i].second)
            return std::nullopt;
        // arguments[i] is the index of the call argument that the i-th literal fills.
        filled.arguments[arguments[i]].literal = std::move(*literal);
    }
    return filled;
}

void LabEngine::rememberCall(const StatementShape &shape, const QString &sql, const ProcedureCall &call)
{
    const Routine *routine = procedureOf(call);
    if (!routine)
        return;
    // The shape's literals are the arguments given as text or number, in
    // order; null and default stand in the shape as words.
    CachedCall cached{routine, call, {}};
    // Example: a call whose arguments 0 and 2 are given as text or number, and whose argument 1 is
    // a word, gives {0, 2}.
    for (qsizetype i = 0; i < call.arguments.size(); ++i)
        if (call.arguments[i].literal.value.isValid())
            cached.arguments.append(i);
    // The entry is only kept when the text it came from reads back through it, so a cached call
    // can be rebuilt from its own text.
    if (!cached.withLiterals(sql, shape))
        return;
    // The whole cache is dropped when full, which bounds it at MaxCachedCalls entries.
    if (m_calls.size() >= MaxCachedCalls)
        m_calls.clear();
    m_calls.insert(shape.key, std::move(cached));
}

EngineResult LabEngine::runProcedure(const ProcedureCall &call)
{
    const Routine *routine = procedureOf(call);
    if (!routine) {
        EngineResult result;
        result.failed = true;
        result.messages.append({2812, QStringLiteral("Could not find stored procedure '%1'.").arg(call.name), State});
        return result;
    }
    return runProcedure(*routine, call);
}

EngineResult LabEngine::runProcedure(const Routine &routine, const ProcedureCall &call)
{
    EngineResult result;
    // Binding failures have already appended their messages.
    const std::optional<BoundValues> values = Routines::bind(routine, call.arguments, result.messages);
    if (!values) {
        result.failed = true;
        return result;
    }
    return runScript(routine, *values);
}

// A plain text runs with a station's rights: exactly one statement, which
// SQLite's authorizer lets read and update tables and nothing else. A
// statement that only reads runs without the write lock.
EngineResult LabEngine::runPlain(const QString &sql)
{
    EngineResult result;
    const std::optional<QString> rewritten = rewritePlainSql(sql, &Routines::expandFunction, result.messages);
    if (!rewritten) {
        result.failed = true;
        return result;
    }

    const QByteArray utf8 = rewritten->toUtf8();
    const char *end = utf8.constData() + utf8.size();
    const char *tail = nullptr;
    sqlite3_stmt *stmt = nullptr;
    // Rights are set only while preparing, because the authorizer checks actions at prepare time.
    // They are cleared before control() runs, so that BEGIN and COMMIT are not checked.
    m_plainRights = true;
    const int prepared = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
    m_plainRights = false;
    if (prepared != SQLITE_OK)
        return lastFailure(result);
    // A null statement means the text held only blanks or comments. Example: "SELECT 1; SELECT 2"
    // stops at "SELECT" and is refused near 'SELECT', while "SELECT 1; -- done" reaches the end
    // and runs.
    const char *next = stmt ? skipToNextStatement(tail, end) : utf8.constData();
    if (!stmt || next < end) {
        sqlite3_finalize(stmt);
        result.failed = true;
        result.messages.append(syntaxErrorNear(next < end ? firstWord(next, end) : QString()));
        return result;
    }

    // A write takes the lock at BEGIN IMMEDIATE, where the busy handler can wait for it, rather
    // than upgrading a read transaction partway through.
    const bool write = !sqlite3_stmt_readonly(stmt);
    if (!control(write ? Control::BeginImmediate : Control::Begin)) {
        sqlite3_finalize(stmt);
        return lastFailure(result);
    }
    m_plainRights = true; // a statement prepared again while it runs keeps the same rights
    const bool finished = finishStatement(stmt, result);
    m_plainRights = false;
    // finishStatement() has already rolled back through failure().
    if (!finished)
        return result;
    if (!control(Control::Commit))
        return lastFailure(result);
    return result;
}

EngineResult LabEngine::runScript(const Routine &routine, const BoundValues &values)
{
    EngineResult result;
    // Read-only and no-wait routines begin a deferred transaction. The scope guard resets m_noWait
    // on every return path.
    if (!control(routine.readOnly || routine.noWait ? Control::Begin : Control::BeginImmediate))
        return lastFailure(result);
    m_noWait = routine.noWait;
    const auto waitAgain = qScopeGuard([this] { m_noWait = false; });

    for (qsizetype index = 0;; ++index) {
        const PreparedStatement *prepared = routineStatement(routine, index, result);
        // A null with result.failed means a prepare failed and has been rolled back; a null
        // otherwise means the body's end.
        if (!prepared) {
            if (result.failed)
                return result;
            break;
        }
        sqlite3_stmt *stmt = prepared->stmt;
        for (qsizetype i = 0; i < prepared->parameters.size(); ++i) {
            const QString &name = prepared->parameters[i];
            // The values come in the routine's parameter order; the position
            // found at prepare time is checked, any other order searched.
            const qsizetype position = prepared->positions[i];
            // Example: when values[2] is named like the parameter, it is taken directly; otherwise
            // the list is searched by name, ignoring case.
            auto it = position >= 0 && position < values.size()
                              && values[position].first.compare(name, Qt::CaseInsensitive) == 0
                          ? values.cbegin() + position
                          : std::find_if(values.cbegin(), values.cend(), [&](const auto &entry) {
                                return entry.first.compare(name, Qt::CaseInsensitive) == 0;
                            });
            if (it == values.cend()) {
                // Stale values are cleared. Because m_raisedNumber is set, translateError()
                // returns the raised text as the message.
                sqlite3_clear_bindings(stmt);
                setRaisedError(137, QStringLiteral("Must declare the scalar variable \"@%1\".").arg(name));
                return failure(result, SQLITE_ERROR, m_raisedText);
            }
            // SQLite parameter indexes start at 1. The bind result is not checked.
            bindValue(stmt, int(i) + 1, it->second);
        }
        if (!finishStatement(stmt, result, prepared))
            return result;
    }
    if (!control(Control::Commit))
        return lastFailure(result);
    return result;
}

bool LabEngine::control(Control which)
{
    // The texts are indexed by Control and must stay in its order: Begin, BeginImmediate, Commit.
    static const char *const texts[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT"};
    sqlite3_stmt *&stmt = m_control[int(which)];
    // Each control statement is prepared on first use, kept in m_control and finalized by the
    // destructor.
    if (!stmt && sqlite3_prepare_v3(m_db, texts[int(which)], -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        return false;
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    // The reset lets the kept statement be stepped again on the next call.
    sqlite3_reset(stmt);
    return done;
}

const LabEngine::PreparedStatement *LabEngine::routineStatement(const Routine &routine, qsizetype index,
                                                               EngineResult &result)
{
    // Bodies are keyed by the routine's address. The first use of a routine inserts an empty body
    // with next at 0.
    PreparedBody &body = m_prepared[&routine];
    if (body.utf8.isEmpty())
        body.utf8 = routine.body.toUtf8();
    // Statements are prepared only as far as `index`; `next` is a byte offset into `utf8`.
    while (index >= body.statements.size()) {
        if (body.next < 0)
            return nullptr;
        const char *start = body.utf8.constData() + body.next;
        const char *end = body.utf8.constData() + body.utf8.size();
        if (start >= end) {
            body.next = -1;
            return nullptr;
        }
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v3(m_db, start, int(end - start), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) != SQLITE_OK) {
            // `next` is left where it was, so the next call tries to prepare the same statement
            // again.
            lastFailure(result);
            return nullptr;
        }
        if (!stmt && tail == start) {
            // A text SQLite reads no further (a NUL character) must not
            // keep the loop here.
            setRaisedError(102, syntaxErrorNear(QString()).description);
            failure(result, SQLITE_ERROR, m_raisedText);
            return nullptr;
        }
        // An offset rather than a pointer is kept, so preparation resumes at the same byte on a
        // later call.
        body.next = tail - body.utf8.constData();
        if (stmt) // null for blanks or a comment after the last statement
            body.statements.append(describe(routine, stmt));
    }
    return &body.statements[index];
}

LabEngine::PreparedStatement LabEngine::describe(const Routine &routine, sqlite3_stmt *stmt)
{
    PreparedStatement prepared;
    prepared.stmt = stmt;
    // Example: "@SampleId" gives "SampleId", and its position is that of the first routine
    // parameter matching it regardless of case, or -1 when none does.
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
        const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(stmt, i)).mid(1);
        qsizetype position = -1;
        for (qsizetype p = 0; p < routine.parameters.size() && position < 0; ++p)
            if (routine.parameters[p].name.compare(name, Qt::CaseInsensitive) == 0)
                position = p;
        prepared.parameters.append(name);
        prepared.positions.append(position);
    }
    // Column names are worked out once, here, for statements that return columns.
    if (const int columns = sqlite3_column_count(stmt); columns > 0)
        prepared.columns = std::make_shared<const ColumnIndex>(columnNames(stmt));
    return prepared;
}

bool LabEngine::finishStatement(sqlite3_stmt *stmt, EngineResult &result, const PreparedStatement *kept)
{
    const auto done = [stmt, kept] {
        // Kept statements are reset and unbound for the next call; all others are finalized.
        if (kept) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        } else {
            sqlite3_finalize(stmt);
        }
    };
    const int columns = sqlite3_column_count(stmt);
    QList<QVariantList> rows;
    int rc;
    // Every row is gathered in memory before the result is filled.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(columnValue(stmt, c));
        rows.append(row);
    }
    if (rc != SQLITE_DONE) {
        // Code and message are read before done(), so they are the step's own.
        const int code = sqlite3_extended_errcode(m_db);
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        done();
        failure(result, code, message);
        return false;
    }
    if (columns > 0) {
        result.hasResult = true;
        // A kept statement shares its ColumnIndex across calls; any other statement builds a new
        // one.
        result.columnIndex = kept && kept->columns ? kept->columns
                                                   : std::make_shared<const ColumnIndex>(columnNames(stmt));
        result.columns = result.columnIndex->names();
        result.rows = std::move(rows);
    }
    done();
    return true;
}

EngineResult LabEngine::lastFailure(EngineResult &result)
{
    // Meant right after a failed SQLite call, while the connection still holds its error.
    return failure(result, sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

// Ends a statement that failed: no rows, SQL Server's message, and the
// transaction taken back.
EngineResult LabEngine::failure(EngineResult &result, int code, const QString &message)
{
    // Whatever a failing statement had gathered is dropped.
    result.failed = true;
    result.hasResult = false;
    result.columns.clear();
    result.columnIndex.reset();
    result.rows.clear();
    result.messages.append(translateError(code, message));
    m_plainRights = false; // the engine's own rollback is no statement of the station's
    // The low byte is the primary code: SQLITE_CORRUPT_VTAB (267) & 0xff gives 11, which is
    // SQLITE_CORRUPT.
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)
        noticeDamage(message);
    // A rollback happens only while a transaction is open. A failure in autocommit mode, such as a
    // BEGIN that failed, skips it. The rollback's result is not checked.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

ProviderMessage LabEngine::translateError(int code, const QString &message) const
{
    // Order of precedence: an error raised by a registered function, then the authorizer's denial,
    // then a time-out, and only when the deadline caused the interrupt. An interrupt() without a
    // passed deadline falls to serverError().
    if (m_raisedNumber != 0)
        return {m_raisedNumber, m_raisedText, State};
    if (m_denied)
        return *m_denied;
    if (m_timedOut && (code & 0xff) == SQLITE_INTERRUPT)
        return queryTimeoutError();
    return serverError(code, message);
}

} // namespace sd::labdb
