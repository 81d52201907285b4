#pragma once

#include <QString>

namespace bench {

// The program's own time per touch beyond the time spent in the database:
// the real station windows, offscreen, on a fresh demo lab database made in
// `folder`, logged in on the keyboard as a technician of a screening
// station. Each round opens a slot, touches a field, touches a reference
// picture, saves and touches NEXT; every touch is timed until the events it
// caused are handled and the station window is painted again, less what the
// database took meanwhile. Prints p50 / p95 per touch against 16 ms (one
// frame at 60 Hz), and the same with a full repaint of the station window
// added. False when the station could not be driven.
bool printTouchFigures(const QString &folder, int rounds);

} // namespace bench
