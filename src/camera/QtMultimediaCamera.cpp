/*
 * Runs the real cameras. ConnectCamera resolves a device with deviceFor, stops the running QCamera
 * and starts the new one with a bounded wait, and falls back to the previous camera on failure.
 * capturePicture records each request in m_open with the live index and a timeout, then issues it
 * to QImageCapture at once or when the capture reports ready; m_byCaptureId maps the capture id
 * back to the request. Whichever of image, error or timeout comes first answers the request,
 * because answering removes it from m_open and the later answers find nothing.
 */
#include "QtMultimediaCamera.h"

#include <QCamera>
#include <QEventLoop>
#include <QMediaDevices>
#include <QStringList>
#include <QTimer>
#include <QVideoWidget>

#include <utility>

namespace sd {

namespace {

// The settings key shown in messages for a camera index.
QString settingKey(int index)
{
    return Camera::normalIndex(index) == Camera::ColorCamera ? QStringLiteral("camera/color")
                                                             : QStringLiteral("camera/bottom");
}

// An empty setting names no device, so an unset camera never claims one here.
bool names(const QCameraDevice &device, const QString &setting)
{
    return !setting.isEmpty()
           && (QString::fromUtf8(device.id()) == setting || device.description() == setting);
}

QString listed(const QList<QCameraDevice> &devices)
{
    QStringList items;
    for (const QCameraDevice &device : devices)
        items.append(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(device.id()), device.description()));
    return items.join(QStringLiteral(", "));
}

QString seconds(int milliseconds)
{
    // Milliseconds as seconds for messages: 3000 becomes "3" and 2500 becomes "2.5".
    return QString::number(milliseconds / 1000.0);
}

} // namespace

QtMultimediaCamera::QtMultimediaCamera(const QString &bottomDevice, const QString &colorDevice, QObject *parent)
    : Camera(parent)
    , m_bottomDevice(bottomDevice.trimmed())
    , m_colorDevice(colorDevice.trimmed())
{
    m_session.setImageCapture(&m_capture);
    connect(&m_capture, &QImageCapture::imageCaptured, this, &QtMultimediaCamera::onImageCaptured);
    connect(&m_capture, &QImageCapture::errorOccurred, this, &QtMultimediaCamera::onCaptureError);
    connect(&m_capture, &QImageCapture::readyForCaptureChanged, this, [this](bool ready) {
        if (ready)
            issueWaiting();
    });
}

QtMultimediaCamera::~QtMultimediaCamera()
{
    // Stops the live camera before the members go; a view that a window adopted has a parent and
    // is left to that window.
    if (m_camera)
        m_camera->stop();
    if (m_view && !m_view->parent())
        delete m_view;
}

QCameraDevice QtMultimediaCamera::deviceFor(int index, QString *why) const
{
    const auto refuse = [why](const QString &text) {
        if (why)
            *why = text;
        return QCameraDevice();
    };
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (devices.isEmpty())
        return refuse(QStringLiteral("No camera was found. On a station without cameras the setting "
                                     "camera/backend=simulated offers the simulated camera."));

    const QString &setting = normalIndex(index) == ColorCamera ? m_colorDevice : m_bottomDevice;
    // A configured camera must match a device exactly; there is no fallback to another device.
    if (!setting.isEmpty()) {
        for (const QCameraDevice &device : devices) {
            if (names(device, setting))
                return device;
        }
        return refuse(QStringLiteral("The %1 camera (%2 = %3) is not attached; the cameras found are %4.")
                          .arg(cameraName(index), settingKey(index), setting, listed(devices)));
    }

    // Devices claimed by either setting are left out, so the two cameras never share a device.
    QList<QCameraDevice> unnamed;
    for (const QCameraDevice &device : devices) {
        if (!names(device, m_bottomDevice) && !names(device, m_colorDevice))
            unnamed.append(device);
    }
    // With no settings the order of the devices decides; with one, the
    // other camera takes the first device it does not name.
    const int position = m_bottomDevice.isEmpty() && m_colorDevice.isEmpty() ? normalIndex(index) : 0;
    // Example: with no settings and devices A and B, the bottom camera takes A (position 0) and
    // the colour camera takes B (position 1). With only colour set to B and devices A, B and C,
    // the bottom camera takes A. With no settings and a single device, the colour camera is
    // refused.
    if (position < unnamed.size())
        return unnamed.at(position);
    return refuse(QStringLiteral("No device is left for the %1 camera; the cameras found are %2. Set %3 to "
                                 "the device of the %1 camera.")
                      .arg(cameraName(index), listed(devices), settingKey(index)));
}

int QtMultimediaCamera::ConnectCamera(int lIndex)
{
    const int index = normalIndex(lIndex);
    QString why;
    const QCameraDevice device = deviceFor(index, &why);
    if (device.isNull()) {
        setLastError(why);
        return 0;
    }
    // Already running on the same device: nothing is restarted and no cameraChanged is emitted.
    if (index == m_index && m_camera && m_camera->isActive() && m_camera->cameraDevice() == device) {
        setLastError({});
        return 1;
    }

    // One camera runs at a time: two USB cameras rarely find bandwidth for
    // both streams.
    std::unique_ptr<QCamera> previous = std::move(m_camera);
    if (previous)
        previous->stop();
    auto camera = std::make_unique<QCamera>(device);
    // The new camera joins the session before it starts, so the image capture and the view follow
    // it.
    m_session.setCamera(camera.get());
    if (startAndWait(*camera)) {
        m_camera = std::move(camera);
        // The previous camera is released only once the new one runs.
        previous.reset();
        setLastError({});
        if (m_index != index) {
            m_index = index;
            emit cameraChanged(index);
        }
        return 1;
    }

    // A camera that reports no error but is still inactive has run out of time.
    const QString reason = camera->error() != QCamera::NoError
                               ? camera->errorString()
                               : QStringLiteral("it did not start within %1 s").arg(seconds(m_connectTimeoutMs));
    setLastError(QStringLiteral("The %1 camera (%2) could not be started: %3")
                     .arg(cameraName(index), device.description(), reason));
    m_session.setCamera(nullptr);
    camera.reset();
    // The camera that was live stays live.
    m_camera = std::move(previous);
    if (m_camera) {
        m_session.setCamera(m_camera.get());
        // The old camera is started again; if even that fails, no camera is live.
        if (!startAndWait(*m_camera)) {
            m_session.setCamera(nullptr);
            m_camera.reset();
        }
    }
    // cameraChanged(-1) is emitted only when a camera was live before.
    if (!m_camera && m_index != -1) {
        m_index = -1;
        emit cameraChanged(-1);
    }
    return 0;
}

bool QtMultimediaCamera::startAndWait(QCamera &camera)
{
    // The one wait of this class, bounded and without user input: starting a
    // camera takes a moment, and the station's start-up and "swap view" need
    // ConnectCamera to answer whether the camera runs. Captures never wait.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&camera, &QCamera::activeChanged, &loop, [&loop](bool active) {
        if (active)
            loop.quit();
    });
    connect(&camera, &QCamera::errorOccurred, &loop, &QEventLoop::quit);
    camera.start();
    // start() may already have made the camera active or failed synchronously; only otherwise does
    // the loop run, ended by activation, an error or the deadline.
    if (!camera.isActive() && camera.error() == QCamera::NoError) {
        deadline.start(m_connectTimeoutMs);
        // User input is held back during the wait, while timers and other events still run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return camera.isActive() && camera.error() == QCamera::NoError;
}

int QtMultimediaCamera::capturePicture()
{
    const int request = nextRequest();
    // Even a refusal gets a request number and is answered from the event loop.
    if (!m_camera || m_index < 0) {
        failLater(request, m_index, QStringLiteral("No camera is live to take a picture with."));
        return request;
    }
    m_open.insert(request, m_index);
    // The timer's fail does nothing if the request was answered before it fires.
    QTimer::singleShot(m_captureTimeoutMs, this, [this, request] {
        fail(request, QStringLiteral("The %1 camera did not deliver its picture within %2 s.")
                          .arg(cameraName(m_open.value(request)), seconds(m_captureTimeoutMs)));
    });
    // A camera just switched on may not be ready yet: its capture waits for
    // it (asynchronously) within the same time limit.
    if (m_capture.isReadyForCapture())
        issue(request);
    else
        m_waiting.append(request);
    return request;
}

void QtMultimediaCamera::issue(int request)
{
    // A negative id means the capture refused at once; the failure is posted, so the signal is not
    // emitted from within this call.
    const int id = m_capture.capture();
    if (id < 0) {
        const QString text = m_capture.errorString();
        QMetaObject::invokeMethod(
            this,
            [this, request, text] {
                fail(request, QStringLiteral("The %1 camera could not take a picture: %2")
                                  .arg(cameraName(m_open.value(request)), text));
            },
            Qt::QueuedConnection);
        return;
    }
    m_byCaptureId.insert(id, request);
}

void QtMultimediaCamera::issueWaiting()
{
    // The list is taken whole and emptied before issuing; requests that have already been
    // answered, for example by timing out, are skipped.
    const QList<int> waiting = std::exchange(m_waiting, {});
    for (int request : waiting) {
        if (m_open.contains(request))
            issue(request);
    }
}

void QtMultimediaCamera::onImageCaptured(int id, const QImage &picture)
{
    // An id unknown to m_byCaptureId yields request 0, which no open request uses, since request
    // numbers start at 1.
    const int request = m_byCaptureId.take(id);
    if (!m_open.contains(request))
        return;
    const int cameraIndex = m_open.take(request);
    emit pictureCaptured(request, cameraIndex, picture);
}

void QtMultimediaCamera::onCaptureError(int id, QImageCapture::Error, const QString &text)
{
    const int request = m_byCaptureId.take(id);
    fail(request, QStringLiteral("The %1 camera could not take a picture: %2")
                      .arg(cameraName(m_open.value(request)), text));
}

void QtMultimediaCamera::fail(int request, const QString &why)
{
    if (!m_open.contains(request))
        return;
    const int cameraIndex = m_open.take(request);
    // Also drops the request from the waiting list, so a timed-out request is never issued later.
    m_waiting.removeAll(request);
    emit pictureFailed(request, cameraIndex, why);
}

QWidget *QtMultimediaCamera::liveView()
{
    if (!m_view) {
        // Created without a parent; the destructor deletes it only if no window has adopted it.
        m_view = new QVideoWidget;
        m_view->setObjectName(QStringLiteral("VideoPortal1"));
        previewChanged();
    }
    return m_view;
}

void QtMultimediaCamera::previewChanged()
{
    if (!m_view)
        return;
    m_view->setMaximumSize(PreviewMaxWidth(), PreviewMaxHeight());
    m_view->resize(PreviewMaxWidth(), PreviewMaxHeight());
    // With the preview off the session has no video output, so the view shows no frames.
    m_session.setVideoOutput(EnablePreview() != 0 ? m_view.data() : nullptr);
}

} // namespace sd
