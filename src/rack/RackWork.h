#pragma once

#include "Rack.h"

#include <QObject>

namespace sd {

class RecordMaker;
class StationContext;

// The rack at work: the one rack the station works on, Current_Rack, which
// the rack screen, the work panel beside it and the search window share.
// The window registry owns it for the program's life, so racks whose giving
// back failed outlive the rack screen.
class RackWork : public QObject
{
    Q_OBJECT

public:
    RackWork(StationContext &station, RecordMaker records);

    Rack Current_Rack;
};

} // namespace sd
