#include "LabEngine.h"

#include "PasswordHash.h"

#include "db/Values.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace sd::labdb {

namespace {

const QString State = QStringLiteral("42000");

QString text(sqlite3_value *value)
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return data ? QString::fromUtf8(data, sqlite3_value_bytes(value)) : QString();
}

void resultText(sqlite3_context *context, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// raise_error(number, text): ends the running statement with a provider
// message of that number, as RAISERROR does in the laboratory's procedures.
void raiseErrorFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    auto *engine = static_cast<LabEngine *>(sqlite3_user_data(context));
    const QString message = text(argv[1]);
    engine->setRaisedError(sqlite3_value_int(argv[0]), message);
    sqlite3_result_error(context, message.toUtf8().constData(), -1);
}

void passwordHashFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    resultText(context, QString::fromLatin1(hashPassword(text(argv[0]))));
}

void passwordMatchesFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    sqlite3_result_int(context, passwordMatches(text(argv[0]).toLatin1(), text(argv[1])) ? 1 : 0);
}

// T-SQL charindex(needle, haystack [, start]): 1-based, 0 when absent,
// case-insensitive as the laboratory's collation is.
void charindexFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const qsizetype start = argc > 2 ? qMax(0, sqlite3_value_int(argv[2]) - 1) : 0;
    sqlite3_result_int64(context, text(argv[1]).indexOf(text(argv[0]), start, Qt::CaseInsensitive) + 1);
}

void getdateFunction(sqlite3_context *context, int, sqlite3_value **)
{
    resultText(context, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

void isnullFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_value(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// T-SQL len(): characters without the trailing blanks.
void lenFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QString value = text(argv[0]);
    while (value.endsWith(u' '))
        value.chop(1);
    sqlite3_result_int64(context, value.size());
}

void registerFunctions(sqlite3 *db, LabEngine *engine)
{
    const int flags = SQLITE_UTF8;
    sqlite3_create_function(db, "raise_error", 2, flags, engine, raiseErrorFunction, nullptr, nullptr);
    sqlite3_create_function(db, "password_hash", 1, flags, nullptr, passwordHashFunction, nullptr, nullptr);
    sqlite3_create_function(db, "password_matches", 2, flags, nullptr, passwordMatchesFunction, nullptr, nullptr);
    sqlite3_create_function(db, "charindex", 2, flags | SQLITE_DETERMINISTIC, nullptr, charindexFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db, "charindex", 3, flags | SQLITE_DETERMINISTIC, nullptr, charindexFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db, "getdate", 0, flags, nullptr, getdateFunction, nullptr, nullptr);
    sqlite3_create_function(db, "isnull", 2, flags | SQLITE_DETERMINISTIC, nullptr, isnullFunction, nullptr, nullptr);
    sqlite3_create_function(db, "len", 1, flags | SQLITE_DETERMINISTIC, nullptr, lenFunction, nullptr, nullptr);
}

QVariant columnValue(sqlite3_stmt *stmt, int column)
{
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

// Runs SQL files of a resource folder in name order.
bool runResourceScripts(sqlite3 *db, const QString &folder, QString *error)
{
    const QDir dir(folder);
    for (const QString &file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(file);
            return false;
        }
        char *message = nullptr;
        if (sqlite3_exec(db, f.readAll().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            *error = QStringLiteral("%1: %2").arg(file, QString::fromUtf8(message));
            sqlite3_free(message);
            return false;
        }
    }
    return true;
}

} // namespace

LabEngine::LabEngine() = default;

LabEngine::~LabEngine()
{
    sqlite3_close_v2(m_db);
}

bool LabEngine::create(const QString &path, QString *error)
{
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 already exists").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    LabEngine engine;
    if (sqlite3_open_v2(path.toUtf8().constData(), &engine.m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(engine.m_db)));
        return false;
    }
    registerFunctions(engine.m_db, &engine);
    sqlite3_exec(engine.m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(engine.m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (!runResourceScripts(engine.m_db, QStringLiteral(":/labdb/schema"), error)
        || !runResourceScripts(engine.m_db, QStringLiteral(":/labdb/demo"), error)) {
        sqlite3_exec(engine.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(engine.m_db);
        engine.m_db = nullptr;
        QFile::remove(path);
        return false;
    }
    sqlite3_exec(engine.m_db, "COMMIT", nullptr, nullptr, nullptr);
    return true;
}

bool LabEngine::open(const QString &path, ProviderMessages &errors)
{
    const auto cannotOpen = [&](const QString &why) {
        errors.append({4060,
                       QStringLiteral("Cannot open database \"%1\" requested by the login. %2")
                           .arg(QFileInfo(path).fileName(), why),
                       QStringLiteral("08004")});
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    };
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return cannotOpen(QStringLiteral("The file does not exist."));
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return cannotOpen(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    if (sqlite3_exec(m_db, "select version from labdb_meta", nullptr, nullptr, nullptr) != SQLITE_OK)
        return cannotOpen(QStringLiteral("It is not a lab database."));
    registerFunctions(m_db, this);
    return true;
}

void LabEngine::setRaisedError(qint32 number, const QString &text)
{
    m_raisedNumber = number;
    m_raisedText = text;
}

EngineResult LabEngine::execute(const QString &sql)
{
    const ParsedStatement parsed = parseStatement(sql);
    switch (parsed.kind) {
    case ParsedStatement::Kind::Procedure:
        return runProcedure(parsed.call);
    case ParsedStatement::Kind::Plain:
        return runPlain(parsed.plain.sql);
    case ParsedStatement::Kind::Invalid:
        break;
    }
    EngineResult result;
    result.failed = true;
    result.messages = parsed.errors;
    return result;
}

EngineResult LabEngine::runProcedure(const ProcedureCall &call)
{
    EngineResult result;
    const QString key = objectKey(call.name);
    const Routine *routine = key.isEmpty() ? nullptr : Routines::builtIn().find(key);
    if (!routine || routine->kind != Routine::Kind::Procedure) {
        result.failed = true;
        result.messages.append({2812, QStringLiteral("Could not find stored procedure '%1'.").arg(call.name), State});
        return result;
    }
    const std::optional<BoundValues> values = Routines::bind(*routine, call.arguments, result.messages);
    if (!values) {
        result.failed = true;
        return result;
    }
    return runScript(routine->body, *values, !routine->readOnly);
}

EngineResult LabEngine::runPlain(const QString &sql)
{
    EngineResult result;
    const FunctionExpander expand = [](const QString &key, const QList<Literal> &args,
                                       ProviderMessages &errors) -> std::optional<QString> {
        const Routine *routine = Routines::builtIn().find(key);
        if (!routine || routine->kind != Routine::Kind::Function)
            return std::nullopt;
        QList<Argument> arguments;
        for (const Literal &literal : args)
            arguments.append({QString(), literal});
        const std::optional<BoundValues> values = Routines::bind(*routine, arguments, errors);
        if (!values)
            return std::nullopt;
        return substituteParameters(routine->body, *values);
    };
    const std::optional<QString> rewritten = rewritePlainSql(sql, expand, result.messages);
    if (!rewritten) {
        result.failed = true;
        return result;
    }
    const bool write = !sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
    return runScript(*rewritten, {}, write);
}

EngineResult LabEngine::runScript(const QString &sql, const BoundValues &values, bool write)
{
    EngineResult result;
    m_raisedNumber = 0;
    m_raisedText.clear();
    const auto fail = [&](int code, const QString &message) {
        result.failed = true;
        result.hasResult = false;
        result.columns.clear();
        result.rows.clear();
        result.messages.append(translateError(code, message));
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return result;
    };

    if (sqlite3_exec(m_db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));

    const QByteArray utf8 = sql.toUtf8();
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &stmt, &tail) != SQLITE_OK)
            return fail(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
        if (!stmt)
            continue; // blanks or a comment after the last statement
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(stmt, i)).mid(1);
            const auto it = std::find_if(values.cbegin(), values.cend(), [&](const auto &entry) {
                return entry.first.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (it == values.cend()) {
                sqlite3_finalize(stmt);
                setRaisedError(137, QStringLiteral("Must declare the scalar variable \"@%1\".").arg(name));
                return fail(SQLITE_ERROR, m_raisedText);
            }
            bindValue(stmt, i, it->second);
        }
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
        if (rc != SQLITE_DONE) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            return fail(rc, message);
        }
        if (columns > 0) {
            result.hasResult = true;
            result.columns.clear();
            for (int c = 0; c < columns; ++c)
                result.columns.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
            result.rows = std::move(rows);
        }
        sqlite3_finalize(stmt);
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
    return result;
}

ProviderMessage LabEngine::translateError(int code, const QString &message) const
{
    if (m_raisedNumber != 0)
        return {m_raisedNumber, m_raisedText, State};

    static const QRegularExpression noTable(QStringLiteral("^no such table: (\\w+)$"));
    static const QRegularExpression noFunction(QStringLiteral("^no such function: (\\w+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    static const QRegularExpression nearToken(QStringLiteral("^near \"(.*)\": syntax error$"));
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return {1222, QStringLiteral("Lock request time out period exceeded."), QStringLiteral("HYT00")};
    if (const auto m = noTable.match(message); m.hasMatch()) {
        QString name = m.captured(1);
        const qsizetype underscore = name.indexOf(u'_');
        if (underscore > 0)
            name = name.left(underscore) + QStringLiteral(".dbo.") + name.mid(underscore + 1);
        return {208, QStringLiteral("Invalid object name '%1'.").arg(name), State};
    }
    if (const auto m = noFunction.match(message); m.hasMatch())
        return {195, QStringLiteral("'%1' is not a recognized built-in function name.").arg(m.captured(1)), State};
    if (const auto m = noColumn.match(message); m.hasMatch())
        return {207, QStringLiteral("Invalid column name '%1'.").arg(m.captured(1)), State};
    if (const auto m = nearToken.match(message); m.hasMatch())
        return {102, QStringLiteral("Incorrect syntax near '%1'.").arg(m.captured(1)), State};
    if (message.contains(QLatin1String("incomplete input")))
        return {102, QStringLiteral("Incorrect syntax near ''."), State};
    if (primary == SQLITE_CONSTRAINT) {
        // SQLite names the failed constraint after a colon ("CHECK constraint
        // failed: weight > 0", "UNIQUE constraint failed: t.a, t.b").
        const qsizetype colon = message.indexOf(u':');
        const QString detail = colon < 0 ? QString() : message.mid(colon + 1).trimmed();
        const QString integrity = QStringLiteral("23000");
        if (message.startsWith(QLatin1String("NOT NULL")))
            return {515,
                    QStringLiteral("Cannot insert the value NULL into column '%1'; column does not allow nulls.")
                        .arg(detail),
                    integrity};
        if (message.startsWith(QLatin1String("UNIQUE")) || message.startsWith(QLatin1String("PRIMARY KEY")))
            return {2627, QStringLiteral("Violation of UNIQUE KEY constraint. Cannot insert duplicate key (%1).").arg(detail),
                    integrity};
        if (message.startsWith(QLatin1String("FOREIGN KEY")))
            return {547, QStringLiteral("The statement conflicted with a FOREIGN KEY constraint."), integrity};
        if (message.startsWith(QLatin1String("CHECK")))
            return {547, QStringLiteral("The statement conflicted with the CHECK constraint \"%1\".").arg(detail),
                    integrity};
        return {547, message, integrity};
    }
    return {50000, message, State};
}

} // namespace sd::labdb
