#include "Weights.h"

#include "RecordSql.h"

#include "station/StationContext.h"

namespace sd {

using namespace records;

namespace {

const QString NotValidMessage = QStringLiteral("A negative weight value is not a valid");

// Only the first five characters of a weight reach the database; a weight
// goes there only in plain decimal notation (an optional sign, digits and
// at most one decimal sign of the station's number format) and only when
// those five characters keep its whole integer part: 123.456 is sent as
// 123.4, but 123456 would become 12345.
enum class WeightText { Fits, NotPlain, Cut };

WeightText weightText(const QString &t)
{
    const QString point = QLocale().decimalPoint();
    qsizetype digits = 0;
    qsizetype integerEnd = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (i == 0 && (c == u'-' || c == u'+'))
            continue;
        else if (integerEnd < 0 && QStringView(t).mid(i, point.size()) == point)
            integerEnd = i;
        else
            return WeightText::NotPlain;
    }
    if (digits == 0)
        return WeightText::NotPlain;
    return (integerEnd < 0 ? t.size() : integerEnd) <= 5 ? WeightText::Fits : WeightText::Cut;
}

} // namespace

Weights::Weights(StationContext &station)
    : m_station(station)
{
    SetValues();
    m_dfltWeight = m_weight;
}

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
    if (isNull(value))
        return {};
    const QString typed = plainText(value);
    if (isText(value) && typed.isEmpty())
        return {Kind::Cleared, QString()};

    // Typed as 12.5g or 12.5 g: the number left of the first lower-case g.
    const auto plainNumber = [](const QString &text) {
        return weightText(text) == WeightText::NotPlain ? std::nullopt : localNumber(text);
    };
    QString t = trimBlanks(typed);
    std::optional<double> number = plainNumber(t);
    if (!number) {
        const qsizetype g = t.indexOf(u'g');
        if (g < 0)
            return {};
        t = trimBlanks(t.left(g));
        number = plainNumber(t);
        if (!number)
            return {};
    }
    if (*number > 0 && weightText(t) == WeightText::Fits)
        return {Kind::Weight, t};
    return {Kind::RefusedWithMessage, QString()};
}

QString Weights::storedText(const QString &weight)
{
    return trimBlanks(weight).left(5);
}

QString Weights::storageNotice(const QVariant &value)
{
    const Reading reading = readWeight(value);
    if (reading.kind != Reading::Kind::Weight || storedText(reading.weight) == reading.weight)
        return {};
    return QStringLiteral("%1 g is stored as %2").arg(reading.weight, storedText(reading.weight));
}

QString Weights::heldWeight() const
{
    const QString weight = trimBlanks(m_weight);
    if (weight == QLatin1String("null"))
        return {};
    if (weight.size() >= 2 && weight.startsWith(u'\'') && weight.endsWith(u'\''))
        return weight.mid(1, weight.size() - 2);
    return weight;
}

QString Weights::fromBalance(const QString &weight)
{
    QString local = weight;
    return local.replace(u'.', QLocale().decimalPoint());
}

bool Weights::Weight_Assigned(const QVariant &value)
{
    const Reading reading = readWeight(value);
    switch (reading.kind) {
    case Reading::Kind::Refused:
        return false;
    case Reading::Kind::RefusedWithMessage:
        m_station.messageBox.show(NotValidMessage);
        return false;
    case Reading::Kind::Cleared:
    case Reading::Kind::Weight:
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

    // A weight that five characters would cut, or a lab id that is no plain
    // integer, is refused with nothing sent and the record as it was.
    const bool retry = !m_pendingLiteral.isNull() && m_weight == m_pendingLiteral;
    if (!retry && !m_weight.isEmpty()) {
        const WeightText form = weightText(trimBlanks(m_weight));
        if (form == WeightText::Cut)
            m_station.messageBox.show(NotValidMessage);
        if (form != WeightText::Fits)
            return Outcome::no();
    }
    const std::optional<QString> labId = bareInteger(trimBlanks(Lab_Id()));
    if (!labId)
        return Outcome::no();

    // The weight in its literal form: the first five characters quoted, or
    // null for a cleared weight. When the last save did not complete and
    // the weight is still its literal, that literal is sent again as it is.
    QString w0 = m_weight;
    if (retry) {
        w0 = m_pendingWeight;
    } else if (m_weight.isEmpty()) {
        m_weight = QStringLiteral(" null ");
    } else {
        m_weight = u' ' + sqlTextLiteral(storedText(m_weight)) + u' ';
    }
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
    const QString result = QStringLiteral("update lab.dbo.testgroup_") + trimBlanks(suffix) + QStringLiteral(" ")
                           + QStringLiteral("set    weight = ") + m_weight + QStringLiteral(" ")
                           + QStringLiteral("where  lab_id = ") + *labId + QStringLiteral(" ")
                           + QStringLiteral("and    run_no = ") + QString::number(Run_no()) + QStringLiteral(" ")
                           + QStringLiteral("and    date_completed is null ");
    if (!send(result))
        return Outcome::failure();

    if (upper != QLatin1String("KF") && upper != QLatin1String("TAN AUTO")) {
        const QString tracking = QStringLiteral("update lab.dbo.lab_tracking ") + QStringLiteral("set    weight = ")
                                 + m_weight + QStringLiteral(" ") + QStringLiteral("where  lab_id = ") + *labId
                                 + QStringLiteral(" ") + QStringLiteral("and    test_group = ")
                                 + sqlTextLiteral(trimBlanks(group)) + QStringLiteral(" ")
                                 + QStringLiteral("and    status = 'READY'");
        if (!send(tracking))
            return Outcome::failure();
    }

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
