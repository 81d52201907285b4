/*
 * Builds the stored-procedure calls for a sample's particle-count test: importing a manual count
 * as if it came from instrument PC002, inserting a redo test and applying a test action. Each call
 * goes through answers, which runs the statement and checks one status column of the first row
 * returned. For the work journal, the record also gives the typed fields by key and the status and
 * run that were loaded. A restore retypes each saved field key by key through CountEntry, so a
 * restored entry passes the same checks as typing.
 */
#include "PrtCount.h"

#include "RecordSql.h"

#include "station/StationContext.h"

namespace sd {

using namespace records;

namespace {

// A value of any kind as a quoted text: its plain form, apostrophes doubled.
QString quoted(const QVariant &value)
{
    // Numbers come out in the station's regional form without group separators, and null as empty
    // text, which is then quoted like any other text.
    return sqlTextLiteral(plainText(value));
}

} // namespace

PrtCount::PrtCount(StationContext &station)
    : m_station(station)
{
}

bool PrtCount::answers(const QString &sql, const QString &column, const QString &expected, const QString &what)
{
    // The record set is closed whether or not the row matched; with no row at all the answer is
    // false.
    RecordSet rs = m_station.db.Get_Recordset(sql, true);
    m_station.db.reportFailure(rs.failure(), what);
    // The column is stripped of blanks, so a padded "DONE  " matches; the comparison is otherwise
    // exact and case-sensitive.
    const bool ok = !rs.eof() && trimBlanks(plainText(rs.value(column))) == expected;
    rs.close();
    return ok;
}

void PrtCount::Save_Results(const QString &Lab_Number, qint32 Emp_Num, const QVariant &sample_Volume,
                            const QVariant &PC2, const QVariant &PC5, const QVariant &PC15, const QVariant &PC25,
                            const QVariant &PC50, const QVariant &PC100, const QVariant &PC200)
{
    // Every text value passes through sqlTextLiteral; Emp_Num is a qint32, so its number goes in
    // unquoted. The instrument, file name, method, factor volume and test flag are fixed for every
    // call.
    const QString sql = QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = ") + sqlTextLiteral(Lab_Number)
                        + QStringLiteral(", ") + QStringLiteral("@instrumentid = 'PC002', ")
                        + QStringLiteral("@filename = 'USER_INTERFACE', ") + QStringLiteral("@labcode = ")
                        + sqlTextLiteral(Lab_Code()) + QStringLiteral(", ") + QStringLiteral("@method = 'ISO4406', ")
                        + QStringLiteral("@sampleVolume = ") + quoted(sample_Volume) + QStringLiteral(", ")
                        + QStringLiteral("@factorVolume = 1, ")
                        + QStringLiteral("@pc2m = ") + quoted(PC2) + QStringLiteral(", ")
                        + QStringLiteral("@pc5m = ") + quoted(PC5) + QStringLiteral(", ")
                        + QStringLiteral("@pc15m = ") + quoted(PC15) + QStringLiteral(", ")
                        + QStringLiteral("@pc25m = ") + quoted(PC25) + QStringLiteral(", ")
                        + QStringLiteral("@pc50m = ") + quoted(PC50) + QStringLiteral(", ")
                        + QStringLiteral("@pc100m = ") + quoted(PC100) + QStringLiteral(", ")
                        + QStringLiteral("@pc200m = ") + quoted(PC200) + QStringLiteral(", ")
                        + QStringLiteral("@empnum = ") + QString::number(Emp_Num) + QStringLiteral(", ")
                        + QStringLiteral("@test = 'N' ");
    // Overwritten on each call: it is false when the import returned no row or a status other than
    // DONE.
    m_saveOk = answers(sql, QStringLiteral("STATUS"), QStringLiteral("DONE"), QStringLiteral("the import of the count"));
}

bool PrtCount::Redo_Sample(const QString &Lab_Number, const QString &employee_name)
{
    // The inserted test carries the technician's trimmed name in its comment.
    const QString comment = QStringLiteral("Test inserted by technician (") + trimBlanks(employee_name)
                            + QStringLiteral(")");
    const QString sql = QStringLiteral("exec Lab.dbo.labtrack_inserttest  @labnumber = ") + sqlTextLiteral(Lab_Number)
                        + QStringLiteral(", ") + QStringLiteral("@labcode = ") + sqlTextLiteral(Lab_Code())
                        + QStringLiteral(", ") + QStringLiteral("@testgrp = 'PrtCount', ")
                        + QStringLiteral("@class = 'REDO', ") + QStringLiteral("@comments = ")
                        + sqlTextLiteral(comment) + QStringLiteral(",") + QStringLiteral("@return_status = 'Y'");
    // This procedure signals success with READY, not DONE like the other two calls.
    return answers(sql, QStringLiteral("STATUS"), QStringLiteral("READY"), QStringLiteral("the adding of the test"));
}

bool PrtCount::Remove_Sample(const QString &Lab_Number, const QString &Action, const QVariant &Emp_Num)
{
    // The employee number goes into the statement unquoted, so anything that is not a plain
    // integer stops the call before any SQL is built.
    const std::optional<QString> empNum = bareInteger(Emp_Num);
    if (!empNum)
        return false;
    const QString sql = QStringLiteral("exec lab.dbo.labtrack_testaction @labnumber = ") + sqlTextLiteral(Lab_Number)
                        + QStringLiteral(", ") + QStringLiteral("@empnum = ") + *empNum
                        + QStringLiteral(", ") + QStringLiteral("@labcode = ") + sqlTextLiteral(Lab_Code())
                        + QStringLiteral(", ") + QStringLiteral("@testgrp = 'PrtCount', ")
                        + QStringLiteral("@testaction = ") + sqlTextLiteral(Action) + QStringLiteral(" ");
    return answers(sql, QStringLiteral("LAB_STATUS"), QStringLiteral("DONE"), QStringLiteral("the test action"));
}

namespace {

// A typed field's key: "volume", or a channel's size ("2um" ... "200um").
QString fieldKey(int field)
{
    // Any field other than VolumeField, say f, maps to channel f - 1: field 1 gives "2um" and
    // field 7 gives "200um".
    return field == CountEntry::VolumeField
               ? QStringLiteral("volume")
               : QStringLiteral("%1um").arg(iso4406::ChannelMicrometres[size_t(field - 1)]);
}

} // namespace

TestRecord::Values PrtCount::unsavedChanges() const
{
    Values typed;
    // Empty fields are left out; on restore a missing key yields empty text, so that field stays
    // empty.
    for (int field = 0; field < CountEntry::Fields; ++field) {
        if (!m_typed.text(field).isEmpty())
            typed.insert(fieldKey(field), m_typed.text(field));
    }
    return typed;
}

TestRecord::Values PrtCount::storedValues() const
{
    return {{QStringLiteral("status"), Status()}, {QStringLiteral("run"), QString::number(Run_no())}};
}

bool PrtCount::restoreChanges(const Values &changes, const Values &stored)
{
    // If another station has saved a count since the journal was written, the status or run
    // differs and nothing is restored.
    if (storedValues() != stored)
        return false;
    // Retypes into a fresh entry, so a key CountEntry refuses aborts the whole restore and leaves
    // m_typed as it was.
    CountEntry typed;
    for (int field = 0; field < CountEntry::Fields; ++field) {
        for (const QChar key : changes.value(fieldKey(field))) {
            if (!typed.type(field, key))
                return false;
        }
    }
    m_typed = typed;
    return true;
}

QString PrtCount::Rating_Strings(const QString &) const
{
    return {};
}

QString PrtCount::Get_Rating_String(const QString &) const
{
    return {};
}

qint16 PrtCount::Field_Value_Get(const QString &) const
{
    return 0;
}

void PrtCount::Field_Value_Set(const QString &, qint16)
{
}

} // namespace sd
