#pragma once

#include "RackChoice.h"

#include <QStringList>

#include <optional>

namespace sd {

class Rack;

// The queue walk: the outstanding racks of the station's test group (of
// the queue's priority) in the server's order, and the rack that PREV, NEXT
// or FIND with a single rack choose without asking the technician. The
// rack screen reads it and chooses through it, the search window lists it
// where the technician chooses; the rack screen finds the rack of a
// scanned sample through it.
class RackQueue
{
public:
    static constexpr int WorkOrderDigits = 8;

    explicit RackQueue(Rack &rack);

    // Reads the list afresh; true when it holds racks. A reading that
    // failed has been shown to the technician and leaves failed() true.
    bool load(const QString &testGroup, const QString &priority);
    const QStringList &racks() const { return m_racks; }
    bool failed() const { return m_failed; }

    // The place of the neighbour of `current` for "PREV" or "NEXT"; -1
    // when `current` is not listed or has no neighbour that way.
    int neighbour(const QString &current, const QString &action) const;
    // The rack chosen without asking: for "PREV" and "NEXT" the neighbour
    // of the rack on screen, or the first of the list where it has none
    // that way; "PREV" takes the first also after a save. For "FIND" the
    // one rack of a list of one. nullopt when the technician is to choose
    // (or the list is empty).
    std::optional<int> chooseWithoutAsking(const QString &action, const QString &current, bool resultsSaved) const;
    // The choice of the rack at `place`, as the rack screen takes it.
    RackChoice choiceAt(int place) const;

    // A work order as keyed or scanned: up to eight digits, padded with
    // zeros in front; nullopt for anything else.
    static std::optional<QString> workOrderNumber(const QString &text);
    // The rack on which a work order waits, or the rack on screen when it
    // waits on none (or the search failed).
    QString rackOfSample(const QString &workOrder, const QString &testGroup) const;

private:
    Rack &m_rack;
    QStringList m_racks;
    bool m_failed = false;
};

} // namespace sd
