#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace sd {

// Removes leading and trailing blanks (spaces only, as the station's texts
// are trimmed everywhere).
QString trimBlanks(const QString &text);
QString trimTrailingBlanks(const QString &text);

// The one function through which every text value enters an SQL text: a
// null or blank value gives `dflt`; otherwise the trimmed value between
// apostrophes followed by one blank, with apostrophes inside doubled.
QString Quote_SQL_Value(const QVariant &value, const QString &dflt);

// Whether a text, exactly as it stands, is a plain decimal number such as
// "812", "-1", "2.5" or "1e3" (no blanks, no group separators), as the
// records read numbers that arrive as text.
bool isPlainNumber(const QString &text);

// Whether a text, exactly as it stands, is an integer that may go into a
// statement unquoted: an optional sign and the digits 0-9 only, within the
// range of the laboratory's int (-2147483648 to 2147483647). Nothing else
// ever goes in bare.
bool isPlainInteger(const QString &text);

// A value for a place in a statement that takes a number bare: null as the
// keyword null, a plain integer as it is given (a text with any blanks
// around it). nullopt for anything else: the operation then sends nothing.
std::optional<QString> bareInteger(const QVariant &value);

// The value as a T-SQL text literal, apostrophes doubled, without trimming
// and without the trailing blank ('' for empty text).
QString sqlTextLiteral(const QString &text);

} // namespace sd
