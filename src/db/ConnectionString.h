#pragma once

#include <QString>

namespace sd {

// Reads one attribute of an ODBC-style connection string
// ("Key=Value;Key={braced;value};"), matching the key case-insensitively.
// Returns a null QString when the key is absent. Braces around a value are
// removed and a doubled closing brace inside them reads as one; an unbraced
// value loses the blanks around it.
QString connectionAttribute(const QString &connectionString, const QString &key);

// A value as ODBC's braced form, which keeps semicolons, braces and blanks
// at either end: {value}, with each closing brace doubled.
QString bracedValue(const QString &value);

} // namespace sd
