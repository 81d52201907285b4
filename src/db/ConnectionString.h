#pragma once

#include <QString>

namespace sd {

// Reads one attribute of an ODBC-style connection string
// ("Key=Value;Key={braced;value};"), matching the key case-insensitively.
// Returns a null QString when the key is absent. Braces around a value are
// removed.
QString connectionAttribute(const QString &connectionString, const QString &key);

} // namespace sd
