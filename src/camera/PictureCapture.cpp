/*
 * Drives one capture of a sample's two pictures as a state machine over Step. Take_Pictures checks
 * the work order and the live camera, capture() asks the camera and arms the step timer, and
 * onCaptured, onCaptureFailed or onStepTimeout then advance or end the chain. Answers are matched
 * by request number and step, so late or stray signals are dropped. Every ending runs through
 * finish, which resets the state and emits busyChanged(false) and then finished.
 */
#include "PictureCapture.h"

#include "Camera.h"
#include "SamplePictures.h"

#include <QMetaObject>
#include <QPointer>

namespace sd {

PictureCapture::PictureCapture(Camera &camera, SamplePictures &store, QObject *parent)
    : QObject(parent)
    , m_camera(camera)
    , m_store(store)
{
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, &PictureCapture::onStepTimeout);
    // Queued: each step starts from the event loop, never from inside the
    // camera's own signal, since the next step may switch cameras.
    connect(&m_camera, &Camera::pictureCaptured, this, &PictureCapture::onCaptured, Qt::QueuedConnection);
    connect(&m_camera, &Camera::pictureFailed, this, &PictureCapture::onCaptureFailed, Qt::QueuedConnection);
}

PictureCapture::~PictureCapture() = default;

bool PictureCapture::Take_Pictures(const QString &key)
{
    // A second call while busy changes nothing; the running capture keeps its key and pictures.
    if (isBusy())
        return false;
    m_key = key;
    m_bottom = QImage();
    m_color = QImage();
    // Remembered before any switch so restoreLiveCamera can return to it; -1 means no camera was
    // live.
    m_rememberedIndex = m_camera.CameraIndex();
    m_step = Step::First;
    // Emitted before the checks, so even a refused start gets a matching busyChanged(false) when
    // it fails.
    emit busyChanged(true);

    QString refused = SamplePictures::checkWorkOrder(key);
    if (refused.isEmpty() && m_rememberedIndex < 0)
        refused = QStringLiteral("No camera is live to take the pictures with.");
    if (!refused.isEmpty()) {
        // The refusal is posted rather than reported here, so finished() still comes from the
        // event loop.
        QMetaObject::invokeMethod(this, [this, refused] { fail(refused); }, Qt::QueuedConnection);
        return true;
    }
    capture(Step::First);
    return true;
}

void PictureCapture::capture(Step step)
{
    m_step = step;
    m_request = m_camera.capturePicture();
    // The timer restarts for each step, so the limit applies to each picture, not to the whole
    // chain.
    m_stepTimer.start(m_stepTimeoutMs);
}

void PictureCapture::onCaptured(int request, int cameraIndex, const QImage &picture)
{
    // A stale request number, or an answer during Idle or Storing, is ignored; for example, an
    // answer that arrives after the timeout has already failed the chain.
    if (request != m_request || (m_step != Step::First && m_step != Step::Second))
        return;
    m_stepTimer.stop();
    if (picture.isNull()) {
        fail(QStringLiteral("The %1 camera gave an empty picture.").arg(Camera::cameraName(cameraIndex)));
        return;
    }
    (Camera::normalIndex(cameraIndex) == Camera::ColorCamera ? m_color : m_bottom) = picture;

    // The picture goes into the slot of the camera that answered, not into a slot chosen by step
    // order.
    if (m_step == Step::First) {
        switchToSecond();
        return;
    }
    // If the switch left the same camera live, the second picture overwrites the first one's slot
    // and the other slot stays null.
    if (m_bottom.isNull() || m_color.isNull()) {
        fail(QStringLiteral("Both pictures came from the %1 camera.").arg(Camera::cameraName(cameraIndex)));
        return;
    }
    // The live camera is put back before storing, so the view returns while the files are written.
    restoreLiveCamera();
    m_step = Step::Storing;
    // The store answers on this thread once both files are written; it
    // outlives a capture, this object perhaps not.
    QPointer<PictureCapture> self(this);
    m_store.storePair(m_key, m_bottom, m_color, [self](const SamplePictures::StoreResult &result) {
        if (self)
            self->finish(result.ok, result.why);
    });
}

void PictureCapture::onCaptureFailed(int request, int, const QString &why)
{
    if (request != m_request || (m_step != Step::First && m_step != Step::Second))
        return;
    fail(why);
}

void PictureCapture::onStepTimeout()
{
    if (m_step != Step::First && m_step != Step::Second)
        return;
    // Names the camera that is live now, which after a switch is the second one.
    fail(QStringLiteral("The %1 camera did not deliver its picture in time.")
             .arg(Camera::cameraName(m_camera.CameraIndex())));
}

void PictureCapture::switchToSecond()
{
    // Chosen by the slot that is still empty: a first picture from the colour camera leads to the
    // bottom camera, and vice versa.
    const int other = m_color.isNull() ? Camera::ColorCamera : Camera::BottomCamera;
    m_camera.ConnectCamera(other);
    // Checked through CameraIndex rather than through the return value of ConnectCamera.
    if (m_camera.CameraIndex() != other) {
        QString why = QStringLiteral("The %1 camera did not come up.").arg(Camera::cameraName(other));
        if (!m_camera.lastError().isEmpty())
            why += u' ' + m_camera.lastError();
        fail(why);
        return;
    }
    capture(Step::Second);
}

void PictureCapture::restoreLiveCamera()
{
    // Does nothing when no camera was live at the start or when that camera is already live.
    if (m_rememberedIndex >= 0 && m_camera.CameraIndex() != m_rememberedIndex)
        m_camera.ConnectCamera(m_rememberedIndex);
}

void PictureCapture::fail(const QString &why)
{
    restoreLiveCamera();
    finish(false, why);
}

void PictureCapture::finish(bool ok, const QString &why)
{
    // Also clears the request number, so any answer still on its way matches no step.
    m_stepTimer.stop();
    m_step = Step::Idle;
    m_request = 0;
    m_bottom = QImage();
    m_color = QImage();
    emit busyChanged(false);
    emit finished(ok, why);
}

} // namespace sd
