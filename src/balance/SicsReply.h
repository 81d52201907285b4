#pragma once

#include <QByteArray>
#include <QString>

namespace sd {

// One reply line of an MT-SICS balance (level 0/1), without its line end.
//   "S S      12.345 g"  a weight: identifier S (or SI's, T's), status S
//                         (stable) or D (dynamic), the weight, its unit
//   "Z A", "S I", "T +"  a status: A done, B or D still working,
//                         I not executable, + overload, - underload
//   "I4 A \"B123\""      an answer with text (the serial number)
//   "ES", "ET", "EL"     syntax, transmission and logical errors
// Anything else, including lines with control or non-ASCII bytes, is
// unreadable.
struct SicsReply
{
    enum class Kind { Unreadable, Error, Status, Weight };

    Kind kind = Kind::Unreadable;
    // "S", "T", "Z", "I4"; for an error "ES", "ET" or "EL".
    QByteArray id;
    // The status character: 'S', 'D', 'A', 'B', 'I', '+', '-'.
    char status = 0;
    // Weight replies: the number as sent (sign kept, blanks removed), the unit.
    QString weight;
    QString unit;
    // A status reply's text, its quotes removed: the serial number of I4 A.
    QString text;

    static SicsReply parse(const QByteArray &line);
};

} // namespace sd
