#pragma once

#include "CountEntry.h"

#include "records/TestRecord.h"

#include <QString>
#include <QVariant>

namespace sd {

class StationContext;

// The particle-count test of the sample on one rack slot: hands a manual
// count to the lab's instrument import, adds a redo test, applies a test
// action. The sample is named by the lab number the caller passes. It has
// no ratings: the rating calls answer with empty results.
class PrtCount : public TestRecord
{
public:
    explicit PrtCount(StationContext &station);

    // What the technician typed for the sample, not taken by the database
    // yet.
    CountEntry &typed() { return m_typed; }
    const CountEntry &typed() const { return m_typed; }

    // The work journal's view: every typed field (the volume, then each
    // channel by its size in um); what the rack said of the sample's test
    // when it was loaded (its status and run), which a count saved
    // elsewhere changes. A restore types the fields again, key by key.
    Values unsavedChanges() const override;
    Values storedValues() const override;
    bool restoreChanges(const Values &changes, const Values &stored) override;

    // The result of the last Save_Results.
    bool saveOk() const { return m_saveOk; }
    void setsaveOk(bool value) { m_saveOk = value; }

    // Sends the seven channel counts (2, 5, 15, 25, 50, 100 and 200 um) as
    // if they came from the particle counter PC002; saveOk tells whether
    // the import answered DONE. Counts and volume may be numbers or texts.
    void Save_Results(const QString &Lab_Number, qint32 Emp_Num, const QVariant &sample_Volume, const QVariant &PC2,
                      const QVariant &PC5, const QVariant &PC15, const QVariant &PC25, const QVariant &PC50,
                      const QVariant &PC100, const QVariant &PC200);
    // Adds a particle-count test of class REDO; true when it is READY.
    bool Redo_Sample(const QString &Lab_Number, const QString &employee_name);
    // Applies a test action to the particle-count test; true when DONE. An
    // employee number that is no plain integer sends nothing.
    bool Remove_Sample(const QString &Lab_Number, const QString &Action, const QVariant &Emp_Num);

    QString Rating_Strings(const QString &sType) const override;
    QString Get_Rating_String(const QString &sField) const override;
    qint16 Field_Value_Get(const QString &sField) const override;
    void Field_Value_Set(const QString &sField, qint16 iValue) override;

private:
    // Runs the statement and tells whether the first row's column, blanks
    // removed, is exactly `expected`. A statement that fails is reported to
    // the technician as the failure of `what`, once.
    bool answers(const QString &sql, const QString &column, const QString &expected, const QString &what);

    StationContext &m_station;
    bool m_saveOk = false;
    CountEntry m_typed;
};

} // namespace sd
