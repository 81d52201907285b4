#pragma once

#include "RackPositions.h"

#include "db/Outcome.h"
#include "db/RecordSet.h"
#include "records/RecordMaker.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace sd {

class StationContext;

// The sample rack the station works on: its identity, status and holder,
// and its slots. Loading fills at least 20 slots from the lab's rack
// database; the rack is taken for the station with "GET" and given back
// with "PUT"; the queue queries ask about the racks waiting for a test
// group. The rack at work (RackWork) holds the one instance, Current_Rack;
// the records its slots hold are made by the station's kind (records).
class Rack
{
public:
    static constexpr int SlotsPerRack = 20;

    explicit Rack(StationContext &station, RecordMaker records = {});
    Rack(const Rack &) = delete;
    Rack &operator=(const Rack &) = delete;

    QString Curr_Station() const { return m_currStation; }
    void setCurr_Station(const QString &value) { m_currStation = value; }
    // The employee number of the holder as the server gave it, or empty text.
    QVariant Curr_User() const { return m_currUser; }
    void setCurr_User(const QVariant &value) { m_currUser = value; }
    QString Rack_Status() const { return m_rackStatus; }
    void setRack_Status(const QString &value) { m_rackStatus = value; }
    QVariant Emp_Num() const { return m_empNum; }
    void setEmp_Num(const QVariant &value) { m_empNum = value; }
    QString Lab_Code() const { return m_labCode; }
    void setLab_Code(const QString &value) { m_labCode = value; }
    QDateTime Rack_Date() const { return m_rackDate; }
    void setRack_Date(const QDateTime &value) { m_rackDate = value; }
    QString Rack_Desc() const { return m_rackDesc; }
    void setRack_Desc(const QString &value) { m_rackDesc = value; }
    QString Rack_id() const { return m_rackId; }
    void setRack_id(const QString &value) { m_rackId = value; }

    // The slots, 1-based: Pos(k) is slot k - 1; nullptr outside 1..PosCount().
    RackPositions *Pos(int index) const;
    int PosCount() const { return int(m_pos.size()); }
    // Whether a slot of the rack holds the work order (its first eight
    // characters, as keyed or scanned).
    bool holdsWorkOrder(const QString &workOrder) const;

    // Asks the rack database to hand the rack to this station ("GET") or
    // takes it back ("PUT"); yes when the server accepted. The holder and
    // the server's message are left in Curr_User, Curr_Station and
    // Rack_Status. Any other action sends nothing and gives no. A statement
    // that fails leaves the rack as it was, is shown to the technician and
    // gives failed().
    Outcome Rack_Status_Update(const QString &sAction);
    // Gives back rack `rackId` held for employee `empNum` at `station`,
    // whichever rack is loaded now (one whose giving back failed before);
    // the loaded rack's values stay as they are. Yes when the server
    // accepted; a failed statement is shown and gives failed().
    Outcome Give_Back(const QString &rackId, qint32 empNum, const QString &station);
    // The rack log's latest accepted "GET" of rack `rackId`: it tells one
    // hold from a later one of the same employee at the same station type
    // on another bench, which the acquisition cannot. Empty when the log
    // cannot be read (a failure is not shown: the caller goes on).
    QString Last_Grant(const QString &rackId);
    // Always true; it asks no server.
    bool isRackLoggedOut(bool bForceLogout) const;
    // Empties Rack_id and Rack_Desc and releases the slots.
    void Initialize_pos();
    // Releases every slot with its test record.
    void Pos_Release();
    // The queue queries below show the technician a statement that failed;
    // the record set they return then reads as empty and is failed().

    // The priority codes present among the outstanding racks (column
    // PRIORITY), one per row.
    RecordSet Get_Rack_Priority(const QString &sLabCode, const QString &sTestGroup);
    // The outstanding racks of a test group, optionally of one priority
    // (column RACK_DESC).
    RecordSet Get_Samples(const QString &sTestGroup, const QString &sPriority);
    // The outstanding tests per test group.
    RecordSet Rack_Outstanding_Tests(bool isWeighed);
    // The description of the rack on which a lab number waits; Rack_Desc
    // when it is on none or the search failed.
    QString Sample_Found(const QVariant &Lab_Number, const QVariant &Test_Group);
    // Appends one slot, from the current row of rRS or empty (nullptr).
    void Rack_Set(const RecordSet *rRS, qint16 vPosition);
    // Replaces the slots, identity, status, holder and date by those of the
    // rack named sId: yes when the rack was found, no when it has no rows.
    // A statement that fails leaves 20 empty slots, is shown to the
    // technician and gives failed().
    Outcome Rack_Load(const QString &sId, const QString &sTestGroup);

    // Racks left whose giving back failed: still held for their
    // technician in the database until given back. Kept here, beyond the
    // rack screen's life, so a later log-in gives them back.
    struct HeldRack
    {
        QString rackId;
        qint32 empNum = -1;
        QString station;
    };
    QList<HeldRack> &notGivenBack() { return m_notGivenBack; }

    // The statements as sent; nullopt where nothing is sent.
    QString rackStatement(const QString &sId, const QString &sTestGroup) const;
    std::optional<QString> acquisitionStatement(const QString &sAction) const;
    static std::optional<QString> acquisitionStatement(const QString &sAction, const QString &rackId, qint32 empNum,
                                                       const QString &station);
    QString rackPriorityStatement(const QString &sLabCode, const QString &sTestGroup) const;
    QString samplesStatement(const QString &sTestGroup, const QString &sPriority) const;
    QString outstandingTestsStatement(bool isWeighed) const;
    QString sampleFoundStatement(const QVariant &Lab_Number, const QVariant &Test_Group) const;
    static std::optional<QString> lastGrantStatement(const QString &rackId);

private:
    // Shows a failed queue query; the record set is handed on as it is.
    RecordSet queueQuery(const QString &sql);

    struct SlotValues;
    static std::optional<SlotValues> readSlot(const RecordSet &row);
    void appendSlot(const SlotValues *row, qint16 vPosition);
    std::unique_ptr<TestRecord> newTestRecord() const;

    StationContext &m_station;
    RecordMaker m_records;
    std::vector<std::unique_ptr<RackPositions>> m_pos;
    QString m_rackId;
    QString m_rackDesc;
    QDateTime m_rackDate;
    QString m_labCode;
    QVariant m_empNum;
    QString m_rackStatus;
    QVariant m_currUser;
    QString m_currStation;
    QList<HeldRack> m_notGivenBack;
};

} // namespace sd
