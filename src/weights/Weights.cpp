/*
 * Holds the weight of one sample's weighed test (KF, TAN, TBN or specific gravity) and saves it to
 * that test group's table. Text from the pad or the balance goes through readWeight, which parses
 * a plain decimal, optionally followed by a g, and uses fitStored to round it into the
 * StoredCharacters the database column keeps. Weight_Assigned keeps accepted text in m_weight.
 * Save_Weight checks it again, replaces m_weight with its SQL literal and sends the updates,
 * remembering the literal and the original text so that a save which fails can be sent again
 * unchanged.
 */
#include "Weights.h"

#include "RecordSql.h"

#include "station/StationContext.h"

#include <algorithm>
#include <optional>

namespace sd {

using namespace records;

namespace {

// Shown for each of the three refusals that have an explanation: not above zero, too small and too
// large.
const QString NotValidMessage = QStringLiteral("A negative weight value is not a valid");

// A weight in plain decimal notation: an optional sign, digits and at most
// one decimal sign of the station's number format, nothing else.
struct PlainNumber
{
    bool negative = false;
    QString whole;
    QString fraction;
};

// A sign is only allowed as the first character, and only the station's separator counts as a
// decimal point, so "12.5" is refused where the separator is a comma. "-.5" is accepted; a bare
// "-" or "+" is not.
std::optional<PlainNumber> plainNumber(const QString &t)
{
    const QString point = QLocale().decimalPoint();
    PlainNumber number;
    bool seenPoint = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9')
            (seenPoint ? number.fraction : number.whole) += c;
        else if (i == 0 && (c == u'-' || c == u'+'))
            number.negative = c == u'-';
        else if (!seenPoint && QStringView(t).mid(i, point.size()) == point) {
            seenPoint = true;
            i += point.size() - 1;
        } else
            return std::nullopt;
    }
    if (number.whole.isEmpty() && number.fraction.isEmpty())
        return std::nullopt;
    return number;
}

// The weight as the database's five characters hold it: rounded half away
// from zero to as many decimals as fit (0.9876 gives 0.988, 12.3456 gives
// 12.35, 123.456 gives 123.5), trailing zeros kept, a plus sign and
// leading zeros dropped. nullopt when not even the rounded whole part fits.
std::optional<QString> fitStored(const PlainNumber &number)
{
    const QString point = QLocale().decimalPoint();
    // Tries every decimal count from all of them down to none; the first text that fits is
    // returned. For 0.9876, four decimals give six characters, and three decimals give digits
    // "0987", rounded by the '6' to "0988", giving "0.988".
    for (qsizetype decimals = number.fraction.size(); decimals >= 0; --decimals) {
        QString digits = number.whole + number.fraction.left(decimals);
        if (decimals < number.fraction.size() && number.fraction.at(decimals) >= u'5') {
            qsizetype i = digits.size() - 1;
            // Carries through nines: 9.96 at one decimal gives "99", which becomes "00" and then
            // "100", so the text is "10.0".
            for (; i >= 0 && digits.at(i) == u'9'; --i)
                digits[i] = u'0';
            if (i < 0)
                digits.prepend(u'1');
            else
                digits[i] = QChar(digits.at(i).unicode() + 1);
        }
        QString whole = digits.left(digits.size() - decimals);
        while (whole.size() > 1 && whole.startsWith(u'0'))
            whole.remove(0, 1);
        if (whole.isEmpty())
            whole = QStringLiteral("0");
        QString text = (number.negative ? QStringLiteral("-") : QString()) + whole;
        if (decimals > 0)
            text += point + digits.right(decimals);
        // The length includes the sign and the decimal separator.
        if (text.size() <= Weights::StoredCharacters)
            return text;
    }
    return std::nullopt;
}

// True when the text has no digit from 1 to 9; 0.0004 rounds to "0.000" and is refused as too
// small.
bool isZero(const QString &stored)
{
    return std::all_of(stored.begin(), stored.end(), [](QChar c) { return !(c >= u'1' && c <= u'9'); });
}

} // namespace

Weights::Weights(StationContext &station)
    : m_station(station)
{
    SetValues();
    m_dfltWeight = m_weight;
}

// Expects the group in upper case. Any other group gives empty text, which isWeighedGroup treats
// as not weighed and which stops Save_Weight before any SQL is sent.
QString Weights::tableSuffix(const QString &testGroupUpper)
{
    if (testGroupUpper == QLatin1String("KF"))
        return QStringLiteral("kf");
    if (testGroupUpper == QLatin1String("TAN MAN"))
        return QStringLiteral("tanman");
    if (testGroupUpper == QLatin1String("TAN AUTO"))
        return QStringLiteral("tanauto");
    if (testGroupUpper == QLatin1String("TBN"))
        return QStringLiteral("tbn");
    if (testGroupUpper == QLatin1String("SPECGRAVITY"))
        return QStringLiteral("SpecGravity");
    return {};
}

bool Weights::isWeighedGroup(const QString &testGroup)
{
    return !tableSuffix(testGroup.toUpper()).isEmpty();
}

QString Weights::weighedGroupNames()
{
    return QStringLiteral("KF, TAN MAN, TAN AUTO, TBN or SPECGRAVITY");
}

Weights::Reading Weights::readWeight(const QVariant &value)
{
    using Kind = Reading::Kind;
    // Null gives the default Reading, like unreadable text; only a text value can be cleared by
    // being empty.
    if (isNull(value))
        return {};
    const QString typed = plainText(value);
    if (isText(value) && typed.isEmpty())
        return {Kind::Cleared, QString(), QString()};

    // Typed as 12.5g or 12.5 g: the number left of the first lower-case g.
    QString t = trimBlanks(typed);
    // The whole text is tried first, then only the part left of the first 'g': "12.5 g" gives
    // "12.5", while "12.5 kg" leaves "12.5 k", which is refused.
    std::optional<PlainNumber> number = plainNumber(t);
    if (!number) {
        const qsizetype g = t.indexOf(u'g');
        if (g < 0)
            return {};
        t = trimBlanks(t.left(g));
        number = plainNumber(t);
        if (!number)
            return {};
    }
    // plainNumber checks the form; localNumber supplies the value for the sign test, so "-0" and
    // "0.0" are both not above zero.
    const std::optional<double> grams = localNumber(t);
    if (!grams)
        return {};
    if (*grams <= 0)
        return {Kind::NotAboveZero, t, QString()};
    const std::optional<QString> stored = fitStored(*number);
    if (!stored)
        return {Kind::TooLarge, t, QString()};
    if (isZero(*stored))
        return {Kind::TooSmall, t, *stored};
    return {Kind::Weight, t, *stored};
}

QString Weights::refusal(const Reading &reading, const QString &outcome)
{
    switch (reading.kind) {
    case Reading::Kind::NotAboveZero:
        return QStringLiteral("The weight %1 g is not above zero: %2.").arg(reading.weight, outcome);
    case Reading::Kind::TooSmall:
        // The smallest weight is built with the station's decimal separator so it matches what the
        // technician sees.
        return QStringLiteral("The weight %1 g is below the smallest weight the database keeps (%2 g): %3.")
            .arg(reading.weight, QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("001"), outcome);
    case Reading::Kind::TooLarge:
        return QStringLiteral("The weight %1 g is too large for the %2 characters the database keeps: %3.")
            .arg(reading.weight, QString::number(StoredCharacters), outcome);
    default:
        return {};
    }
}

// Text that is not a plain number, or that cannot fit, is returned trimmed but otherwise
// unchanged.
QString Weights::storedText(const QString &weight)
{
    const QString t = trimBlanks(weight);
    const std::optional<PlainNumber> number = plainNumber(t);
    const std::optional<QString> stored = number ? fitStored(*number) : std::nullopt;
    return stored ? *stored : t;
}

QString Weights::storageNotice(const QVariant &value)
{
    const Reading reading = readWeight(value);
    // Empty unless the weight is accepted and rounding changes it: "0.9876" gives "0.9876 g is
    // stored as 0.988".
    if (reading.kind != Reading::Kind::Weight || reading.stored == reading.weight)
        return {};
    return QStringLiteral("%1 g is stored as %2").arg(reading.weight, reading.stored);
}

QString Weights::heldWeight() const
{
    // Undoes the literal form Save_Weight leaves in m_weight: " null " gives empty text and "
    // '0.988' " gives 0.988.
    const QString weight = trimBlanks(m_weight);
    if (weight == QLatin1String("null"))
        return {};
    if (weight.size() >= 2 && weight.startsWith(u'\'') && weight.endsWith(u'\''))
        return weight.mid(1, weight.size() - 2);
    return weight;
}

// The balance writes a '.'; turning it into the regional separator lets plainNumber accept it.
QString Weights::fromBalance(const QString &weight)
{
    QString local = weight;
    return local.replace(u'.', QLocale().decimalPoint());
}

bool Weights::Weight_Assigned(const QVariant &value)
{
    const Reading reading = readWeight(value);
    switch (reading.kind) {
    // The default Reading is refused silently; the three explained refusals show the message box.
    case Reading::Kind::Refused:
        return false;
    case Reading::Kind::NotAboveZero:
    case Reading::Kind::TooSmall:
    case Reading::Kind::TooLarge:
        m_station.messageBox.show(NotValidMessage);
        return false;
    case Reading::Kind::Cleared:
    case Reading::Kind::Weight:
        // The trimmed text as typed is kept, not the rounded form; rounding to the stored text
        // happens at save.
        m_weight = reading.weight;
        return true;
    }
    return false;
}

Outcome Weights::Save_Weight()
{
    if (!isChanged())
        return Outcome::no();
    const QString group = m_station.Current_Test_Group;
    const QString upper = group.toUpper();
    const QString suffix = tableSuffix(upper);

    // A weight that is no plain number, or that five characters cannot
    // hold above zero, is refused with nothing sent and the record as it
    // was; a lab id that is no plain integer too.
    QString stored;
    // A retry is detected when the last save failed after turning m_weight into its literal.
    // Without this check the quoted literal would be parsed again as a weight and refused.
    const bool retry = !m_pendingLiteral.isNull() && m_weight == m_pendingLiteral;
    if (!retry && !m_weight.isEmpty()) {
        // At save the text must be a plain number, so a weight kept with a trailing g gives the
        // default Reading and is not saved.
        const Reading reading = plainNumber(trimBlanks(m_weight)) ? readWeight(m_weight) : Reading{};
        if (reading.explained())
            m_station.messageBox.show(NotValidMessage);
        if (reading.kind != Reading::Kind::Weight)
            return Outcome::no();
        stored = reading.stored;
    }
    // The lab id is also placed unquoted in the SQL, so it must be a plain integer.
    const std::optional<QString> labId = bareInteger(trimBlanks(Lab_Id()));
    if (!labId)
        return Outcome::no();

    // The weight in its literal form: its stored text quoted, or null for
    // a cleared weight. When the last save did not complete and
    // the weight is still its literal, that literal is sent again as it is.
    QString w0 = m_weight;
    if (retry) {
        w0 = m_pendingWeight;
    } else if (m_weight.isEmpty()) {
        m_weight = QStringLiteral(" null ");
    } else {
        m_weight = u' ' + sqlTextLiteral(stored) + u' ';
    }
    // Remembered before anything is sent, so a failure in either update leaves the record ready to
    // retry with the same literal.
    m_pendingLiteral = m_weight;
    m_pendingWeight = w0;
    if (suffix.isEmpty())
        return Outcome::no();

    const auto send = [this](const QString &sql) {
        StatementFailure failure = StatementFailure::None;
        if (m_station.db.Execute_SQL(sql, true, &failure))
            return true;
        m_station.db.reportFailure(failure, QStringLiteral("the save of the weight"));
        return false;
    };
    // Only a run that is not yet completed is updated.
    const QString result = QStringLiteral("update lab.dbo.testgroup_") + trimBlanks(suffix) + QStringLiteral(" ")
                           + QStringLiteral("set    weight = ") + m_weight + QStringLiteral(" ")
                           + QStringLiteral("where  lab_id = ") + *labId + QStringLiteral(" ")
                           + QStringLiteral("and    run_no = ") + QString::number(Run_no()) + QStringLiteral(" ")
                           + QStringLiteral("and    date_completed is null ");
    if (!send(result))
        return Outcome::failure();

    // KF and TAN AUTO have no lab_tracking weight update; the other groups also update their READY
    // tracking row.
    if (upper != QLatin1String("KF") && upper != QLatin1String("TAN AUTO")) {
        const QString tracking = QStringLiteral("update lab.dbo.lab_tracking ") + QStringLiteral("set    weight = ")
                                 + m_weight + QStringLiteral(" ") + QStringLiteral("where  lab_id = ") + *labId
                                 + QStringLiteral(" ") + QStringLiteral("and    test_group = ")
                                 + sqlTextLiteral(trimBlanks(group)) + QStringLiteral(" ")
                                 + QStringLiteral("and    status = 'READY'");
        if (!send(tracking))
            return Outcome::failure();
    }

    // A cleared weight puts the test back to READY and a saved weight makes it DONE. The pending
    // values are cleared only after every statement has succeeded.
    setStatus(w0.isEmpty() ? QStringLiteral("READY") : QStringLiteral("DONE"));
    m_dfltWeight = m_weight;
    m_pendingLiteral.clear();
    m_pendingWeight.clear();
    return Outcome::yes();
}

namespace {

const QString WeightKey = QStringLiteral("weight");
const QString HowKey = QStringLiteral("how");
const QString StatusKey = QStringLiteral("status");
const QString RunKey = QStringLiteral("run");

} // namespace

TestRecord::Values Weights::unsavedChanges() const
{
    // With no change there is nothing to journal; a weight without a recorded source counts as
    // typed.
    if (!isChanged())
        return {};
    return {{WeightKey, heldWeight()}, {HowKey, m_how.isEmpty() ? HowTyped : m_how}};
}

TestRecord::Values Weights::storedValues() const
{
    return {{StatusKey, Status()}, {RunKey, QString::number(Run_no())}};
}

bool Weights::restoreChanges(const Values &changes, const Values &stored)
{
    // A journal with no weight key, or whose status or run no longer match, restores nothing.
    if (storedValues() != stored || !changes.contains(WeightKey))
        return false;
    // Put back as the technician left it, whether typed or taken: the
    // record keeps it as Weight_Assigned did then.
    m_weight = changes.value(WeightKey);
    m_how = changes.value(HowKey);
    return true;
}

QString Weights::Rating_Strings(const QString &) const
{
    return {};
}

QString Weights::Get_Rating_String(const QString &) const
{
    return {};
}

qint16 Weights::Field_Value_Get(const QString &) const
{
    return 0;
}

void Weights::Field_Value_Set(const QString &, qint16)
{
}

} // namespace sd
