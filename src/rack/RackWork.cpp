#include "RackWork.h"

#include "records/RecordMaker.h"

namespace sd {

RackWork::RackWork(StationContext &station, RecordMaker records)
    : Current_Rack(station, std::move(records))
{
}

RackWork::SlotProgress *RackWork::slot(int Index)
{
    return Index >= 0 && Index < int(m_progress.size()) ? &m_progress[size_t(Index)] : nullptr;
}

RackWork::SlotProgress RackWork::progress(int Index) const
{
    return Index >= 0 && Index < int(m_progress.size()) ? m_progress[size_t(Index)] : SlotProgress{};
}

void RackWork::startSlot(int Index, bool done)
{
    if (SlotProgress *p = slot(Index)) {
        p->done.fill(done);
        emit progressChanged(Index);
    }
}

void RackWork::setDone(int Index, Category category, bool done)
{
    if (SlotProgress *p = slot(Index)) {
        p->done[size_t(category)] = done;
        emit progressChanged(Index);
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

} // namespace sd
