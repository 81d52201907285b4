#pragma once

#include <QList>
#include <QString>

namespace sd {

// One attribute of an ODBC-style connection string as it stands in the
// text: its name (trimmed), its value as the driver reads it, and where
// the value's text begins and ends (braces included).
struct ConnectionAttribute
{
    QString name;
    QString value;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

// Splits a connection string ("Key=Value;Key={braced;value};") into its
// attributes, in order. Braces around a value are removed and a doubled
// closing brace inside them reads as one; an unbraced value loses the
// blanks around it.
QList<ConnectionAttribute> connectionAttributes(const QString &connectionString);

// Reads one attribute, matching the key case-insensitively. Returns a null
// QString when the key is absent.
QString connectionAttribute(const QString &connectionString, const QString &key);

// Whether a connection string has a PWD or Password attribute with a value.
bool hasPasswordAttribute(const QString &connectionString);

// The text with every password in it replaced by asterisks: the whole
// value of every PWD and Password attribute of a connection string (any
// letter case, braced or not, wherever it stands), libpq's password=
// (quoted or not) and the password of a URL (postgresql://user:pw@host).
// The only form in which a connection string or a database target is ever
// printed, shown or logged.
QString maskConnectionPasswords(const QString &connectionString);

// A value as ODBC's braced form, which keeps semicolons, braces and blanks
// at either end: {value}, with each closing brace doubled.
QString bracedValue(const QString &value);

} // namespace sd
