#include "Screen.h"

#include "db/Database.h"
#include "db/SqlText.h"
#include "rack/ColumnValues.h"
#include "station/StationType.h"

#include <stdexcept>

namespace sd {

const QString Screen::AmountScale = QStringLiteral("NONE~VLITE~LIGHT~LTMOD~MODER~MDHVY~HEAVY");
const QString Screen::AppearanceScale = QStringLiteral("NORML~LAYRD~MILKY~HAZY~GLYCL");
const QString Screen::OdorScale = QStringLiteral("NORML~AMMON~BURNT~FREON~SOLVT~OTHER");
const QString Screen::WaterScale = QStringLiteral("NEG~0.1%~0.5%~1.0%~2.0%~5.0%~>10%");

namespace {

const QString Tilde = QStringLiteral("~");
const QString Visual = QStringLiteral("VISUAL");
const QString Spat = QStringLiteral("SPAT");
const QString Image = QStringLiteral("IMAGE");
const QString Done = QStringLiteral("DONE");

enum FieldIndex { FieldWhiteMetal, FieldBabbitt, FieldPrecipitate, FieldSilt, FieldDebris, FieldDirt, FieldAppearance, FieldOdor, FieldH2oFree, FieldH2oEmul };

struct KeyEntry
{
    const char16_t *key;
    FieldIndex field;
    const QString *scale;
};

// The keys accepted after upper-casing, with their field and scale.
const KeyEntry KeyTable[] = {
    {u"WHITE METAL", FieldWhiteMetal, &Screen::AmountScale},
    {u"WHITE_METAL", FieldWhiteMetal, &Screen::AmountScale},
    {u"WHITEMETAL", FieldWhiteMetal, &Screen::AmountScale},
    {u"BABBITT", FieldBabbitt, &Screen::AmountScale},
    {u"YELLOW_METAL", FieldBabbitt, &Screen::AmountScale},
    {u"YELLOWMETAL", FieldBabbitt, &Screen::AmountScale},
    {u"PRECIPITATE", FieldPrecipitate, &Screen::AmountScale},
    {u"SILT", FieldSilt, &Screen::AmountScale},
    {u"DEBRIS", FieldDebris, &Screen::AmountScale},
    {u"DIRT", FieldDirt, &Screen::AmountScale},
    {u"APPEARANCE", FieldAppearance, &Screen::AppearanceScale},
    {u"ODOR", FieldOdor, &Screen::OdorScale},
    {u"H2O FREE", FieldH2oFree, &Screen::WaterScale},
    {u"H2O_FREE", FieldH2oFree, &Screen::WaterScale},
    {u"H2OFREE", FieldH2oFree, &Screen::WaterScale},
    {u"H2O EMUL", FieldH2oEmul, &Screen::WaterScale},
    {u"H2O_EMUL", FieldH2oEmul, &Screen::WaterScale},
    {u"H2OEMUL", FieldH2oEmul, &Screen::WaterScale},
};

const KeyEntry *lookUp(const QString &sField)
{
    const QString key = sField.toUpper();
    for (const KeyEntry &entry : KeyTable) {
        if (key == QStringView(entry.key))
            return &entry;
    }
    return nullptr;
}

} // namespace

Screen::Screen(Database &db)
    : m_db(db)
{
    m_insertCode = QStringLiteral("Default test package");
    SetValues(Visual, false);
    SetValues(QStringLiteral("WATER"), false);
    takeReferenceCopies();
}

QString *Screen::fieldAt(int index)
{
    switch (index) {
    case FieldWhiteMetal: return &m_whiteMetal;
    case FieldBabbitt: return &m_babbitt;
    case FieldPrecipitate: return &m_precipitate;
    case FieldSilt: return &m_silt;
    case FieldDebris: return &m_debris;
    case FieldDirt: return &m_dirt;
    case FieldAppearance: return &m_appearance;
    case FieldOdor: return &m_odor;
    case FieldH2oFree: return &m_h2oFree;
    case FieldH2oEmul: return &m_h2oEmul;
    }
    return nullptr;
}

QString *Screen::fieldOf(const QString &sField, QString *scale)
{
    const KeyEntry *entry = lookUp(sField);
    if (scale)
        *scale = entry ? *entry->scale : AmountScale;
    return entry ? fieldAt(entry->field) : nullptr;
}

const QString *Screen::fieldOf(const QString &sField, QString *scale) const
{
    return const_cast<Screen *>(this)->fieldOf(sField, scale);
}

void Screen::takeReferenceCopies()
{
    m_dfltAppearance = m_appearance;
    m_dfltBabbitt = m_babbitt;
    m_dfltDebris = m_debris;
    m_dfltDirt = m_dirt;
    m_dfltH2oEmul = m_h2oEmul;
    m_dfltH2oFree = m_h2oFree;
    m_dfltOdor = m_odor;
    m_dfltSilt = m_silt;
    m_dfltPrecipitate = m_precipitate;
    m_dfltWhiteMetal = m_whiteMetal;
    takeStatusCopies();
}

void Screen::takeStatusCopies()
{
    m_dfltStatusImage = m_statusImage;
    m_dfltStatusSpat = m_statusSpat;
    m_dfltStatusVisual = m_statusVisual;
}

QString Screen::Rating_Strings(const QString &sType) const
{
    if (sType == u"APPEARANCE")
        return AppearanceScale;
    if (sType == u"ODOR")
        return OdorScale;
    if (sType == u"H2O FREE" || sType == u"WATER" || sType == u"H2O EMUL")
        return WaterScale;
    return AmountScale;
}

qint16 Screen::Field_Value_Get(const QString &sField) const
{
    QString scale;
    const QString *field = fieldOf(sField, &scale);
    if (!field)
        return 0;
    const QStringList codes = scale.split(Tilde);
    const qsizetype index = codes.indexOf(*field);
    return index < 0 ? 0 : qint16(index);
}

void Screen::Field_Value_Set(const QString &sField, qint16 iValue)
{
    QString scale;
    QString *field = fieldOf(sField, &scale);
    if (!field)
        return;
    const QStringList codes = scale.split(Tilde);
    if (iValue < 0 || iValue >= codes.size())
        throw std::out_of_range("rating index outside the field's scale");
    *field = codes.at(iValue);
}

QString Screen::Get_Rating_String(const QString &sField) const
{
    const QStringList codes = Rating_Strings(sField).split(Tilde);
    const QString *field = fieldOf(sField);
    if (!field || field->isEmpty())
        return {};
    // A code that is not on the scale (an old one) shows as it is stored.
    if (!isOnScale(sField))
        return *field;
    // A key that Rating_Strings maps to the amount scale while its field
    // has a shorter scale still finds its index there.
    return codes.value(Field_Value_Get(sField));
}

bool Screen::isOnScale(const QString &sField) const
{
    QString scale;
    const QString *field = fieldOf(sField, &scale);
    return field && scale.split(Tilde).contains(*field);
}

bool Screen::isChanged() const
{
    return m_whiteMetal != m_dfltWhiteMetal || m_babbitt != m_dfltBabbitt || m_precipitate != m_dfltPrecipitate
           || m_silt != m_dfltSilt || m_debris != m_dfltDebris || m_dirt != m_dfltDirt
           || m_appearance != m_dfltAppearance || m_odor != m_dfltOdor || m_h2oFree != m_dfltH2oFree
           || m_h2oEmul != m_dfltH2oEmul || m_statusImage != m_dfltStatusImage;
}

void Screen::SetValues(const QString &sType, bool toNormal)
{
    if (sType == Visual) {
        const QString none = toNormal ? QStringLiteral("NONE") : QString();
        const QString normal = toNormal ? QStringLiteral("NORML") : QString();
        m_appearance = normal;
        m_odor = normal;
        m_babbitt = none;
        m_debris = none;
        m_dirt = none;
        m_precipitate = none;
        m_silt = none;
        m_whiteMetal = none;
    } else {
        const QString negative = toNormal ? QStringLiteral("NEG") : QString();
        m_h2oEmul = negative;
        m_h2oFree = negative;
    }
    m_edited = toNormal;
}

QString Screen::Get_Field_Status(const QString &sType) const
{
    bool complete = false;
    if (sType == Visual) {
        complete = !m_whiteMetal.isEmpty() && !m_babbitt.isEmpty() && !m_precipitate.isEmpty() && !m_silt.isEmpty()
                   && !m_debris.isEmpty() && !m_dirt.isEmpty() && !m_appearance.isEmpty() && !m_odor.isEmpty();
    } else if (sType == Spat) {
        complete = !m_h2oFree.isEmpty() && !m_h2oEmul.isEmpty();
    } else if (sType == Image) {
        complete = m_statusImage == 0;
    } else {
        throw std::invalid_argument("unknown category key");
    }
    return complete ? QStringLiteral("0") : QStringLiteral("-1");
}

QString Screen::currentResultsStatement() const
{
    return QStringLiteral("exec lab.dbo.tgrp_query @testgroup = 'SCREEN', ") + QStringLiteral("@labid = ")
           + trimBlanks(Lab_Id()) + QStringLiteral(", ") + QStringLiteral("@labcode = ")
           + sqlTextLiteral(trimBlanks(Lab_Code())) + QStringLiteral(", ") + QStringLiteral("@status = 'READY', ")
           + QStringLiteral("@histories = 'N'");
}

void Screen::Get_Current_Results()
{
    m_wasViewed = true;
    m_loadFailed = false;
    if (!isPlainInteger(trimBlanks(Lab_Id())))
        return;

    RecordSet rs = m_db.Get_Recordset(currentResultsStatement(), true);
    if (rs.failed()) {
        // The stored results are unknown: the record is not saved over them,
        // and the next showing loads it again.
        m_loadFailed = true;
        m_wasViewed = false;
        rs.close();
        m_db.reportFailure(rs.failure(), QStringLiteral("the loading of the sample's results"));
        return;
    }
    if (!rs.eof()) {
        // Codes are stored padded to their column's width.
        const auto readText = [&rs](const char16_t *column, QString &property) {
            const QVariant value = rs.value(QString::fromUtf16(column));
            if (value.isValid())
                property = trimBlanks(value.toString());
        };
        // A status the 16-bit field cannot hold is left as it was, like a
        // null one.
        const auto readStatus = [&rs](const char16_t *column, qint16 &property) {
            if (const auto value = columnInt16(rs.value(QString::fromUtf16(column))))
                property = *value;
        };
        readText(u"APPEARANCE", m_appearance);
        readText(u"BABBITT", m_babbitt);
        readText(u"DEBRIS", m_debris);
        readText(u"DIRT", m_dirt);
        readText(u"H2O_EMUL", m_h2oEmul);
        readText(u"H2O_FREE", m_h2oFree);
        readText(u"ODOR", m_odor);
        readText(u"PRECIPITATE", m_precipitate);
        readText(u"SILT", m_silt);
        readText(u"WHITE_METAL", m_whiteMetal);
        readStatus(u"STATUS_IMAGE", m_statusImage);
        readStatus(u"STATUS_VISUAL", m_statusVisual);
        readStatus(u"STATUS_SPAT", m_statusSpat);
        takeStatusCopies();
    }
    rs.close();
}

QString Screen::saveStatement(qint16 vEmpNum) const
{
    const QString labId = trimBlanks(Lab_Id());
    if (!m_testAction.isEmpty()) {
        return QStringLiteral("exec lab.dbo.labtrack_testaction ") + QStringLiteral("@empnum = ")
               + QString::number(vEmpNum) + QStringLiteral(", ") + QStringLiteral("@labId = ")
               + sqlTextLiteral(labId) + QStringLiteral(", ") + QStringLiteral("@testgrp = 'SCREEN', ")
               + QStringLiteral("@testAction = ") + sqlTextLiteral(trimBlanks(m_testAction));
    }

    const QString sv = Get_Field_Status(Visual);
    const QString ss = Get_Field_Status(Spat);
    const QString si = Get_Field_Status(Image);
    const QString completed = (sv != u"-1" && ss != u"-1" && si != u"-1") ? QStringLiteral("'Y'")
                                                                           : QStringLiteral("'N'");
    const auto r = [](const QString &rating) { return Quote_SQL_Value(trimBlanks(rating), QStringLiteral("null")); };
    return QStringLiteral("exec lab.dbo.tgrp_Screen_upd ") + QStringLiteral("@labid = ") + labId
           + QStringLiteral(", ") + QStringLiteral("@saveaction = 'UPDATE', ")
           + QStringLiteral("@testgroup = 'SCREEN', ") + QStringLiteral("@white_metal = ") + r(m_whiteMetal)
           + QStringLiteral(", ") + QStringLiteral("@babbitt = ") + r(m_babbitt) + QStringLiteral(", ")
           + QStringLiteral("@precipitate = ") + r(m_precipitate) + QStringLiteral(", ")
           + QStringLiteral("@silt = ") + r(m_silt) + QStringLiteral(", ") + QStringLiteral("@debris = ")
           + r(m_debris) + QStringLiteral(", ") + QStringLiteral("@dirt = ") + r(m_dirt) + QStringLiteral(", ")
           + QStringLiteral("@appearance = ") + r(m_appearance) + QStringLiteral(", ")
           + QStringLiteral("@odor = ") + r(m_odor) + QStringLiteral(", ") + QStringLiteral("@h2o_emul = ")
           + r(m_h2oEmul) + QStringLiteral(", ") + QStringLiteral("@h2o_free = ") + r(m_h2oFree)
           + QStringLiteral(", ") + QStringLiteral("@completed = ") + completed + QStringLiteral(", ")
           + QStringLiteral("@runno = ") + QString::number(Run_no()) + QStringLiteral(", ")
           + QStringLiteral("@status_visual = ") + sv + QStringLiteral(", ") + QStringLiteral("@status_spat = ")
           + ss + QStringLiteral(", ") + QStringLiteral("@status_image = ") + si;
}

Outcome Screen::Save_Screen(qint16 vEmpNum, const QString &Station)
{
    const QString station = (Station.isEmpty() || isNumericText(Station)) ? QStringLiteral("SCREENING") : Station;
    if (m_loadFailed || !isChanged())
        return Outcome::no();

    if (Lab_Id() == u"0") {
        // A slot without a sample: nothing to send.
        m_edited = false;
        m_wasViewed = false;
        return Outcome::no();
    }
    // The lab id goes into the statement unquoted, as a number; anything
    // else is not sent. Like a failed save, it leaves the record as it was.
    if (!isPlainInteger(trimBlanks(Lab_Id())))
        return Outcome::no();

    const bool testAction = !m_testAction.isEmpty();
    const QString sv = testAction ? QString() : Get_Field_Status(Visual);
    const QString ss = testAction ? QString() : Get_Field_Status(Spat);

    RecordSet rs = m_db.Get_Recordset(saveStatement(vEmpNum), true);
    if (rs.eof()) {
        // A failed save or an answer without a row keeps the record as it
        // was, still changed, so the next save of the rack sends it again.
        rs.close();
        m_db.reportFailure(rs.failure(), QStringLiteral("the save of the results"));
        return rs.failed() ? Outcome::failure() : Outcome::no();
    }
    QString status = trimBlanks(textOf(rs.value(QStringLiteral("LAB_STATUS"))));
    setPriority(trimBlanks(textOf(rs.value(QStringLiteral("SAMPLE_PRIORITY")))));
    rs.close();
    if (status == u"PENDING")
        status = Done;
    if (StationType::ofName(station).doneOnSave(sv == u"0", ss == u"0"))
        status = Done;
    setStatus(status);

    takeReferenceCopies();
    m_edited = false;
    m_wasViewed = false;
    return Outcome::yes();
}

} // namespace sd
