#pragma once

#include <QLoggingCategory>

namespace sd {

// The station's operational log ("sampledesk.station"): start, logins by
// employee number, racks taken and given back, saves with their counts and
// faults. Under systemd it goes to the journal. It never carries a password,
// a connection string or a rating.
Q_DECLARE_LOGGING_CATEGORY(lcStation)

} // namespace sd
