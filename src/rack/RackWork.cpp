/*
 * Keeps the working state of the rack on screen beside Current_Rack: a progress entry for each
 * slot that the screens draw from, the last edit by hand, and, when a journal is set, a copy of
 * the rack hold and of each sample's unsaved changes in the work journal. Ratings and marks reach
 * progress through setDone, which also journals the slot, so progress and changes are kept
 * together; journalSample always emits unsavedChanged. Current_Rack.Pos counts slots from 1 while
 * every Index here counts from 0, hence the Index + 1 and i - 1 conversions. giveBackJournalHold
 * returns a rack left held by a stopped station, and restoreSamples puts journalled changes back.
 */
#include "RackWork.h"

#include "db/Database.h"
#include "db/SqlText.h"
#include "db/StationLog.h"
#include "records/RecordMaker.h"
#include "station/StationContext.h"
#include "station/WorkJournal.h"

namespace sd {

namespace {

// The slot's progress, kept beside its record's changes.
const QString ProgressKey = QStringLiteral("#done");

// One character per category in Visual, Water, Pictures order: {true, false, true} gives "101",
// which restoreSamples reads back.
QString progressText(const RackWork::SlotProgress &progress)
{
    QString text;
    for (const bool done : progress.done)
        text += done ? u'1' : u'0';
    return text;
}

} // namespace

// queue is set up in its declaration from Current_Rack; it is declared after Current_Rack, so the
// rack is built first.
RackWork::RackWork(StationContext &station, RecordMaker records)
    : Current_Rack(station, std::move(records))
    , m_station(station)
{
}

void RackWork::failedToKeep() const
{
    // The station goes on: the work is on the screen, only the safety net
    // is gone.
    qCWarning(lcStation, "work journal: %s", qUtf8Printable(m_journal->errorString()));
}

void RackWork::journalHold(const QString &mark)
{
    // Mark and rack id are kept even without a journal, so holdMark() and heldRackId() answer
    // either way.
    m_holdMark = mark;
    m_heldRackId = Current_Rack.Rack_id();
    if (!m_journal)
        return;
    JournalHold hold;
    hold.rackId = Current_Rack.Rack_id();
    hold.rackName = trimBlanks(Current_Rack.Rack_Desc());
    hold.empNum = m_station.employee.Emp_Num();
    hold.empName = m_station.employee.Full_name();
    hold.stationType = trimBlanks(m_station.employee.Station());
    hold.mark = mark;
    if (!m_journal->setHold(hold))
        failedToKeep();
}

void RackWork::journalRelease()
{
    m_holdMark.clear();
    m_heldRackId.clear();
    if (m_journal && !m_journal->clearHold())
        failedToKeep();
}

void RackWork::journalSample(int Index)
{
    // Emitted before any check, so the save icon is read again even for slots that are never
    // journalled.
    emit unsavedChanged();
    const RackPositions *slot = Current_Rack.Pos(Index + 1);
    // Slots without a record or with an empty or "0" lab id are not journalled.
    if (!m_journal || !slot || !slot->Rec() || slot->Lab_Id().isEmpty() || slot->Lab_Id() == u"0")
        return;
    const qint32 empNum = m_station.employee.Emp_Num();
    JournalSample sample;
    sample.sampleId = slot->Lab_Id();
    sample.rackId = Current_Rack.Rack_id();
    sample.rackName = trimBlanks(Current_Rack.Rack_Desc());
    sample.empNum = empNum;
    sample.empName = m_station.employee.Full_name();
    sample.work = journalWork();
    sample.workOrder = trimBlanks(slot->Sample_Desc());
    sample.changes = slot->Rec()->unsavedChanges();
    // Progress and stored values go only with real changes; a slot without changes sends an empty
    // change set.
    if (!sample.changes.isEmpty()) {
        sample.changes.insert(ProgressKey, progressText(progress(Index)));
        sample.stored = slot->Rec()->storedValues();
    }
    // Written only when it differs from what the journal holds (or could
    // not write: then it is tried again).
    for (const JournalSample &kept : m_journal->samplesOf(empNum)) {
        if (kept.sampleId == sample.sampleId && kept.changes == sample.changes && kept.stored == sample.stored
            && m_journal->trouble().isEmpty())
            return;
    }
    if (!m_journal->keepChanges(sample))
        failedToKeep();
}

void RackWork::journalSamples()
{
    for (int k = 0; k < Current_Rack.PosCount(); ++k)
        journalSample(k);
}

void RackWork::discardJournalSamples()
{
    if (!m_journal)
        return;
    for (int i = 1; i <= Current_Rack.PosCount(); ++i) {
        // Every slot is cleared by employee and lab id, including slots whose lab id is empty or
        // "0".
        if (!m_journal->clearSample(m_station.employee.Emp_Num(), Current_Rack.Pos(i)->Lab_Id()))
            failedToKeep();
    }
}

void RackWork::giveBackJournalHold()
{
    if (!m_journal || !m_journal->hold())
        return;
    // Copied before the rack is given back, so the values used below do not depend on the journal
    // changing.
    const JournalHold hold = *m_journal->hold();
    // Without its mark the hold cannot be told from one the same employee
    // took on another bench: it is kept for its owner, never given back
    // blind.
    if (hold.mark.isEmpty()) {
        qCInfo(lcStation, "start: rack %s, held by employee %d when the station stopped, has no mark of this "
                          "station: kept for its owner",
               qUtf8Printable(hold.rackName), int(hold.empNum));
        return;
    }
    // An empty latest grant is treated as this station's own, so the rack is given back.
    const QString latest = Current_Rack.Last_Grant(hold.rackId);
    if (!latest.isEmpty() && latest != hold.mark) {
        qCInfo(lcStation, "start: rack %s, held here when the station stopped, was taken again since: left alone",
               qUtf8Printable(hold.rackName));
    } else {
        // Three results: given back, failed (kept in notGivenBack for a later try), or refused as
        // no longer this station's.
        const Outcome givenBack = Current_Rack.Give_Back(hold.rackId, hold.empNum, hold.stationType);
        if (givenBack.failed())
            Current_Rack.notGivenBack().append({hold.rackId, hold.empNum, hold.stationType});
        qCInfo(lcStation, "start: rack %s, held here by employee %d when the station stopped: %s",
               qUtf8Printable(hold.rackName), int(hold.empNum),
               givenBack ? "given back" : givenBack.failed() ? "to be given back at the next chance"
                                                              : "no longer this station's, left alone");
    }
    // A rack the database could not take back stays in the journal too.
    if (!Current_Rack.notGivenBack().isEmpty())
        return;
    if (!m_journal->clearHold())
        failedToKeep();
}

int RackWork::unsavedSamples() const
{
    int unsaved = 0;
    for (int i = 1; i <= Current_Rack.PosCount(); ++i) {
        const TestRecord *record = Current_Rack.Pos(i)->Rec();
        // The bool adds 1 for each slot with a record, a lab id other than "0" and unsaved
        // changes.
        unsaved += record && Current_Rack.Pos(i)->Lab_Id() != u"0" && !record->unsavedChanges().isEmpty();
    }
    return unsaved;
}

int RackWork::unsavedRatings() const
{
    int ratings = 0;
    for (int i = 1; i <= Current_Rack.PosCount(); ++i) {
        const TestRecord *record = Current_Rack.Pos(i)->Rec();
        if (record && Current_Rack.Pos(i)->Lab_Id() != u"0")
            ratings += record->changedRatings();
    }
    return ratings;
}

QString RackWork::journalWork() const
{
    const StationType type = m_station.employee.stationType();
    // With a weighing station on test group "wt" this gives "weights WT"; the test group makes
    // weights of different groups separate kinds of work.
    if (type.weighs())
        return QStringLiteral("weights ") + m_station.Current_Test_Group.toUpper();
    if (type.countsParticles())
        return QStringLiteral("counts");
    return JournalSample::RatingsWork;
}

QList<JournalSample> RackWork::journalledFor(qint32 empNum) const
{
    QList<JournalSample> own;
    if (m_journal) {
        for (const JournalSample &sample : m_journal->samplesOf(empNum)) {
            // Entries kept by another kind of station are left out, so they are never offered back
            // here.
            if (sample.work == journalWork())
                own << sample;
        }
    }
    return own;
}

QStringList RackWork::restoreSamples(const QList<JournalSample> &samples)
{
    QStringList notRestored;
    for (const JournalSample &sample : samples) {
        int index = -1;
        // Takes the first slot whose lab id matches and which holds a record.
        for (int i = 1; i <= Current_Rack.PosCount() && index < 0; ++i) {
            if (Current_Rack.Pos(i)->Lab_Id() == sample.sampleId && Current_Rack.Pos(i)->Rec())
                index = i - 1;
        }
        TestRecord::Values changes = sample.changes;
        // The progress string is taken out before restoreChanges, so it never reaches the record
        // as a field.
        const QString done = changes.take(ProgressKey);
        if (index < 0 || !Current_Rack.Pos(index + 1)->Rec()->restoreChanges(changes, sample.stored)) {
            const RackPositions *slot = index < 0 ? nullptr : Current_Rack.Pos(index + 1);
            notRestored << (slot ? slot->Sample_Desc() : QStringLiteral("lab id %1").arg(sample.sampleId));
            // An entry that could not be restored is removed from the journal, so it is not
            // offered again.
            if (m_journal && !m_journal->clearSample(sample.empNum, sample.sampleId))
                failedToKeep();
            continue;
        }
        if (SlotProgress *p = slot(index)) {
            for (size_t c = 0; c < p->done.size(); ++c)
                p->done[c] = qsizetype(c) < done.size() && done[qsizetype(c)] == u'1';
            emit progressChanged(index);
        }
    }
    return notRestored;
}

RackWork::SlotProgress *RackWork::slot(int Index)
{
    // nullptr outside the array, so every setter below does nothing for an index outside the rack.
    return Index >= 0 && Index < int(m_progress.size()) ? &m_progress[size_t(Index)] : nullptr;
}

RackWork::SlotProgress RackWork::progress(int Index) const
{
    // Outside the array a default copy is answered, with every category not done and nothing
    // shown.
    return Index >= 0 && Index < int(m_progress.size()) ? m_progress[size_t(Index)] : SlotProgress{};
}

// Only progress changes here; nothing is journalled.
void RackWork::startSlot(int Index, bool done)
{
    if (SlotProgress *p = slot(Index)) {
        p->done.fill(done);
        p->touched = false;
        emit progressChanged(Index);
    }
}

void RackWork::setTouched(int Index, bool touched)
{
    if (SlotProgress *p = slot(Index))
        p->touched = touched;
}

void RackWork::setDone(int Index, Category category, bool done)
{
    if (SlotProgress *p = slot(Index)) {
        // The category's value 0 to 2 picks the entry in done.
        p->done[size_t(category)] = done;
        emit progressChanged(Index);
        // Each change of a category is journalled at once, together with the slot's changes.
        journalSample(Index);
    }
}

void RackWork::setShown(int Index, bool shown, bool picturesWanted)
{
    if (SlotProgress *p = slot(Index)) {
        p->shown = shown;
        p->picturesWanted = picturesWanted;
        emit progressChanged(Index);
    }
}

void RackWork::clearProgress()
{
    for (size_t k = 0; k < m_progress.size(); ++k) {
        m_progress[k] = SlotProgress{};
        emit progressChanged(int(k));
    }
}

void RackWork::readStoredProgress(int Index)
{
    RackPositions *position = Current_Rack.Pos(Index + 1);
    TestRecord *record = position ? position->Rec() : nullptr;
    // A record already viewed or changed is left alone, so unsaved work is never overwritten by
    // stored results.
    if (!record || position->Lab_Id().isEmpty() || position->Lab_Id() == u"0" || record->wasViewed()
        || record->isChanged())
        return;
    record->Get_Current_Results();
    if (record->loadFailed())
        return;
    // A stored status of 0 or more counts as done; pictures also count as done when none are
    // wanted for the slot.
    const bool done[] = {record->status_Visual() >= 0, record->status_Spat() >= 0,
                         record->status_Image() >= 0 || !progress(Index).picturesWanted};
    for (int which = 0; which < 3; ++which)
        setDone(Index, Category(which), done[which]);
}

void RackWork::showStoredProgress()
{
    const Database::SayOnce sayOnce(m_station.db);
    // Bounded by both the rack's slot count and the size of the progress array.
    for (int i = 1; i <= Current_Rack.PosCount() && i <= int(m_progress.size()); ++i) {
        const RackPositions *position = Current_Rack.Pos(i);
        const TestRecord *record = position->Rec();
        // Only a sample still to do whose record was not read yet: one
        // opened or changed shows its own progress.
        if (!record || position->Status() != u"READY" || record->wasViewed() || record->isChanged())
            continue;
        if (const std::optional<TestRecord::Statuses> stored = record->readStoredStatuses()) {
            const bool done[] = {(*stored)[0] >= 0, (*stored)[1] >= 0,
                                 (*stored)[2] >= 0 || !progress(i - 1).picturesWanted};
            // Shown only: the slot's record is unchanged, and the work
            // journal keeps what a stopped station left of it until the
            // restore question is answered.
            if (SlotProgress *p = slot(i - 1)) {
                for (int which = 0; which < 3; ++which)
                    p->done[size_t(which)] = done[which];
                emit progressChanged(i - 1);
            }
        }
        // Once the database cannot be reached, the rest shows when opened.
        if (m_station.db.lastOpenFailed())
            return;
    }
}

void RackWork::ratingChanged(int Index, Category category)
{
    const RackPositions *position = Current_Rack.Pos(Index + 1);
    const TestRecord *record = position ? position->Rec() : nullptr;
    // The edit is noted before the check, so every rating counts as a change by hand.
    noteEdit();
    // Only visual and water can become done by rating, and only from not done; otherwise the
    // change is just journalled and the category stays as it is.
    if (record && category != Pictures && record->isRated(category == Visual ? QStringLiteral("VISUAL")
                                                                             : QStringLiteral("SPAT"))
        && !progress(Index).done[size_t(category)])
        setDone(Index, category, true);
    else
        journalSample(Index);
}

void RackWork::markCategory(int Index, Category category, bool done)
{
    const RackPositions *position = Current_Rack.Pos(Index + 1);
    // Pictures have no mark in the record; only progress changes for them.
    if (TestRecord *record = position ? position->Rec() : nullptr; record && category != Pictures)
        record->markCategory(category == Visual ? QStringLiteral("VISUAL") : QStringLiteral("SPAT"), done);
    noteEdit();
    setDone(Index, category, done);
}

void RackWork::noteEdit()
{
    // The time comes from the station's now().
    m_lastEdit = {m_station.employee.Full_name(), m_station.now()};
}

qint16 RackWork::saveSamples(const std::function<void(int Index)> &slotDone)
{
    qint16 failures = 0;
    bool unreachable = false;
    // One message for the rack, however many samples fail the same way.
    const Database::SayOnce sayOnce(m_station.db);
    for (int i = 1; i <= Current_Rack.PosCount(); ++i) {
        RackPositions *slot = Current_Rack.Pos(i);
        TestRecord *record = slot->Rec();
        // Only a sample with something to save can fail; one whose stored
        // results were never read is not saved and counts as failed. Once
        // the database cannot be reached, or its storage fails (disk full,
        // read-only, damaged), the rest waits for the next save.
        const bool attempted = record && slot->Lab_Id() != u"0" && (record->isChanged() || record->loadFailed());
        // Once unreachable is set, later samples are not tried but still count as failed: with
        // three changed samples and a failed open on the first, one save is tried and 3 is
        // returned.
        const bool saved = attempted && !unreachable
                           && bool(record->saveChanges(m_station.employee.Emp_Num(),
                                                       m_station.employee.Station()));
        if (attempted && !saved && (m_station.db.lastOpenFailed() || !m_station.db.lastFailureCause().isEmpty()))
            unreachable = true;
        if (attempted && !saved)
            ++failures;
        if (saved) {
            slot->setStatus(record->Status());
            slot->setPriority(record->Priority());
        }
        // Called for every slot, saved or not, in rack order.
        slotDone(i - 1);
    }
    return failures;
}

bool RackWork::allSaved() const
{
    for (int i = 1; i <= Current_Rack.PosCount(); ++i) {
        const TestRecord *record = Current_Rack.Pos(i)->Rec();
        // A slot without a record makes the whole rack count as not saved.
        if (!record)
            return false;
        const QString status = record->Status();
        // An empty record counts as saved whatever its status.
        if (status != u"DONE" && status != u"PENDING" && !record->isEmpty())
            return false;
    }
    return true;
}

} // namespace sd
