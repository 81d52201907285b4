#pragma once

#include "Rack.h"
#include "RackQueue.h"

#include <QObject>

#include <array>

namespace sd {

class RecordMaker;
class StationContext;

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
    struct SlotProgress
    {
        std::array<bool, 3> done{};
        bool shown = false;
        bool picturesWanted = false;
    };

    // The progress of slot Index (0-based); nothing outside the rack.
    SlotProgress progress(int Index) const;
    // A slot drawn afresh: every category ready, or done.
    void startSlot(int Index, bool done);
    void setDone(int Index, Category category, bool done);
    void setShown(int Index, bool shown, bool picturesWanted);
    // No slot shows anything and every category is ready.
    void clearProgress();

signals:
    void progressChanged(int Index);

private:
    SlotProgress *slot(int Index);

    std::array<SlotProgress, Rack::SlotsPerRack> m_progress{};
};

} // namespace sd
