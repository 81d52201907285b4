/*
 * Maps station names to kinds and answers every question about a kind from the kind alone. The
 * Names table is indexed by the Name enumeration minus one, since Other has no entry; ofName finds
 * a name's index, parse adds trimming, upper-casing and the settable check, and name() reads the
 * table back. The remaining answers come from the kind directly or through record(), so panel(),
 * testGroup() and unsavedWork() follow record()'s grouping.
 */
#include "StationType.h"

#include <QStringList>

namespace sd {

namespace {

struct Named
{
    const char16_t *text;
    bool settable; // a station can be set to it today
};

} // namespace

// The names in the order of the Name enumeration, Other left out.
static const Named Names[] = {
    {u"SPAT", true},    {u"VISUAL", true}, {u"SCREENING", true},      {u"SCREEN", false}, {u"SCALE", true},
    {u"WEIGH", true}, {u"PC", true},    {u"PARTICLE COUNT", true},  {u"BATCH", true},
};

StationType StationType::ofName(const QString &name)
{
    for (size_t i = 0; i < std::size(Names); ++i) {
        // Index i holds Name i+1: "WEIGH" at index 5 gives Name::Weigh, the enumeration's sixth
        // after Other.
        if (name == QStringView(Names[i].text))
            return StationType(static_cast<Name>(i + 1));
    }
    // No match, including empty or lower-case text, gives Other.
    return StationType();
}

std::optional<StationType> StationType::parse(const QString &text)
{
    // " screen " becomes "SCREEN", which ofName finds but the settable check below refuses.
    const QString name = text.trimmed().toUpper();
    const StationType type = ofName(name);
    // Other is tested first so the table is never read at index -1.
    if (type.m_name == Name::Other || !Names[size_t(type.m_name) - 1].settable)
        return std::nullopt;
    return type;
}

QString StationType::settableNames()
{
    QStringList names;
    for (const Named &named : Names) {
        if (named.settable)
            names << QString::fromUtf16(named.text);
    }
    // With the table's eight settable names the last is split off to be joined by " or " instead
    // of a comma.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

QString StationType::name() const
{
    return m_name == Name::Other ? QString() : QString::fromUtf16(Names[size_t(m_name) - 1].text);
}

bool StationType::ratesWater() const
{
    // Screening answers yes to both rating questions and to pictures, combining Spat's and
    // Visual's work.
    return m_name == Name::Spat || m_name == Name::Screening;
}

bool StationType::ratesVisual() const
{
    return m_name == Name::Visual || m_name == Name::Screening;
}

bool StationType::takesPictures() const
{
    return m_name == Name::Visual || m_name == Name::Screening;
}

bool StationType::weighs() const
{
    return m_name == Name::Scale || m_name == Name::Weigh;
}

bool StationType::countsParticles() const
{
    return m_name == Name::Pc || m_name == Name::ParticleCount;
}

bool StationType::buildsBatches() const
{
    return m_name == Name::Batch;
}

RecordKind StationType::record() const
{
    switch (m_name) {
    case Name::Pc:
    case Name::ParticleCount:
        return RecordKind::PrtCount;
    case Name::Screening:
    case Name::Screen:
    case Name::Spat:
    case Name::Visual:
        return RecordKind::Screen;
    case Name::Scale:
    case Name::Weigh:
        return RecordKind::Weights;
    // Batch and Other reach here, so both hold no slot record.
    default:
        return RecordKind::None;
    }
}

WorkPanelKind StationType::panel() const
{
    // Batch must be tested before record(), which answers None for it and would give no panel.
    if (buildsBatches())
        return WorkPanelKind::Batch;
    switch (record()) {
    case RecordKind::Screen:
        return WorkPanelKind::Rating;
    case RecordKind::Weights:
        return WorkPanelKind::Weight;
    case RecordKind::PrtCount:
        return WorkPanelKind::Count;
    default:
        return WorkPanelKind::None;
    }
}

QString StationType::testGroup() const
{
    switch (record()) {
    case RecordKind::Screen:
        return QStringLiteral("SCREEN");
    case RecordKind::PrtCount:
        return QStringLiteral("PrtCount");
    default:
        return QString();
    }
}

bool StationType::drawsStatusIcons() const
{
    return m_name == Name::Screen || m_name == Name::Screening;
}

// Screen, the weighing kinds, the counting kinds, Batch and Other never count a slot complete.
bool StationType::slotComplete(bool visualDone, bool waterDone, bool picturesDone) const
{
    switch (m_name) {
    case Name::Screening:
        return visualDone && waterDone && picturesDone;
    case Name::Visual:
        return visualDone && picturesDone;
    case Name::Spat:
        return waterDone;
    default:
        return false;
    }
}

bool StationType::doneOnSave(bool visualComplete, bool waterComplete) const
{
    // Only Spat and Visual finish on save; Screening and every other kind answer false.
    return (m_name == Name::Spat && waterComplete) || (m_name == Name::Visual && visualComplete);
}

bool StationType::queuesForWeighing() const
{
    return m_name == Name::Scale;
}

QString StationType::unsavedWork() const
{
    if (buildsBatches())
        return QStringLiteral("batch positions");
    switch (record()) {
    case RecordKind::Weights:
        return QStringLiteral("weights");
    case RecordKind::PrtCount:
        return QStringLiteral("counts");
    // None lands here too, so Batch aside, any kind without a weights or count record, Other among
    // them, calls its work ratings.
    default:
        return QStringLiteral("ratings");
    }
}

} // namespace sd
