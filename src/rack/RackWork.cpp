#include "RackWork.h"

#include "records/RecordMaker.h"

namespace sd {

RackWork::RackWork(StationContext &station, RecordMaker records)
    : Current_Rack(station, std::move(records))
{
}

} // namespace sd
