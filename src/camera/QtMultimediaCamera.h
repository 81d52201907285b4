#pragma once

#include "Camera.h"

#include <QCameraDevice>
#include <QHash>
#include <QList>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QPointer>

#include <memory>

class QCamera;
class QVideoWidget;

namespace sd {

// The station's real cameras through Qt Multimedia (V4L2 through
// GStreamer on Linux): one QCamera live at a time in one capture session,
// with a QImageCapture for pictures and a QVideoWidget as the live view.
//
// Cameras are bound by device: a setting names the device of the bottom and
// of the colour camera (its id, or else its description), because the
// numbering of /dev/videoN changes between boots. A camera without a setting
// takes the first device, in QMediaDevices::videoInputs() order, that no
// setting names: with no settings, the first device is the bottom camera and
// the second the colour camera.
class QtMultimediaCamera : public Camera
{
    Q_OBJECT

public:
    static constexpr int DefaultConnectTimeoutMs = 3000;
    static constexpr int DefaultCaptureTimeoutMs = 5000;

    QtMultimediaCamera(const QString &bottomDevice, const QString &colorDevice, QObject *parent = nullptr);
    ~QtMultimediaCamera() override;

    // ConnectCamera waits at most this long for the camera to run.
    void setConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }
    // A capture that has not answered after this long fails.
    void setCaptureTimeout(int milliseconds) { m_captureTimeoutMs = milliseconds; }

    // The device bound to camera `index`; a null device, with the reason in
    // `why`, when there is none.
    QCameraDevice deviceFor(int index, QString *why = nullptr) const;

    int ConnectCamera(int lIndex) override;
    int CameraIndex() const override { return m_index; }
    int capturePicture() override;
    QWidget *liveView() override;

protected:
    void previewChanged() override;

private:
    bool startAndWait(QCamera &camera);
    void issue(int request);
    void issueWaiting();
    void onImageCaptured(int id, const QImage &picture);
    void onCaptureError(int id, QImageCapture::Error error, const QString &text);
    // Answers an open request with a failure; no-op once it was answered.
    void fail(int request, const QString &why);

    QString m_bottomDevice;
    QString m_colorDevice;
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
    int m_captureTimeoutMs = DefaultCaptureTimeoutMs;
    // Declared in this order so that the camera and the capture leave the
    // session before it goes.
    QMediaCaptureSession m_session;
    QImageCapture m_capture;
    std::unique_ptr<QCamera> m_camera;
    int m_index = -1;
    QHash<int, int> m_open;        // unanswered request -> camera index
    QHash<int, int> m_byCaptureId; // the capture's own id -> request
    QList<int> m_waiting;          // requests waiting for the camera to be ready
    QPointer<QVideoWidget> m_view;
};

} // namespace sd
