// The reply lines of an MT-SICS balance as the station reads them.

#include "balance/SicsReply.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace sd;
using Kind = SicsReply::Kind;

// Each case parses one line and checks kind, id, status, weight and unit together. A Weight case
// such as "S S     -  0.012 g" expects the sign joined to its digits as "-0.012", and a trailing
// space after the unit is accepted. Every Unreadable case expects an empty id, a zero status and
// an empty weight and unit, so a failed parse must leave every field at its empty value.
TEST(SicsReply, LinesReadAsWeightsStatusesErrorsOrNothing)
{
    const struct
    {
        QByteArray line;
        Kind kind;
        const char *id;
        // Error lines such as "ES" have no status field, so their cases expect 0 here.
        char status;
        // Compared as text, so the weight keeps the digits as sent, including trailing zeros such
        // as "3.100".
        const char *weight;
        const char *unit;
    } cases[] = {
        {"S S      12.345 g", Kind::Weight, "S", 'S', "12.345", "g"},
        {"S D      12.301 g", Kind::Weight, "S", 'D', "12.301", "g"},
        {"S S     -  0.012 g", Kind::Weight, "S", 'S', "-0.012", "g"},
        {"S S      -0.012 g ", Kind::Weight, "S", 'S', "-0.012", "g"},
        {"S S   12345.6 mg", Kind::Weight, "S", 'S', "12345.6", "mg"},
        {"T S       3.100 g", Kind::Weight, "T", 'S', "3.100", "g"},
        {"S +", Kind::Status, "S", '+', "", ""},
        {"S -", Kind::Status, "S", '-', "", ""},
        {"S I", Kind::Status, "S", 'I', "", ""},
        {"Z A", Kind::Status, "Z", 'A', "", ""},
        {"Z D", Kind::Status, "Z", 'D', "", ""},
        {"I4 A \"B000012345\"", Kind::Status, "I4", 'A', "", ""},
        {"ES", Kind::Error, "ES", 0, "", ""},
        {"ET", Kind::Error, "ET", 0, "", ""},
        {"EL", Kind::Error, "EL", 0, "", ""},
        // Unreadable: no weight where one belongs, a broken number, bytes
        // no balance sends, nothing at all.
        {"S S", Kind::Unreadable, "", 0, "", ""},
        {"S S      12.3.4 g", Kind::Unreadable, "", 0, "", ""},
        {"S S      12.345", Kind::Unreadable, "", 0, "", ""},
        {"S S \x01 12.345 g", Kind::Unreadable, "", 0, "", ""},
        {"S S      12.345 \xb5g", Kind::Unreadable, "", 0, "", ""},
        {"s s 1 g", Kind::Unreadable, "", 0, "", ""},
        {"S X 1 g", Kind::Unreadable, "", 0, "", ""},
        {"", Kind::Unreadable, "", 0, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const SicsReply reply = SicsReply::parse(c.line);
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.id, QByteArray(c.id));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.weight, QLatin1String(c.weight));
        EXPECT_EQ(reply.unit, QLatin1String(c.unit));
    }
    // An identity's text, its quotes removed: the balance's serial number.
    EXPECT_EQ(SicsReply::parse("I4 A \"B000012345\"").text, u"B000012345");
    // An identity whose status is not A carries no quoted serial, so its text is expected to be
    // empty.
    EXPECT_EQ(SicsReply::parse("I4 I").text, QString());
}
