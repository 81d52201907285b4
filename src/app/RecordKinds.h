#pragma once

#include "records/RecordMaker.h"

namespace sd {

class StationContext;

// The record kinds this program knows, each made for the station's
// database and context: Screen for the rating stations, Weights and
// PrtCount for the weighing and particle-count stations.
RecordMaker stationRecords(StationContext &station);

} // namespace sd
