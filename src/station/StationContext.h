#pragma once

#include "db/Database.h"
#include "station/MessageBox.h"
#include "station/Palette.h"
#include "labdb/EmbeddedConnection.h"
#include "rack/Rack.h"
#include "shell/Employee.h"

#include <QString>

namespace sd {

// The station's process-wide values, owned by main() and handed to whoever
// needs them. Tests make their own, usually with a fresh embedded lab
// database.
class StationContext
{
public:
    explicit StationContext(ConnectionFactory factory = makeConnection);
    StationContext(const StationContext &) = delete;
    StationContext &operator=(const StationContext &) = delete;

    MessageBox messageBox;
    Database db;
    Employee employee; // the current employee
    Palette palette;

    Rack Current_Rack; // the rack on screen

    QString Current_Test_Group;
    QString Active_Work_Order;

    // Empties the working values of an open rack session.
    void Reset_Work_Globals();
};

} // namespace sd
