/*
 * The state of one rack slot as the rack screen keeps it: where the slot lies, the sample in it
 * with its status, run, kit and priority, and flags for pictures and saving. Each field is a plain
 * value behind a getter and setter, except the test record, which the slot owns through a unique
 * pointer and lends out as a raw pointer.
 */
#pragma once

#include "records/TestRecord.h"

#include <QString>

#include <memory>

namespace sd {

// One slot of the rack on screen: the sample standing in it, the state of
// its test, and the test record holding the technician's results until
// they are saved. The slot owns its record.
class RackPositions
{
public:
    RackPositions() = default;
    // Copying is deleted because the slot owns its record; with copying declared deleted and no
    // move declared, a slot can be neither copied nor moved, so it must stay where it was made.
    RackPositions(const RackPositions &) = delete;
    RackPositions &operator=(const RackPositions &) = delete;

    QString TargetWeight() const { return m_targetWeight; }
    void setTargetWeight(const QString &value) { m_targetWeight = value; }
    bool isSaved() const { return m_isSaved; }
    void setisSaved(bool value) { m_isSaved = value; }
    QString Init_Status() const { return m_initStatus; }
    void setInit_Status(const QString &value) { m_initStatus = value; }
    bool doPicture() const { return m_doPicture; }
    void setdoPicture(bool value) { m_doPicture = value; }
    QString Component_Code() const { return m_componentCode; }
    void setComponent_Code(const QString &value) { m_componentCode = value; }
    QString Lab_Id() const { return m_labId; }
    void setLab_Id(const QString &value) { m_labId = value; }
    // The slot's test record, or nullptr when the station has none.
    TestRecord *Rec() const { return m_rec.get(); }
    // Takes over the new record and destroys the one held before, if any; passing nullptr leaves
    // the slot without a record.
    void setRec(std::unique_ptr<TestRecord> value) { m_rec = std::move(value); }
    QString Priority() const { return m_priority; }
    void setPriority(const QString &value) { m_priority = value; }
    QString Kit_Type() const { return m_kitType; }
    void setKit_Type(const QString &value) { m_kitType = value; }
    qint16 Run_no() const { return m_runNo; }
    void setRun_no(qint16 value) { m_runNo = value; }
    QString Status() const { return m_status; }
    void setStatus(const QString &value) { m_status = value; }
    QString Sample_Desc() const { return m_sampleDesc; }
    void setSample_Desc(const QString &value) { m_sampleDesc = value; }
    QString Sample_ID() const { return m_sampleId; }
    void setSample_ID(const QString &value) { m_sampleId = value; }
    bool Active() const { return m_active; }
    void setActive(bool value) { m_active = value; }
    QString Type_() const { return m_type; }
    void setType_(const QString &value) { m_type = value; }
    qint16 Column() const { return m_column; }
    void setColumn(qint16 value) { m_column = value; }
    qint16 Row() const { return m_row; }
    void setRow(qint16 value) { m_row = value; }
    qint16 Y() const { return m_y; }
    void setY(qint16 value) { m_y = value; }
    qint16 X() const { return m_x; }
    void setX(qint16 value) { m_x = value; }
    // The 0-based slot number on the rack.
    qint16 Pos() const { return m_pos; }
    void setPos(qint16 value) { m_pos = value; }

private:
    // Every number starts at 0 and every flag at false, so a default slot has position 0, run 0
    // and is neither active nor saved.
    qint16 m_pos = 0;
    qint16 m_x = 0;
    qint16 m_y = 0;
    qint16 m_row = 0;
    qint16 m_column = 0;
    QString m_type;
    bool m_active = false;
    QString m_sampleId;
    QString m_sampleDesc;
    QString m_status;
    qint16 m_runNo = 0;
    QString m_kitType;
    QString m_priority;
    // Sole owner of the slot's record; Rec() hands out a non-owning pointer to it.
    std::unique_ptr<TestRecord> m_rec;
    QString m_labId;
    QString m_componentCode;
    bool m_doPicture = false;
    QString m_initStatus;
    bool m_isSaved = false;
    QString m_targetWeight;
};

} // namespace sd
