#include "StationLog.h"

namespace sd {

// Debug messages stay off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcStation, "sampledesk.station", QtInfoMsg)

} // namespace sd
