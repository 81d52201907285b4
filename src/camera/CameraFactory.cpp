/*
 * Chooses the camera back end from the settings and hands the caller sole ownership of it.
 */
#include "CameraFactory.h"

#include "QtMultimediaCamera.h"
#include "SimulatedCamera.h"
#include "db/Settings.h"

namespace sd {

std::unique_ptr<Camera> makeCamera(const Settings &settings)
{
    if (settings.cameraBackend() == Settings::SimulatedCameraBackend)
        return std::make_unique<SimulatedCamera>();
    return std::make_unique<QtMultimediaCamera>(settings.bottomCameraDevice(), settings.colorCameraDevice());
}

} // namespace sd
