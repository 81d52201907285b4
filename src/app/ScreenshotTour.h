#pragma once

#include <QString>

namespace sd {

class StationContext;
class WindowRegistry;

// Visits every window state of the station, as a technician would reach it,
// and saves a picture of the whole screen for each into `folder`
// (login.png, keyboard.png, ...). Answers false when a step could not be
// played; `report` then says which.
bool runScreenshotTour(StationContext &station, WindowRegistry &windows, const QString &folder, QString *report);

} // namespace sd
