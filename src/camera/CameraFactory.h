#pragma once

#include "Camera.h"

#include <memory>

namespace sd {

class Settings;

// The station's cameras as the settings choose them: the simulated cameras
// for camera/backend=simulated, otherwise the real ones through Qt
// Multimedia, bound to the devices of camera/bottom and camera/color.
std::unique_ptr<Camera> makeCamera(const Settings &settings);

} // namespace sd
