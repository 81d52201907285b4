#pragma once

#include "Camera.h"

#include <QPointer>
#include <QSize>
#include <QTimer>

#include <array>

namespace sd {

// Two cameras without hardware, for stations without cameras, the demo and
// tests: each shows a drawn sample bottle (the bottom camera from below on
// the light table, the colour camera from the side), stamped with the
// camera index and a frame counter that advances a few times a second.
// Captures answer from the event loop, as a real camera's do.
//
// Faults can be injected: no camera at all, a camera that does not
// connect, a camera whose captures fail.
class SimulatedCamera : public Camera
{
    Q_OBJECT

public:
    static constexpr int FrameIntervalMs = 250;
    static constexpr QSize PictureSize{640, 480};

    explicit SimulatedCamera(QObject *parent = nullptr);
    ~SimulatedCamera() override;

    void setNoCamera(bool none) { m_noCamera = none; }
    void setCameraFails(int index, bool fails = true) { m_connectFails[normalIndex(index)] = fails; }
    void setCaptureFails(int index, bool fails = true) { m_captureFails[normalIndex(index)] = fails; }

    int ConnectCamera(int lIndex) override;
    int CameraIndex() const override { return m_index; }
    int capturePicture() override;
    QWidget *liveView() override;

    // The frame the live camera shows now; counts up while a camera is live.
    int frameNumber() const { return m_frame; }
    // What camera `index` shows at frame `frame`, at `size`.
    static QImage renderFrame(int index, int frame, const QSize &size = PictureSize);

signals:
    void frameAdvanced(int frame);

protected:
    void previewChanged() override;

private:
    bool m_noCamera = false;
    std::array<bool, 2> m_connectFails{};
    std::array<bool, 2> m_captureFails{};
    int m_index = -1;
    int m_frame = 0;
    QTimer m_frameTimer;
    QPointer<QWidget> m_view;
};

} // namespace sd
