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

// The value as a T-SQL text literal, apostrophes doubled, without trimming
// and without the trailing blank ('' for empty text).
QString sqlTextLiteral(const QString &text);

} // namespace sd
