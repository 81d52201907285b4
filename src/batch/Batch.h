#pragma once

#include "Samples.h"

#include "db/Outcome.h"
#include "db/RecordSet.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace sd {

class StationContext;

// An instrument batch and its entry in the lab's instrument batch log: a
// list of sample positions for one instrument and test group, saved in one
// call and closed with the name of its export file. Values that may be a
// number, a text or null are QVariants (null: invalid).
class Batch
{
public:
    explicit Batch(StationContext &station);

    // Set by Save_Batch: true when exactly one position has no sample id.
    // Nothing in the station reads it.
    bool is_RackFull() const { return m_isRackFull; }
    void setis_RackFull(bool value) { m_isRackFull = value; }
    QString Export_Dir() const { return m_exportDir; }
    void setExport_Dir(const QString &value) { m_exportDir = value; }
    QDateTime Date_Updated() const { return m_dateUpdated; }
    void setDate_Updated(const QDateTime &value) { m_dateUpdated = value; }
    QDateTime Date_Completed() const { return m_dateCompleted; }
    void setDate_Completed(const QDateTime &value) { m_dateCompleted = value; }
    QDateTime Date_Created() const { return m_dateCreated; }
    void setDate_Created(const QDateTime &value) { m_dateCreated = value; }
    qint16 Sample_Count() const { return m_sampleCount; }
    void setSample_Count(qint16 value) { m_sampleCount = value; }
    // The batch name as the save returned it (the property Batch; a member
    // function cannot carry its class's name).
    QString Batch_() const { return m_batch; }
    void setBatch(const QString &value) { m_batch = value; }
    QString Test_Group() const { return m_testGroup; }
    void setTest_Group(const QString &value) { m_testGroup = value; }
    QString Lab_Code() const { return m_labCode; }
    void setLab_Code(const QString &value) { m_labCode = value; }
    QString Instrument_Id() const { return m_instrumentId; }
    void setInstrument_Id(const QString &value) { m_instrumentId = value; }
    QVariant Batch_Id() const { return m_batchId; }
    void setBatch_Id(const QVariant &value) { m_batchId = value; }
    // The positions of the batch, in order.
    QList<Samples> &sample() { return m_samples; }
    const QList<Samples> &sample() const { return m_samples; }

    // The open batch log entries of a test group, unread.
    RecordSet get_active_batch(const QString &testGroup);
    // The closed batch log entries of a test group, the latest closed
    // first, unread.
    RecordSet get_closed_batches(const QString &testGroup);
    // The racks that can go on the instrument, unread.
    RecordSet Get_Available_Racks(const QString &instrumentId, const QString &testGroup);
    // The samples of a batch; refills `sample` from the rows without error
    // and hands the rows back from the first one.
    RecordSet Get_Batch_Samples(const QVariant &batchId, const QString &instrumentId, const QString &labCode,
                                const QString &testGroup);
    // Appends one position to `sample`. An unweighed sample carries no
    // employee.
    void Add_New_Batch_Sample(const QVariant &batchId, const QVariant &position, const QVariant &sampleId,
                              const QVariant &sampleType, const QVariant &weight, const QVariant &empNum);
    bool Del_Sample_Position(const QVariant &batchId, const QVariant &position);
    // Saves every position in one call (test groups "KF" and "TAN Auto"
    // only); on success (yes) Batch_Id and the batch name come back. Each
    // position keeps its number: a number between them that no position
    // holds is sent as an empty entry, which the log stores as a position
    // without sample id and type. A
    // position whose values hold a comma or an apostrophe refuses the save
    // with a message and nothing sent. A statement that fails is shown to
    // the technician and gives failed().
    Outcome Save_Batch(const QVariant &batchId, const QVariant &batchName, const QVariant &instrumentId,
                       const QString &testGroup);
    bool Set_Batch_Closed(const QVariant &batchId, const QVariant &fileName);

private:
    StationContext &m_station;
    bool m_isRackFull = false;
    QString m_exportDir;
    QDateTime m_dateUpdated;
    QDateTime m_dateCompleted;
    QDateTime m_dateCreated;
    qint16 m_sampleCount = 0;
    QString m_batch;
    QString m_testGroup;
    QString m_labCode;
    QString m_instrumentId;
    QVariant m_batchId;
    QList<Samples> m_samples;
};

} // namespace sd
