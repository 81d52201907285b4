#pragma once

#include "db/Outcome.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace sd {

// The test record that a rack slot holds in its Rec: a Screen, Weights or
// PrtCount, made by the station's kind when the rack is loaded
// (RecordMaker). The rack model sets the six shared properties right after
// creating the record; the rack screen and the work panels use the rating
// calls, which records without ratings answer with empty results.
class TestRecord
{
public:
    virtual ~TestRecord() = default;
    TestRecord(const TestRecord &) = delete;
    TestRecord &operator=(const TestRecord &) = delete;

    QString Lab_Id() const { return m_labId; }
    void setLab_Id(const QString &value) { m_labId = value; }
    QString Lab_Code() const { return m_labCode; }
    void setLab_Code(const QString &value) { m_labCode = value; }
    qint16 Run_no() const { return m_runNo; }
    void setRun_no(qint16 value) { m_runNo = value; }
    QString Priority() const { return m_priority; }
    void setPriority(const QString &value) { m_priority = value; }
    QString Status() const { return m_status; }
    void setStatus(const QString &value) { m_status = value; }
    bool isEmpty() const { return m_isEmpty; }
    void setisEmpty(bool value) { m_isEmpty = value; }

    // The scale text for a field key.
    virtual QString Rating_Strings(const QString &sType) const = 0;
    // A field's code as display text, or empty.
    virtual QString Get_Rating_String(const QString &sField) const = 0;
    // The index of a field's current code on its scale.
    virtual qint16 Field_Value_Get(const QString &sField) const = 0;
    // Stores the code at index iValue of the field's scale.
    virtual void Field_Value_Set(const QString &sField, qint16 iValue) = 0;

    // The rated sample's work as the panels see it. Records without
    // ratings have nothing to load, no statuses and no normal codes.
    // Whether a field's code is one of its scale's codes.
    virtual bool isOnScale(const QString &sField) const
    {
        Q_UNUSED(sField);
        return false;
    }
    // Whether the record holds changes not saved yet.
    virtual bool isChanged() const { return false; }
    // How many ratings differ from the saved ones.
    virtual int changedRatings() const { return 0; }
    // The technician changed a rating.
    virtual void setEdited(bool value) { Q_UNUSED(value); }
    // What the record holds now is what the station opened the sample with;
    // changes from here on are the technician's.
    virtual void markOpened() {}
    // Whether the technician changed anything since the sample was opened,
    // loaded or saved.
    virtual bool hasEdits() const { return isChanged(); }
    // Sets the category's ratings ("VISUAL", or the water pair) to their
    // normal codes, but for the fields named in `keep`.
    virtual void setNormal(const QString &category, const QStringList &keep = {})
    {
        Q_UNUSED(category);
        Q_UNUSED(keep);
    }
    // The category's fields rated with a code other than their normal one,
    // by key, and a field's normal code.
    virtual QStringList abnormalFields(const QString &category) const
    {
        Q_UNUSED(category);
        return {};
    }
    virtual QString normalCode(const QString &sField) const
    {
        Q_UNUSED(sField);
        return {};
    }
    // Whether every field of the category ("VISUAL", "SPAT") is rated.
    virtual bool isRated(const QString &category) const
    {
        Q_UNUSED(category);
        return false;
    }
    // The technician marked the category ("VISUAL", "SPAT") done or not by
    // its status icon: the mark is saved in place of what the ratings say.
    virtual void markCategory(const QString &category, bool done)
    {
        Q_UNUSED(category);
        Q_UNUSED(done);
    }
    // The stored results, loaded when the sample is first shown and after
    // each save; a load that failed keeps the record from being saved.
    virtual bool wasViewed() const { return true; }
    virtual void Get_Current_Results() {}
    virtual bool loadFailed() const { return false; }
    // The stored category statuses: 0 or more when complete, -1 when not.
    virtual qint16 status_Visual() const { return -1; }
    virtual qint16 status_Spat() const { return -1; }
    virtual qint16 status_Image() const { return -1; }
    virtual void setstatus_Image(qint16 value) { Q_UNUSED(value); }
    // The stored statuses (visual, spat, image) read afresh, the record
    // left as it is; nullopt when they could not be read (said) or the
    // record keeps none.
    using Statuses = std::array<qint16, 3>;
    virtual std::optional<Statuses> readStoredStatuses() const { return std::nullopt; }
    // Saves the record's changes for the employee at the station type:
    // yes when saved (the record then holds the sample's new status and
    // priority); failed() when the statement failed, which has been shown.
    virtual Outcome saveChanges(qint32 empNum, const QString &station)
    {
        Q_UNUSED(empNum);
        Q_UNUSED(station);
        return Outcome::no();
    }

    // What the station's work journal keeps of a sample: the values that
    // differ from the stored ones (key -> value), and every stored value
    // as last loaded or saved. Records without ratings keep nothing.
    using Values = QMap<QString, QString>;
    virtual Values unsavedChanges() const { return {}; }
    virtual Values storedValues() const { return {}; }
    // Loads the stored values afresh; when they are still `stored`, puts
    // `changes` back as unsaved changes and answers true. Otherwise (or
    // when they cannot be read) the record stays as stored: false.
    virtual bool restoreChanges(const Values &changes, const Values &stored)
    {
        Q_UNUSED(changes);
        Q_UNUSED(stored);
        return false;
    }

protected:
    TestRecord() = default;

private:
    QString m_labId;
    QString m_labCode;
    qint16 m_runNo = 0;
    QString m_priority;
    QString m_status;
    bool m_isEmpty = false;
};

} // namespace sd
