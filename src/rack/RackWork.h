#pragma once

#include "Rack.h"
#include "RackQueue.h"

#include <QDateTime>
#include <QObject>

#include <array>
#include <functional>

namespace sd {

class RecordMaker;
class StationContext;
class WorkJournal;
struct JournalSample;

// The rack at work: the one rack the station works on, Current_Rack, and
// how far each slot's sample is. The rack screen, the work panel beside it
// and the search window share it; the screens draw a slot's progress from
// here and are told when it changes. The window registry owns it for the
// program's life, so racks whose giving back failed outlive the rack
// screen.
class RackWork : public QObject
{
    Q_OBJECT

public:
    RackWork(StationContext &station, RecordMaker records);

    Rack Current_Rack;
    // The queue of racks the search window lists and the choices walk.
    RackQueue queue{Current_Rack};

    // The categories of a slot's status icons.
    enum Category { Visual = 0, Water = 1, Pictures = 2 };
    // A slot's progress: each category ready or done, whether the rack
    // screen shows the slot's visual and water icons, and whether bottle
    // pictures are wanted of it (their icon shows).
    // touched: the technician changed a category by hand (its status
    // icon, a normal-ratings button, a picture taken) since the slot was
    // drawn afresh or saved.
    struct SlotProgress
    {
        std::array<bool, 3> done{};
        bool shown = false;
        bool picturesWanted = false;
        bool touched = false;
    };

    // The progress of slot Index (0-based); nothing outside the rack.
    SlotProgress progress(int Index) const;
    // A slot drawn afresh: every category ready, or done, and untouched.
    void startSlot(int Index, bool done);
    void setDone(int Index, Category category, bool done);
    void setShown(int Index, bool shown, bool picturesWanted);
    void setTouched(int Index, bool touched);
    // No slot shows anything and every category is ready.
    void clearProgress();
    // Reads the stored results of slot Index into its record once (not
    // over changes not saved) and starts its categories from the stored
    // statuses.
    void readStoredProgress(int Index);
    // Every slot whose sample is still to do and not read yet starts its
    // categories from the stored statuses, so what the lab holds shows at a
    // glance before the sample is opened; its record is read when opened.
    // A failure to read is said once for the rack.
    void showStoredProgress();
    // A rating of slot Index changed: its category is done the moment its
    // last field is rated. The technician's change is kept in the journal.
    void ratingChanged(int Index, Category category);
    // The technician marked a category of slot Index done or not by its
    // status icon: the record keeps the mark, which the save sends.
    void markCategory(int Index, Category category, bool done);
    // Who last changed the rack's results by hand and when; empty before
    // the first change since the rack was loaded or saved.
    struct LastEdit
    {
        QString rater;
        QDateTime at;
    };
    LastEdit lastEdit() const { return m_lastEdit; }
    void noteEdit();
    void clearLastEdit() { m_lastEdit = {}; }
    // Whether every sample of the rack is saved: each slot holds its record
    // and each record is empty, DONE or PENDING.
    bool allSaved() const;
    // Saves the changed samples of the rack slot by slot and answers how
    // many failed: each sample with something to save that was not saved,
    // also one whose stored results were never read. A saved sample's slot
    // takes its new status and priority; `slotDone` is told each slot
    // (0-based) once it is through.
    qint16 saveSamples(const std::function<void(int Index)> &slotDone);

    // The station's work journal, where the rack it holds and every
    // sample's unsaved changes are kept so that nothing is lost when the
    // station stops; null (nothing kept) unless main() gives one.
    void setJournal(WorkJournal *journal) { m_journal = journal; }
    WorkJournal *journal() const { return m_journal; }
    // The station took the rack on screen; `mark` tells its hold from a
    // later one of the same employee on another bench (Rack::Last_Grant).
    void journalHold(const QString &mark);
    // The station gave its rack back.
    void journalRelease();
    // Keeps slot Index's unsaved changes (and its progress) in the journal,
    // or clears them when it has none; every change of a slot's work comes
    // through here, so unsavedChanged is told.
    void journalSample(int Index);
    // journalSample for every slot: after a save only what stayed unsaved
    // is kept.
    void journalSamples();
    // The technician chose not to save: the rack's changes go.
    void discardJournalSamples();
    // The hold's mark as this station last took the rack on screen.
    QString holdMark() const { return m_holdMark; }
    QString heldRackId() const { return m_heldRackId; }
    // Puts journalled changes back on the rack on screen as unsaved
    // changes, where the sample's stored values are still those the
    // changes began from. Answers the work orders of the samples that
    // were not restored (stored results changed since, or not on the
    // rack); their journal entries go.
    QStringList restoreSamples(const QList<JournalSample> &samples);
    // At start-up: the rack the journal says this station held when it
    // stopped without warning goes back, unless its hold is no longer this
    // station's (the server refuses anyone else's, and a later grant in the
    // rack log means another bench took it over). A rack the database could
    // not take back is given back at the next chance.
    void giveBackJournalHold();
    // How many slots hold unsaved changes, and how many ratings of the
    // rack differ from the saved ones.
    int unsavedSamples() const;
    int unsavedRatings() const;
    // The bench work this station journals and is offered back: ratings at
    // the rating kinds, a weighing station's weights of its test group,
    // particle counts.
    QString journalWork() const;
    // The journal's entries of the employee for this station's work.
    QList<JournalSample> journalledFor(qint32 empNum) const;

signals:
    void progressChanged(int Index);
    // A slot's unsaved changes may have changed (a rating, a weight, a
    // count, a save): what the save icon shows is read afresh.
    void unsavedChanged();

private:
    SlotProgress *slot(int Index);
    void failedToKeep() const;

    StationContext &m_station;
    WorkJournal *m_journal = nullptr;
    QString m_holdMark;
    QString m_heldRackId;
    LastEdit m_lastEdit;

    std::array<SlotProgress, Rack::SlotsPerRack> m_progress{};
};

} // namespace sd
