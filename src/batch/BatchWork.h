#pragma once

#include "Batch.h"
#include "SequenceFile.h"

#include "db/Outcome.h"
#include "station/WorkJournal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace sd {

class StationContext;

// The batch a batch station builds: the open batch of its instrument and
// test group (or a new one), filled with samples of the racks that can go
// on the instrument, weighed, saved, and closed once its sequence file is
// in the instrument's folder. The batch screen shows it and calls it for
// every change.
class BatchWork
{
public:
    // The test groups a batch can be saved under, exactly as written.
    static bool isBatchTestGroup(const QString &testGroup);
    static QString testGroupNames();

    // A sample on the rack chosen: its work order and its test's status.
    struct RackSample
    {
        QString workOrder;
        QString status;
        bool open() const { return status == QLatin1String("READY"); }
    };

    enum class Added { Added, AlreadyIn, NotOpen };

    // The station's instrument, test group and export folder.
    explicit BatchWork(StationContext &station);

    // Reads the open batch of the instrument and test group with its
    // positions; none open: an empty new batch.
    void open();

    Batch &batch() { return m_batch; }
    // The positions, in position order.
    const QList<Samples> &positions() const { return m_batch.sample(); }
    // "KF01-0007", or empty for a batch not saved yet.
    QString name() const { return m_batch.Batch_(); }
    // Changes made since the batch was read or saved.
    bool isChanged() const { return m_changed; }
    // Positions holding a sample, and positions without one (a blank or a
    // standard); the position the next sample goes to.
    int samplesCount() const;
    int withoutSampleCount() const;
    int nextFreePosition() const;

    // The racks that can go on the instrument, by description; and the
    // samples of one of them, in rack order. A failed query has been shown
    // and reads as none.
    QStringList availableRacks();
    QList<RackSample> rackSamples(const QString &rackDesc);
    // The rack of the queue a work order waits on; empty when none.
    QString rackOfSample(const QString &workOrder);

    // The position of a work order in the batch (leading zeros aside), -1
    // when it is not in it.
    int indexOf(const QString &workOrder) const;
    // Puts a sample into the next free position; a sample already in the
    // batch, or whose test is not open, is not added.
    Added add(const RackSample &sample);
    // Keeps a weight (text as the weight panel holds it; empty clears it)
    // and the current employee with position `index`.
    void setWeight(int index, const QString &weight);
    // Removes position `index`; a position the database holds is deleted
    // there first. False when the database refused (its message shown).
    // The other positions keep their numbers: the vials stay where they
    // stand, and the number removed is a gap the next sample fills.
    bool remove(int index);
    // The numbers before the last position that no position holds.
    QList<int> gaps() const;
    // Numbers the positions 1, 2, 3, ... in their order, gaps closed up
    // (the technician moves the vials the same way).
    void closeUp();

    // A closed batch of the last ClosedBatchDays days that held a sample.
    static constexpr int ClosedBatchDays = 7;
    struct ClosedBatch
    {
        QString name;
        QDateTime closed;
    };
    std::optional<ClosedBatch> closedBatchOf(const QString &workOrder);
    // Saves the batch; yes: its positions are read back as stored.
    Outcome save();

    // Writes the sequence file into the export folder and only then closes
    // the batch with its name; saves first when there are changes.
    struct Exported
    {
        enum class Kind { Closed, NotSaved, NotWritten, NotClosed };
        Kind kind = Kind::NotSaved;
        sequencefile::Result file;
    };
    Exported exportAndClose();

    // The work journal's view of the batch: every position on screen (its
    // number, sample, type, weight and who weighed it) against the batch
    // as the log holds it (its name and stored positions). The entry is
    // named by the instrument; its employee is left to the caller.
    JournalSample journalEntry() const;
    // How many positions the entry changes against the batch it saw
    // stored: added, weighed or deleted.
    static int changedPositions(const JournalSample &entry);
    // Puts the entry's positions back as unsaved changes when the open
    // batch is still the one it saw stored (its name and positions as
    // saved); false (nothing changed) otherwise.
    bool restore(const JournalSample &entry);

private:
    void readPositions();
    // The samples of the test group's batches closed in the last days, by
    // work order without leading zeros.
    void readClosedBatches();

    StationContext &m_station;
    Batch m_batch;
    bool m_changed = false;
    QHash<QString, ClosedBatch> m_closed;
    bool m_closedRead = false;
    // What the journal keeps of the batch as the log holds it.
    QMap<QString, QString> storedSnapshot() const;

    // Positions as the database holds them, by number (what the journal
    // keeps of each).
    QMap<int, QString> m_stored;
};

} // namespace sd
