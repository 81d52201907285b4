#pragma once

#include "CountEntry.h"

#include "rack/Rack.h"

#include <QString>
#include <QStringList>

#include <array>

namespace sd {

class PrtCount;
class RackPositions;
class RackWork;
class StationContext;

// The particle-count bench's work on the rack: what was typed for each
// slot's sample, and the three operations of the sample's PrtCount record
// (a count saved, a redo test added, a test action applied) with the
// slot's new state afterwards, as the database has it. The count panel
// asks and shows; everything it sends goes through here.
class CountWork
{
public:
    CountWork(StationContext &station, RackWork &work);

    // What was typed for the sample of slot Index (0-based), held by its
    // record.
    CountEntry &entry(int Index);
    // Another rack: nothing typed for any slot.
    void clear();
    // How many samples hold typed values the database has not taken.
    qint16 unsaved() const;
    // The ISO 4406 code of the count saved for slot Index at this station
    // since the rack was loaded; empty when none was.
    QString savedCode(int Index) const;

    // The work order of slot Index, empty when it holds no sample.
    QString workOrder(int Index) const;
    // Whether slot Index holds a sample with a particle-count record.
    bool hasSample(int Index) const;

    // What the database did with one operation, in words for the panel.
    struct Answer
    {
        bool taken = false;
        // The database could not be reached (it has said so already).
        bool unreachable = false;
        QString text;
    };

    // Sends the count typed for slot Index with the current employee's
    // number. Taken (the import answered DONE): the slot and its record
    // are DONE and the typed values are emptied. Otherwise every typed
    // value stays. An entry that is not ready sends nothing.
    Answer save(int Index);
    // Adds a new particle-count test (REDO) under the technician's name.
    Answer redo(int Index);
    // Applies a test action to the sample's particle-count test; the typed
    // values are emptied once it is applied.
    Answer act(int Index, const QString &action);

    // The test actions the database offers (at most MaxActions, in its
    // order), read once it answers; empty when it offers none.
    static constexpr int MaxActions = 4;
    QStringList testActions();
    static QString testActionsStatement();

private:
    RackPositions *slot(int Index) const;
    PrtCount *record(int Index) const;
    // The slot's status, priority and run as the rack statement answers
    // now; the slot is left as it is when the answer does not hold it.
    void reread(int Index);
    void setState(int Index, const QString &status, qint16 runNo);

    StationContext &m_station;
    RackWork &m_work;
    std::array<QString, Rack::SlotsPerRack> m_savedCodes;
    QStringList m_actions;
    bool m_actionsRead = false;
};

} // namespace sd
