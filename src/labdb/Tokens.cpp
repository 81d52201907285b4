#include "Tokens.h"

namespace sd::labdb {

bool isIdentChar(QChar c)
{
    // With '#' and '$' as identifier characters, names such as #tmp read as one word.
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$';
}

namespace {

bool digitAt(QStringView text, qsizetype p)
{
    return p < text.size() && text[p].isDigit();
}

// The end of a quoted run opened at `pos`, doubled quotes inside; -1 when it
// never closes.
qsizetype quotedEnd(QStringView text, qsizetype pos, QChar quote)
{
    // A doubled quote is part of the text: in 'it''s' the run ends after the last quote.
    for (qsizetype p = pos + 1;;) {
        const qsizetype close = text.indexOf(quote, p);
        if (close < 0)
            return -1;
        if (close + 1 < text.size() && text[close + 1] == quote) {
            p = close + 2;
            continue;
        }
        return close + 1;
    }
}

qsizetype wordEnd(QStringView text, qsizetype p)
{
    while (p < text.size() && isIdentChar(text[p]))
        ++p;
    return p;
}

} // namespace

Token scanToken(QStringView text, qsizetype pos)
{
    using Kind = Token::Kind;
    const qsizetype n = text.size();
    if (pos >= n)
        return {Kind::End, n, n};
    const auto token = [pos](Kind kind, qsizetype end) { return Token{kind, pos, end}; };
    const QChar c = text[pos];
    // A sign, point or digit starts a number, and N' starts a text, only when no identifier
    // character comes just before. So in "x-1" the '-' is a Symbol, not part of a negative number.
    const bool wordStart = pos == 0 || !isIdentChar(text[pos - 1]);

    if (c.isSpace()) {
        qsizetype p = pos + 1;
        while (p < n && text[p].isSpace())
            ++p;
        return token(Kind::Blank, p);
    }
    if (c == u'-' && pos + 1 < n && text[pos + 1] == u'-') {
        // The comment ends before the newline, which then scans as a blank.
        const qsizetype eol = text.indexOf(u'\n', pos);
        return token(Kind::Comment, eol < 0 ? n : eol);
    }
    if (c == u'/' && pos + 1 < n && text[pos + 1] == u'*') {
        const qsizetype close = text.indexOf(u"*/", pos + 2);
        return close < 0 ? token(Kind::Unclosed, n) : token(Kind::Comment, close + 2);
    }
    // An N'...' text includes its N in the token's span.
    if (c == u'\'' || (wordStart && (c == u'N' || c == u'n') && pos + 1 < n && text[pos + 1] == u'\'')) {
        const qsizetype end = quotedEnd(text, c == u'\'' ? pos : pos + 1, u'\'');
        return end < 0 ? token(Kind::Unclosed, n) : token(Kind::Text, end);
    }
    if (c == u'"') {
        const qsizetype end = quotedEnd(text, pos, u'"');
        return end < 0 ? token(Kind::Unclosed, n) : token(Kind::DoubleQuoted, end);
    }
    if (c == u'[') {
        const qsizetype close = text.indexOf(u']', pos + 1);
        // An unmatched '[' is a one-character Symbol, not an Unclosed token.
        return close < 0 ? token(Kind::Symbol, pos + 1) : token(Kind::Bracketed, close + 1);
    }
    // "@@x" starts with a Symbol, because the first '@' is followed by another '@'.
    if (c == u'@' && pos + 1 < n && isIdentChar(text[pos + 1]))
        return token(Kind::Parameter, wordEnd(text, pos + 1));

    const bool sign = c == u'-' || c == u'+';
    // Accepted starts include "5", "-3", ".5" and "+.5".
    const bool numberStart = c.isDigit() || ((sign || c == u'.') && digitAt(text, pos + 1))
                             || (sign && pos + 1 < n && text[pos + 1] == u'.' && digitAt(text, pos + 2));
    if (wordStart && numberStart) {
        qsizetype p = pos + (sign ? 1 : 0);
        bool point = false;
        // A second decimal point ends the number.
        while (p < n && (text[p].isDigit() || (text[p] == u'.' && !point))) {
            point = point || text[p] == u'.';
            ++p;
        }
        // An exponent is taken only with digits after it. In "1e", `p` stays before the 'e', and
        // the check below then makes the whole a Word.
        if (p < n && (text[p] == u'e' || text[p] == u'E')) {
            qsizetype e = p + 1;
            if (e < n && (text[e] == u'-' || text[e] == u'+'))
                ++e;
            if (digitAt(text, e)) {
                while (digitAt(text, e))
                    ++e;
                p = e;
            }
        }
        // A number that runs into a word is no number: the whole is a word.
        if (p < n && isIdentChar(text[p]))
            return token(Kind::Word, wordEnd(text, p));
        return token(Kind::Number, p);
    }
    if (isIdentChar(c))
        return token(Kind::Word, wordEnd(text, pos));
    // Whitespace below 0x20 was caught above, so this catches the other control characters, such
    // as NUL, one at a time.
    if (c.unicode() < 0x20)
        return token(Kind::Control, pos + 1);
    return token(Kind::Symbol, pos + 1);
}

Token nextSignificant(QStringView text, qsizetype pos)
{
    for (;;) {
        const Token token = scanToken(text, pos);
        // End stops the loop, since it is neither blank nor comment.
        if (token.kind != Token::Kind::Blank && token.kind != Token::Kind::Comment)
            return token;
        pos = token.end;
    }
}

QList<Token> tokenize(QStringView text)
{
    // Blanks and comments are kept, so the tokens cover the whole text.
    QList<Token> tokens;
    for (qsizetype pos = 0; pos < text.size();) {
        tokens.append(scanToken(text, pos));
        pos = tokens.constLast().end;
    }
    return tokens;
}

bool isKeyword(QStringView text, const Token &token, QLatin1String word)
{
    // Only Word tokens qualify, so a bracketed [select] never matches.
    return token.kind == Token::Kind::Word && token.in(text).compare(word, Qt::CaseInsensitive) == 0;
}

QString textValue(QStringView text, const Token &token)
{
    QStringView quoted = token.in(text);
    // The N prefix and the outer quotes are dropped and doubled quotes are undoubled: N'it''s'
    // gives it's.
    if (quoted.startsWith(u'N') || quoted.startsWith(u'n'))
        quoted = quoted.sliced(1);
    return quoted.sliced(1, quoted.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
}

} // namespace sd::labdb
