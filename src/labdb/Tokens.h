#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace sd::labdb {

// One token of a T-SQL statement text, as every reader of statement texts
// sees it: the parser of procedure calls, the shape of a call, the rewriting
// of plain texts, the substitution of routine parameters.
struct Token
{
    enum class Kind {
        End,        // past the end of the text
        Blank,      // a run of white space
        Comment,    // -- to the end of the line, or /* ... */
        Word,       // letters, digits, _ # $ (a keyword or a name)
        Bracketed,  // [name]
        DoubleQuoted, // "..." (read by no statement form: copied as it is)
        Text,       // 'text' or N'text', apostrophes doubled inside
        Number,     // at a word's start: sign, digits with one point, exponent
        Parameter,  // @name
        Symbol,     // any other single character
        Control,    // a control character other than white space (NUL among them)
        Unclosed,   // a quote, a double quote or a comment that never ends
    };

    Kind kind = Kind::End;
    qsizetype begin = 0;
    qsizetype end = 0;

    QStringView in(QStringView text) const { return text.sliced(begin, end - begin); }
    bool isLiteral() const { return kind == Kind::Text || kind == Kind::Number; }
};

bool isIdentChar(QChar c);

// The token that starts at `pos` of `text`. A sign or a digit begins a number
// only where no word runs into it, as N begins a text only before a quote.
Token scanToken(QStringView text, qsizetype pos);
// The next token at or after `pos` that is neither a blank nor a comment.
Token nextSignificant(QStringView text, qsizetype pos);
// Every token of the text, in order; together they cover the text.
QList<Token> tokenize(QStringView text);

// Whether the token is the keyword `word` (any letter case).
bool isKeyword(QStringView text, const Token &token, QLatin1String word);
// A Text token's value: without N, quotes and the doubling of apostrophes.
QString textValue(QStringView text, const Token &token);

} // namespace sd::labdb
