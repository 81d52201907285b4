/*
 * Classifies one reply line with a printable-byte check, the three error words, one pattern for
 * identifier and status, and a second for weight and unit when the status is S or D.
 */
#include "SicsReply.h"

#include <QRegularExpression>

namespace sd {

SicsReply SicsReply::parse(const QByteArray &line)
{
    SicsReply reply;
    // One byte outside printable ASCII leaves the whole line Unreadable.
    for (const char c : line) {
        if (c < 0x20 || c > 0x7e)
            return reply;
    }
    const QString text = QString::fromLatin1(line).trimmed();
    if (text == u"ES" || text == u"ET" || text == u"EL") {
        reply.kind = Kind::Error;
        reply.id = text.toLatin1();
        return reply;
    }
    // Identifier, status, then for weights the number (its sign may stand
    // apart from the digits) and the unit.
    static const QRegularExpression shape(QStringLiteral(R"(^([A-Z][A-Z0-9]*) +([SDABI+-])(?: +(.*))?$)"));
    static const QRegularExpression weight(QStringLiteral(R"(^([-+]?) *([0-9]+(?:\.[0-9]+)?|\.[0-9]+) +([^ ]+)$)"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return reply;
    reply.id = match.captured(1).toLatin1();
    reply.status = match.captured(2).at(0).toLatin1();
    const QString rest = match.captured(3);
    // A fresh reply is returned, not the partly filled one, so an unreadable line keeps no id or
    // status.
    if (reply.status == 'S' && rest.isEmpty())
        return SicsReply{}; // stable, but no weight
    if ((reply.status == 'S' || reply.status == 'D') && !rest.isEmpty()) {
        const QRegularExpressionMatch number = weight.match(rest);
        if (!number.hasMatch())
            return SicsReply{};
        reply.kind = Kind::Weight;
        // A plus sign is dropped and a minus kept: rest "-  12.3 g" gives weight "-12.3" and unit
        // "g".
        reply.weight = (number.captured(1) == u"-" ? QStringLiteral("-") : QString()) + number.captured(2);
        reply.unit = number.captured(3);
        return reply;
    }
    // Any other status, and D with nothing after it as in "Z D", makes a status reply.
    reply.kind = Kind::Status;
    reply.text = rest.trimmed();
    if (reply.text.size() >= 2 && reply.text.startsWith(u'"') && reply.text.endsWith(u'"'))
        reply.text = reply.text.mid(1, reply.text.size() - 2);
    return reply;
}

} // namespace sd
