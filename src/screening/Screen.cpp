/*
 * Keeps one sample's screening results: a code for each rating field in m_values and three
 * statuses, beside the baselines they are compared with. m_stored and the status copies hold the
 * values as last loaded or saved, m_reference as at construction or the last save, and m_opened as
 * at the last opening. Get_Current_Results fills the stored and current values from the database.
 * The test screen reads and writes ratings as indexes on each field's tilde-separated scale.
 * Save_Screen sends the current values and, when the save answers with a row, makes them the new
 * baselines; unsavedChanges and restoreChanges carry edits across a reload.
 */
#include "Screen.h"

#include "db/Database.h"
#include "db/SqlText.h"
#include "rack/ColumnValues.h"
#include "station/StationType.h"

#include <algorithm>
#include <stdexcept>

namespace sd {

// Each scale lists its codes separated by tildes, index 0 being the normal one: on AmountScale,
// LTMOD is index 3 and HEAVY index 6.
const QString Screen::AmountScale = QStringLiteral("NONE~VLITE~LIGHT~LTMOD~MODER~MDHVY~HEAVY");
const QString Screen::AppearanceScale = QStringLiteral("NORML~LAYRD~MILKY~HAZY~GLYCL");
const QString Screen::OdorScale = QStringLiteral("NORML~AMMON~BURNT~FREON~SOLVT~OTHER");
const QString Screen::WaterScale = QStringLiteral("NEG~0.1%~0.5%~1.0%~2.0%~5.0%~>10%");

namespace {

const QString Tilde = QStringLiteral("~");
// Category keys. VISUAL selects the visual fields wherever a category is compared, while
// SetValues, abnormalFields and markCategory take any other key for the water fields.
const QString Visual = QStringLiteral("VISUAL");
const QString Spat = QStringLiteral("SPAT");
const QString Image = QStringLiteral("IMAGE");
const QString Done = QStringLiteral("DONE");

// The reference pictures of a deposit's amount: the normal bottle, then the
// deposit at each grade of the amount scale.
QStringList amountPictures(const QString &deposit)
{
    // The first name is the normal bottle for index 0. For deposit SILT, the grade MODER gives
    // BTM_SILT_MODER.jpg at index 4, matching MODER's place on AmountScale.
    QStringList names{QStringLiteral("BTM_NORMAL.jpg")};
    for (const char *grade : {"VLITE", "LIGHT", "LTMOD", "MODER", "MDHVY", "HEAVY"})
        names << QStringLiteral("BTM_%1_%2.jpg").arg(deposit, QLatin1String(grade));
    return names;
}

// The reference picture of each code of a field's scale, index 0 first,
// with the case of their extensions as the image folder names them.
const QStringList WhiteMetalPictures = amountPictures(QStringLiteral("WHITE_METAL"));
const QStringList BabbittPictures = amountPictures(QStringLiteral("BABBITT"));
const QStringList PrecipitatePictures = amountPictures(QStringLiteral("PRECIP"));
const QStringList SiltPictures = amountPictures(QStringLiteral("SILT"));
// Debris and dirt share one list, its index 0 being the picture of none.
const QStringList MaterialPictures = {
    QStringLiteral("none_0.jpg"), QStringLiteral("mat_1.jpg"), QStringLiteral("mat_2.jpg"), QStringLiteral("mat_3.jpg"),
    QStringLiteral("mat_4.jpg"),  QStringLiteral("mat_5.jpg"), QStringLiteral("mat_6.jpg")};
const QStringList AppearancePictures = {
    QStringLiteral("BTM_NORMAL.JPG"), QStringLiteral("BTM_APPEAR_LAYRD.JPG"), QStringLiteral("BTM_APPEAR_MILKY.JPG"),
    QStringLiteral("BTM_APPEAR_HAZY.JPG"), QStringLiteral("BTM_APPEAR_GLYCOL.JPG")};
const QStringList OdorPictures = {
    QStringLiteral("BTM_NORMAL.JPG"),     QStringLiteral("BTM_ODOR_AMMON.JPG"), QStringLiteral("BTM_ODOR_BURNT.JPG"),
    QStringLiteral("BTM_ODOR_FREON.JPG"), QStringLiteral("BTM_ODOR_SOLVT.JPG"), QStringLiteral("BTM_ODOR_OTHER.JPG")};
const QStringList WaterPictures = {
    QStringLiteral("BTM_NORMAL.JPG"), QStringLiteral("BTM_WATER_.1.JPG"), QStringLiteral("BTM_WATER_.5.JPG"),
    QStringLiteral("BTM_WATER_1.JPG"), QStringLiteral("BTM_WATER_2.JPG"), QStringLiteral("BTM_WATER_5.JPG"),
    QStringLiteral("BTM_WATER_10.JPG")};

// The rating fields, in Screen::Field order (the save statement's): the key
// the test screen names each by, the result column it is loaded from, the
// save procedure's parameter, the field's scale and its reference pictures.
struct FieldInfo
{
    const char16_t *key;
    const char16_t *column;
    const char16_t *parameter;
    // Points at one of the shared scale strings; SetValues tells the amount fields apart by
    // comparing this pointer with &AmountScale.
    const QString *scale;
    const QStringList *pictures;
};

// A field's position here is its index in m_values and in every copy, the order of the save
// procedure's parameters and, split at VisualFields, its category.
const FieldInfo FieldTable[Screen::FieldCount] = {
    {u"WHITE METAL", u"WHITE_METAL", u"@white_metal", &Screen::AmountScale, &WhiteMetalPictures},
    {u"BABBITT", u"BABBITT", u"@babbitt", &Screen::AmountScale, &BabbittPictures},
    {u"PRECIPITATE", u"PRECIPITATE", u"@precipitate", &Screen::AmountScale, &PrecipitatePictures},
    {u"SILT", u"SILT", u"@silt", &Screen::AmountScale, &SiltPictures},
    {u"DEBRIS", u"DEBRIS", u"@debris", &Screen::AmountScale, &MaterialPictures},
    {u"DIRT", u"DIRT", u"@dirt", &Screen::AmountScale, &MaterialPictures},
    {u"APPEARANCE", u"APPEARANCE", u"@appearance", &Screen::AppearanceScale, &AppearancePictures},
    {u"ODOR", u"ODOR", u"@odor", &Screen::OdorScale, &OdorPictures},
    {u"H2O EMUL", u"H2O_EMUL", u"@h2o_emul", &Screen::WaterScale, &WaterPictures},
    {u"H2O FREE", u"H2O_FREE", u"@h2o_free", &Screen::WaterScale, &WaterPictures},
};

struct KeyEntry
{
    const char16_t *key;
    Screen::Field field;
};

// The keys accepted after upper-casing besides the table's own: the
// spellings with underscores or without blanks, and the yellow-metal names
// of babbitt.
const KeyEntry KeyTable[] = {
    {u"WHITE_METAL", Screen::WhiteMetalField}, {u"WHITEMETAL", Screen::WhiteMetalField},
    {u"YELLOW_METAL", Screen::BabbittField},   {u"YELLOWMETAL", Screen::BabbittField},
    {u"H2O_FREE", Screen::H2oFreeField},       {u"H2OFREE", Screen::H2oFreeField},
    {u"H2O_EMUL", Screen::H2oEmulField},       {u"H2OEMUL", Screen::H2oEmulField},
};

// The field a key names, or -1.
int lookUp(const QString &sField)
{
    // Upper-cased first, so any case matches. The table's keys are tried before the aliases, e.g.
    // yellowmetal becomes YELLOWMETAL and finds BabbittField.
    const QString key = sField.toUpper();
    for (int i = 0; i < Screen::FieldCount; ++i) {
        if (key == QStringView(FieldTable[i].key))
            return i;
    }
    for (const KeyEntry &entry : KeyTable) {
        if (key == QStringView(entry.key))
            return entry.field;
    }
    return -1;
}

} // namespace
Screen::Screen(Database &db)
    : m_db(db)
{
    m_insertCode = QStringLiteral("Default test package");
    // Both categories are emptied with toNormal false, which also clears m_edited. The copies
    // taken next make a new record unchanged and without edits.
    SetValues(Visual, false);
    SetValues(QStringLiteral("WATER"), false);
    takeReferenceCopies();
}

QString *Screen::fieldOf(const QString &sField, QString *scale)
{
    const int field = lookUp(sField);
    // An unknown key still reports AmountScale, so a caller reading the scale gets a usable one;
    // the null return is what marks the key as unknown.
    if (scale)
        *scale = field < 0 ? AmountScale : *FieldTable[field].scale;
    return field < 0 ? nullptr : &m_values[size_t(field)];
}

const QString *Screen::fieldOf(const QString &sField, QString *scale) const
{
    // Shares the non-const lookup; the pointer is handed out only as const.
    return const_cast<Screen *>(this)->fieldOf(sField, scale);
}

void Screen::takeReferenceCopies()
{
    // Every baseline takes the current values, so afterwards isChanged, hasEdits and
    // unsavedChanges all report nothing.
    m_reference = m_values;
    m_stored = m_values;
    takeStatusCopies();
    markOpened();
}

void Screen::markOpened()
{
    m_opened = m_values;
    m_openedStatusImage = m_statusImage;
    m_openedStatusVisual = m_statusVisual;
    m_openedStatusSpat = m_statusSpat;
}

bool Screen::hasEdits() const
{
    // Compared with the values at the last opening, unlike isChanged, which compares with the
    // construction or the last save.
    return m_values != m_opened || m_statusImage != m_openedStatusImage || m_statusVisual != m_openedStatusVisual
           || m_statusSpat != m_openedStatusSpat;
}

void Screen::takeStatusCopies()
{
    m_dfltStatusImage = m_statusImage;
    m_dfltStatusSpat = m_statusSpat;
    m_dfltStatusVisual = m_statusVisual;
}

QStringList Screen::referencePictures(const QString &sField)
{
    // Only the table's own keys: the other spellings name no picture list.
    const QString key = sField.toUpper();
    for (const FieldInfo &field : FieldTable) {
        if (key == QStringView(field.key))
            return *field.pictures;
    }
    return {};
}

QString Screen::Rating_Strings(const QString &sType) const
{
    // Chosen by exact, case-sensitive key. WATER also gives the water scale, and every other key,
    // including an alias such as H2O_FREE, gives AmountScale.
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
    // 0 is returned alike for an unknown key, an empty code and a code off the scale, the same as
    // for the normal code, so only isOnScale tells them apart.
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
    // An unknown key is ignored, but an index off the scale throws: APPEARANCE has five codes, so
    // 5 throws std::out_of_range.
    if (iValue < 0 || iValue >= codes.size())
        throw std::out_of_range("rating index outside the field's scale");
    *field = codes.at(iValue);
}

QString Screen::Get_Rating_String(const QString &sField) const
{
    const QStringList codes = Rating_Strings(sField).split(Tilde);
    const QString *field = fieldOf(sField);
    // An unknown key or an unrated field shows as an empty string.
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
    // No scale has an empty code, so an unrated field is never on it.
    return field && scale.split(Tilde).contains(*field);
}

bool Screen::isChanged() const
{
    return m_values != m_reference || m_statusImage != m_dfltStatusImage || m_statusVisual != m_dfltStatusVisual
           || m_statusSpat != m_dfltStatusSpat;
}

int Screen::changedRatings() const
{
    // Counts only the fields that differ from the last save, never the statuses.
    int changed = 0;
    for (size_t i = 0; i < m_values.size(); ++i)
        changed += m_values[i] != m_reference[i];
    return changed;
}

// The picture status and the category statuses marked by hand, kept beside
// the ratings.
const QString ImageStatusKey = QStringLiteral("IMAGE STATUS");
const QString VisualStatusKey = QStringLiteral("VISUAL STATUS");
const QString SpatStatusKey = QStringLiteral("SPAT STATUS");

Screen::Values Screen::unsavedChanges() const
{
    // Compared with the values as last loaded or saved, and keyed by the table's keys. Each status
    // goes in only where it differs from its loaded copy, written as a decimal number.
    Values changes;
    for (int i = 0; i < FieldCount; ++i) {
        if (m_values[size_t(i)] != m_stored[size_t(i)])
            changes.insert(QString::fromUtf16(FieldTable[i].key), m_values[size_t(i)]);
    }
    if (m_statusImage != m_dfltStatusImage)
        changes.insert(ImageStatusKey, QString::number(m_statusImage));
    if (m_statusVisual != m_dfltStatusVisual)
        changes.insert(VisualStatusKey, QString::number(m_statusVisual));
    if (m_statusSpat != m_dfltStatusSpat)
        changes.insert(SpatStatusKey, QString::number(m_statusSpat));
    return changes;
}

Screen::Values Screen::storedValues() const
{
    // The baseline restoreChanges checks: every field as stored, with the image status but not the
    // visual or spat one.
    Values stored;
    for (int i = 0; i < FieldCount; ++i)
        stored.insert(QString::fromUtf16(FieldTable[i].key), m_stored[size_t(i)]);
    stored.insert(ImageStatusKey, QString::number(m_dfltStatusImage));
    return stored;
}

bool Screen::restoreChanges(const Values &changes, const Values &stored)
{
    // The reload must come first because it refreshes m_stored. If the stored results now differ
    // from those the changes were made against, nothing is restored and false is returned.
    Get_Current_Results();
    if (m_loadFailed || storedValues() != stored)
        return false;
    // The edits are laid over the stored values, so a field absent from changes takes its stored
    // code, and a status absent from changes keeps what the reload read.
    m_values = m_stored;
    for (int i = 0; i < FieldCount; ++i) {
        const auto change = changes.constFind(QString::fromUtf16(FieldTable[i].key));
        if (change != changes.constEnd())
            m_values[size_t(i)] = *change;
    }
    if (changes.contains(ImageStatusKey))
        m_statusImage = qint16(changes.value(ImageStatusKey).toInt());
    if (changes.contains(VisualStatusKey))
        m_statusVisual = qint16(changes.value(VisualStatusKey).toInt());
    if (changes.contains(SpatStatusKey))
        m_statusSpat = qint16(changes.value(SpatStatusKey).toInt());
    m_edited = true;
    return true;
}

void Screen::SetValues(const QString &sType, bool toNormal)
{
    if (sType == Visual) {
        // The amounts are normal at NONE, appearance and odour at NORML.
        for (int i = 0; i < VisualFields; ++i)
            m_values[size_t(i)] = !toNormal ? QString()
                                  : FieldTable[i].scale == &AmountScale ? QStringLiteral("NONE")
                                                                         : QStringLiteral("NORML");
    } else {
        // Any key other than VISUAL sets the water fields; their normal code NEG is index 0 of
        // WaterScale.
        for (int i = VisualFields; i < FieldCount; ++i)
            m_values[size_t(i)] = toNormal ? QStringLiteral("NEG") : QString();
    }
    // Setting normal values counts as an edit; emptying clears the flag.
    m_edited = toNormal;
}

QString Screen::normalCode(const QString &sField) const
{
    QString scale;
    // The first code of the field's scale, e.g. NONE for SILT and NEG for H2O FREE, or empty for
    // an unknown key.
    return fieldOf(sField, &scale) ? scale.section(Tilde, 0, 0) : QString();
}

QStringList Screen::abnormalFields(const QString &category) const
{
    const bool visual = category == Visual;
    QStringList keys;
    // VISUAL walks the visual fields and any other key the water ones; unrated fields are not
    // listed as abnormal.
    for (int i = visual ? 0 : VisualFields; i < (visual ? VisualFields : FieldCount); ++i) {
        const QString key = QString::fromUtf16(FieldTable[i].key);
        if (!m_values[size_t(i)].isEmpty() && m_values[size_t(i)] != normalCode(key))
            keys << key;
    }
    return keys;
}

void Screen::setNormal(const QString &category, const QStringList &keep)
{
    // The snapshot lets the kept fields, named by the table's own keys, return to their codes
    // after the whole category is set normal.
    const std::array<QString, FieldCount> before = m_values;
    SetValues(category, true);
    for (int i = 0; i < FieldCount; ++i) {
        if (keep.contains(QString::fromUtf16(FieldTable[i].key)))
            m_values[size_t(i)] = before[size_t(i)];
    }
}

void Screen::markCategory(const QString &category, bool done)
{
    qint16 &status = category == Visual ? m_statusVisual : m_statusSpat;
    // 0 marks done and -1 not done; any key but VISUAL marks the spat status.
    status = done ? 0 : -1;
}

QString Screen::Get_Field_Status(const QString &sType) const
{
    bool complete = false;
    // A category is complete only when each of its fields has a code, normal or not.
    const auto rated = [this](int from, int to) {
        return std::all_of(m_values.begin() + from, m_values.begin() + to,
                           [](const QString &value) { return !value.isEmpty(); });
    };
    if (sType == Visual) {
        complete = rated(0, VisualFields);
    } else if (sType == Spat) {
        complete = rated(VisualFields, FieldCount);
    } else if (sType == Image) {
        complete = m_statusImage == 0;
    } else {
        // Only VISUAL, SPAT and IMAGE are known; WATER, which SetValues accepts, throws
        // std::invalid_argument here.
        throw std::invalid_argument("unknown category key");
    }
    return complete ? QStringLiteral("0") : QStringLiteral("-1");
}

QString Screen::sentStatus(const QString &category) const
{
    // A status the technician marked by hand differs from the stored one:
    // it is sent as marked.
    const qint16 status = category == Visual ? m_statusVisual : m_statusSpat;
    const qint16 stored = category == Visual ? m_dfltStatusVisual : m_dfltStatusSpat;
    // E.g. a visual status marked done by hand, 0 against a loaded -1, is sent as 0 even with
    // empty fields; otherwise the ratings decide.
    if (status != stored)
        return status >= 0 ? QStringLiteral("0") : QStringLiteral("-1");
    return Get_Field_Status(category);
}

std::optional<TestRecord::Statuses> Screen::readStoredStatuses() const
{
    // The lab id goes unquoted into the statement, so a non-integer one reads nothing.
    if (!isPlainInteger(trimBlanks(Lab_Id())))
        return std::nullopt;
    // Read by a record of its own: this one stays unread until opened.
    Screen stored(m_db);
    stored.setLab_Id(Lab_Id());
    stored.setLab_Code(Lab_Code());
    stored.Get_Current_Results();
    if (stored.loadFailed())
        return std::nullopt;
    return Statuses{stored.status_Visual(), stored.status_Spat(), stored.status_Image()};
}

QString Screen::currentResultsStatement() const
{
    // The lab id is inserted as it stands, which is why each caller shown first checks that it is
    // a plain integer; the lab code is quoted by sqlTextLiteral.
    return QStringLiteral("exec lab.dbo.tgrp_query @testgroup = 'SCREEN', ") + QStringLiteral("@labid = ")
           + trimBlanks(Lab_Id()) + QStringLiteral(", ") + QStringLiteral("@labcode = ")
           + sqlTextLiteral(trimBlanks(Lab_Code())) + QStringLiteral(", ") + QStringLiteral("@status = 'READY', ")
           + QStringLiteral("@histories = 'N'");
}

void Screen::Get_Current_Results()
{
    // Marked viewed before anything else. A non-integer lab id returns with nothing read, and the
    // load is not counted as failed.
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
    // The stored values are emptied even when no row comes back, while m_values keep their codes.
    m_stored.fill(QString());
    if (!rs.eof()) {
        // Codes are stored padded to their column's width.
        const auto readText = [&rs](const char16_t *column, QString &property) {
            const QVariant value = rs.value(QString::fromUtf16(column));
            if (value.isValid())
                property = trimBlanks(value.toString());
        };
        // A column with no valid value leaves the stored value empty and the current value as it
        // was.
        for (int i = 0; i < FieldCount; ++i)
            readText(FieldTable[i].column, m_stored[size_t(i)]);
        // A status the 16-bit field cannot hold is left as it was, like a
        // null one.
        const auto readStatus = [&rs](const char16_t *column, qint16 &property) {
            if (const auto value = columnInt16(rs.value(QString::fromUtf16(column))))
                property = *value;
        };
        for (int i = 0; i < FieldCount; ++i)
            readText(FieldTable[i].column, m_values[size_t(i)]);
        readStatus(u"STATUS_IMAGE", m_statusImage);
        readStatus(u"STATUS_VISUAL", m_statusVisual);
        readStatus(u"STATUS_SPAT", m_statusSpat);
        // The status copies follow the loaded statuses only when a row came back.
        takeStatusCopies();
    }
    rs.close();
    // Every successful reading, with or without a row, becomes the opened state that hasEdits
    // compares with.
    markOpened();
}

QString Screen::saveStatement(qint32 vEmpNum) const
{
    const QString labId = trimBlanks(Lab_Id());
    // A pending test action replaces the ratings save entirely: only the action is sent.
    if (!m_testAction.isEmpty()) {
        return QStringLiteral("exec lab.dbo.labtrack_testaction ") + QStringLiteral("@empnum = ")
               + QString::number(vEmpNum) + QStringLiteral(", ") + QStringLiteral("@labId = ")
               + sqlTextLiteral(labId) + QStringLiteral(", ") + QStringLiteral("@testgrp = 'SCREEN', ")
               + QStringLiteral("@testAction = ") + sqlTextLiteral(trimBlanks(m_testAction));
    }

    const QString sv = sentStatus(Visual);
    const QString ss = sentStatus(Spat);
    const QString si = Get_Field_Status(Image);
    // Completed is 'Y' only when none of the three statuses is -1, so visual 0, spat 0 and image
    // -1 give 'N'.
    const QString completed = (sv != u"-1" && ss != u"-1" && si != u"-1") ? QStringLiteral("'Y'")
                                                                           : QStringLiteral("'N'");
    // Each rating is trimmed, quoted by Quote_SQL_Value with null as its fallback, and sent in
    // table order as its field's parameter.
    const auto r = [](const QString &rating) { return Quote_SQL_Value(trimBlanks(rating), QStringLiteral("null")); };
    QString ratings;
    for (int i = 0; i < FieldCount; ++i)
        ratings += QString::fromUtf16(FieldTable[i].parameter) + QStringLiteral(" = ") + r(m_values[size_t(i)])
                   + QStringLiteral(", ");
    return QStringLiteral("exec lab.dbo.tgrp_Screen_upd ") + QStringLiteral("@labid = ") + labId
           + QStringLiteral(", ") + QStringLiteral("@saveaction = 'UPDATE', ")
           + QStringLiteral("@testgroup = 'SCREEN', ") + ratings + QStringLiteral("@completed = ") + completed
           + QStringLiteral(", ")
           + QStringLiteral("@runno = ") + QString::number(Run_no()) + QStringLiteral(", ")
           + QStringLiteral("@status_visual = ") + sv + QStringLiteral(", ") + QStringLiteral("@status_spat = ")
           + ss + QStringLiteral(", ") + QStringLiteral("@status_image = ") + si;
}

Outcome Screen::Save_Screen(qint32 vEmpNum, const QString &Station)
{
    // An empty or numeric station name is taken as SCREENING.
    const QString station = (Station.isEmpty() || isNumericText(Station)) ? QStringLiteral("SCREENING") : Station;
    // Nothing is sent after a failed load or when nothing differs from the last save.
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
    // Taken before the save because takeReferenceCopies afterwards makes the loaded copies equal
    // the current statuses, which would change what sentStatus reports. With a test action both
    // stay empty and count as not done.
    const QString sv = testAction ? QString() : sentStatus(Visual);
    const QString ss = testAction ? QString() : sentStatus(Spat);

    RecordSet rs = m_db.Get_Recordset(saveStatement(vEmpNum), true);
    if (rs.eof()) {
        // A failed save or an answer without a row keeps the record as it
        // was, still changed, so the next save of the rack sends it again.
        rs.close();
        m_db.reportFailure(rs.failure(), QStringLiteral("the save of the results"));
        // Only a failed query counts as a failure; an answer without a row is simply not saved.
        return rs.failed() ? Outcome::failure() : Outcome::no();
    }
    QString status = trimBlanks(textOf(rs.value(QStringLiteral("LAB_STATUS"))));
    setPriority(trimBlanks(textOf(rs.value(QStringLiteral("SAMPLE_PRIORITY")))));
    rs.close();
    // PENDING becomes DONE, as does any status when the station type's doneOnSave agrees for the
    // visual and spat statuses sent as done.
    if (status == u"PENDING")
        status = Done;
    if (StationType::ofName(station).doneOnSave(sv == u"0", ss == u"0"))
        status = Done;
    setStatus(status);

    // From here the record reports no change and no edit until it is edited again.
    takeReferenceCopies();
    m_edited = false;
    m_wasViewed = false;
    return Outcome::yes();
}

} // namespace sd
