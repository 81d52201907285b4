/*
 * Builds the station's RecordMaker with one factory per record kind. Each factory captures the
 * station by reference, so the station must outlive the returned maker.
 */
#include "RecordKinds.h"

#include "screening/Screen.h"
#include "station/StationContext.h"
#include "weights/PrtCount.h"
#include "weights/Weights.h"

namespace sd {

RecordMaker stationRecords(StationContext &station)
{
    RecordMaker records;
    records.add(RecordKind::Screen, [&station] { return std::make_unique<Screen>(station.db); });
    records.add(RecordKind::Weights, [&station] { return std::make_unique<Weights>(station); });
    records.add(RecordKind::PrtCount, [&station] { return std::make_unique<PrtCount>(station); });
    return records;
}

} // namespace sd
