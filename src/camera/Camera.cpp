/*
 * Base-class bodies of the camera interface: the index naming, the preview settings (each setter
 * ends by calling the previewChanged hook so back ends can apply it), and helpers that post a
 * capture's answer through the event loop.
 */
#include "Camera.h"

#include <QMetaObject>

namespace sd {

Camera::Camera(QObject *parent)
    : QObject(parent)
{
}

Camera::~Camera() = default;

QString Camera::cameraName(int index)
{
    return normalIndex(index) == ColorCamera ? QStringLiteral("colour") : QStringLiteral("bottom");
}

void Camera::PrepareControl(const QString &, int)
{
    m_prepared = true;
}

void Camera::EnableUIElements(int, int, int) {}

void Camera::setEnablePreview(int enable)
{
    m_previewEnabled = enable != 0;
    previewChanged();
}

void Camera::setPreviewMaxWidth(int width)
{
    // Clamped to at least 1, so 0 or -20 becomes 1.
    m_previewMaxWidth = qMax(1, width);
    previewChanged();
}

void Camera::setPreviewMaxHeight(int height)
{
    m_previewMaxHeight = qMax(1, height);
    previewChanged();
}

void Camera::answerLater(int request, int cameraIndex, const QImage &picture)
{
    // Queued on this object, so the signal is emitted only after the caller has returned to the
    // event loop.
    QMetaObject::invokeMethod(
        this, [this, request, cameraIndex, picture] { emit pictureCaptured(request, cameraIndex, picture); },
        Qt::QueuedConnection);
}

void Camera::failLater(int request, int cameraIndex, const QString &why)
{
    QMetaObject::invokeMethod(
        this, [this, request, cameraIndex, why] { emit pictureFailed(request, cameraIndex, why); },
        Qt::QueuedConnection);
}

} // namespace sd
