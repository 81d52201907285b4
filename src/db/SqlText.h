#pragma once

#include <QString>
#include <QVariant>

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
// "812", "-1", "2.5" or "1e3" (no blanks, no group separators): only such
// texts go into statements unquoted.
bool isPlainNumber(const QString &text);

// The value as a T-SQL text literal, apostrophes doubled, without trimming
// and without the trailing blank ('' for empty text).
QString sqlTextLiteral(const QString &text);

} // namespace sd
