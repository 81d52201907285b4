/*
 * Supplies the SQLite scalar functions that let T-SQL-style statement texts and procedure bodies
 * run on the embedded engine: charindex, getdate, isnull and len with server semantics, password
 * helpers over PasswordHash, and raise_error. Each callback reads its arguments through text(),
 * which converts SQLite's UTF-8 into a QString, and returns strings through resultText().
 * registerFunctions must run on a connection before any statement there calls these names. Only
 * raise_error receives the LabEngine as user data, and it records the message on it before failing
 * the statement.
 */
#include "SqlFunctions.h"

#include "LabEngine.h"
#include "PasswordHash.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

namespace sd::labdb {

namespace {

QString text(sqlite3_value *value)
{
    // sqlite3_value_text yields null for an SQL NULL, which becomes a null QString. The byte count
    // is read after the text conversion so the length matches the UTF-8 just produced, and
    // embedded NULs are kept.
    const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return data ? QString::fromUtf8(data, sqlite3_value_bytes(value)) : QString();
}

void resultText(sqlite3_context *context, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `utf8` is destroyed when this function
    // returns.
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// raise_error(number, text): ends the running statement with a provider
// message of that number, as RAISERROR does in the laboratory's procedures.
void raiseErrorFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // The user data is the engine pointer passed for raise_error in registerFunctions.
    auto *engine = static_cast<LabEngine *>(sqlite3_user_data(context));
    const QString message = text(argv[1]);
    // The number and text are stored on the engine before the statement is failed, so the engine
    // can report the provider message number alongside SQLite's plain error text.
    engine->setRaisedError(sqlite3_value_int(argv[0]), message);
    sqlite3_result_error(context, message.toUtf8().constData(), -1);
}

void passwordHashFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // A null argument reaches hashPassword as an empty string, and the hash it returns is taken as
    // Latin-1 text.
    resultText(context, QString::fromLatin1(hashPassword(text(argv[0]))));
}

void passwordMatchesFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // A null on either side gives 0 rather than null, so a login check on a missing hash or
    // password is plainly false.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    // The first argument is handed over as Latin-1 bytes and the second as text.
    sqlite3_result_int(context, passwordMatches(text(argv[0]).toLatin1(), text(argv[1])) ? 1 : 0);
}

void passwordNeedsRehashFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // A null argument gives 0, and passwordNeedsRehash is not called.
    sqlite3_result_int(context,
                       sqlite3_value_type(argv[0]) != SQLITE_NULL && passwordNeedsRehash(text(argv[0]).toLatin1()));
}

// password_lookup(password, salt): the login's lookup value; null for a
// null password or salt.
void passwordLookupFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The salt is taken as raw bytes, so a salt stored as text contributes its UTF-8 bytes.
    const QByteArray salt(static_cast<const char *>(sqlite3_value_blob(argv[1])), sqlite3_value_bytes(argv[1]));
    const QByteArray lookup = passwordLookup(text(argv[0]), salt);
    // An empty lookup value becomes SQL null instead of an empty string.
    if (lookup.isEmpty())
        sqlite3_result_null(context);
    else
        sqlite3_result_text(context, lookup.constData(), int(lookup.size()), SQLITE_TRANSIENT);
}

// T-SQL charindex(needle, haystack [, start]): 1-based, 0 when absent,
// case-insensitive as the laboratory's collation is.
void charindexFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The optional start is 1-based and is clamped to 0 when it is zero or negative, or null,
    // since sqlite3_value_int reads null as 0. Example: charindex('b', 'abcb', 3) searches from
    // index 2, finds index 3 and returns 4. A miss gives -1 + 1 = 0.
    const qsizetype start = argc > 2 ? qMax(0, sqlite3_value_int(argv[2]) - 1) : 0;
    sqlite3_result_int64(context, text(argv[1]).indexOf(text(argv[0]), start, Qt::CaseInsensitive) + 1);
}

void getdateFunction(sqlite3_context *context, int, sqlite3_value **)
{
    // Local time with milliseconds. It changes between calls, so it is registered without
    // SQLITE_DETERMINISTIC.
    resultText(context, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

void isnullFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // The chosen argument is returned unchanged, type included, so isnull(null, 5) is the integer
    // 5.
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
    // Only spaces are dropped, and only at the end: 'ab  ' gives 2, ' ab' gives 3, and an
    // all-blank text gives 0.
    while (value.endsWith(u' '))
        value.chop(1);
    sqlite3_result_int64(context, value.size());
}

} // namespace

void registerFunctions(sqlite3 *db, LabEngine *engine)
{
    // All functions take and return UTF-8 text.
    const int flags = SQLITE_UTF8;
    sqlite3_create_function(db, "raise_error", 2, flags, engine, raiseErrorFunction, nullptr, nullptr);
    sqlite3_create_function(db, "password_hash", 1, flags, nullptr, passwordHashFunction, nullptr, nullptr);
    sqlite3_create_function(db, "password_matches", 2, flags, nullptr, passwordMatchesFunction, nullptr, nullptr);
    sqlite3_create_function(db, "password_needs_rehash", 1, flags, nullptr, passwordNeedsRehashFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db, "password_lookup", 2, flags, nullptr, passwordLookupFunction, nullptr, nullptr);
    // charindex is registered once with two arguments and once with three. One callback serves
    // both and tells them apart by argc.
    sqlite3_create_function(db, "charindex", 2, flags | SQLITE_DETERMINISTIC, nullptr, charindexFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db, "charindex", 3, flags | SQLITE_DETERMINISTIC, nullptr, charindexFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db, "getdate", 0, flags, nullptr, getdateFunction, nullptr, nullptr);
    // Registered as deterministic so SQLite may fold or reuse its result within a statement.
    sqlite3_create_function(db, "isnull", 2, flags | SQLITE_DETERMINISTIC, nullptr, isnullFunction, nullptr, nullptr);
    sqlite3_create_function(db, "len", 1, flags | SQLITE_DETERMINISTIC, nullptr, lenFunction, nullptr, nullptr);
}

} // namespace sd::labdb
