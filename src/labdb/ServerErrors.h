#pragma once

#include "db/ProviderMessage.h"

#include <QString>

#include <optional>
#include <utility>

namespace sd::labdb {

// SQLite's errors as the provider messages the laboratory's SQL Server
// would give, with its error numbers where one exists.

// The database and object an embedded table stands for: the four
// databases are prefixes of the table names ("lab_lab_tracking" is
// lab's lab_tracking). A name without a prefix, and SQLite's own tables,
// belong to "lab".
std::pair<QString, QString> databaseAndObject(const QString &table);

// Why a damaged file cannot be used, in the words the station shows both
// when the file is opened and when a statement meets the damage later.
QString damagedFileReason(const QString &detail);

// A failed SQLite call (result code and message) as SQL Server's message.
ProviderMessage serverError(int code, const QString &message);

// Whether a plain statement text may take an action (SQLite's authorizer
// code, with the table or object and the column or function it concerns):
// what a station's login may do on the server, reading tables (not the
// password hashes), updating the columns of the station's rights
// (StationRights.h) and calling functions (not fts3_tokenizer).
// nullopt when it may;
// otherwise SQL Server's permission error.
std::optional<ProviderMessage> plainTextDenial(int action, const char *object, const char *detail = nullptr);

// The refusal of a column of the employees that only the login procedures
// read (the password's hash and lookup value); nullopt for any other.
std::optional<ProviderMessage> secretColumnDenial(const QString &column);

// A function a station's text may not call, or that no engine knows.
ProviderMessage unknownFunctionError(const QString &name);

// The answer to a statement that ran past the connection's query time-out.
ProviderMessage queryTimeoutError();

} // namespace sd::labdb
