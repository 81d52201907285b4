#pragma once

#include <QString>

namespace sd {

// The rack the search window chose, handed back to the rack screen.
struct RackChoice
{
    QString rackDesc;  // empty when no rack was chosen
    QString workOrder; // the lab number Go found on another rack
    bool sampleFound = false;
    int items = 0;   // racks in the list
    int current = 0; // place of the chosen rack in the list
};

} // namespace sd
