#pragma once

#include <QImage>
#include <QObject>
#include <QString>

class QWidget;

namespace sd {

// The station's two bottle cameras behind one live view: one camera at a
// time is live, the station switches between them and takes pictures of the
// live one. Index 1 is the colour camera; any other index means the bottom
// camera (0).
//
// Taking a picture is asynchronous: capturePicture() answers at once with a
// request number, and later, always from the event loop (never from inside
// the call), exactly one of pictureCaptured or pictureFailed carries that
// number.
class Camera : public QObject
{
    Q_OBJECT

public:
    static constexpr int BottomCamera = 0;
    static constexpr int ColorCamera = 1;
    // The size the test screen gives the live view.
    static constexpr int DefaultPreviewMaxWidth = 262;
    static constexpr int DefaultPreviewMaxHeight = 201;

    explicit Camera(QObject *parent = nullptr);
    ~Camera() override;

    // Any index other than 1 names the bottom camera.
    static int normalIndex(int index) { return index == ColorCamera ? ColorCamera : BottomCamera; }
    // "bottom" or "colour", for messages.
    static QString cameraName(int index);

    // The start-up steps of the station. The back ends here need no
    // registration and show no control elements of their own: both steps
    // only record that they were made.
    virtual void PrepareControl(const QString &strUniqueName, int lFlags);
    virtual void EnableUIElements(int lElement, int lFlags, int lEnable);
    bool isPrepared() const { return m_prepared; }

    // Whether the live view shows the live picture (nonzero: on, as -1).
    void setEnablePreview(int enable);
    int EnablePreview() const { return m_previewEnabled ? -1 : 0; }
    // The largest size of the live view, in pixels.
    void setPreviewMaxWidth(int width);
    int PreviewMaxWidth() const { return m_previewMaxWidth; }
    void setPreviewMaxHeight(int height);
    int PreviewMaxHeight() const { return m_previewMaxHeight; }

    // Makes the camera `lIndex` the live one. Nonzero on success; 0 on
    // failure, with the reason in lastError() and the camera that was live
    // before still live. Returns only once the camera runs or has failed.
    virtual int ConnectCamera(int lIndex) = 0;
    // The live camera, -1 while none is.
    virtual int CameraIndex() const = 0;
    // Takes a picture with the live camera; answers the request number.
    virtual int capturePicture() = 0;
    // The widget that shows the live picture, created on first use. It has
    // no parent until the window places it; the window that adopts it owns
    // it, otherwise the camera deletes it.
    virtual QWidget *liveView() = 0;

    // Why the last ConnectCamera failed; empty after a success.
    QString lastError() const { return m_lastError; }

signals:
    // The live camera changed (-1: none is live).
    void cameraChanged(int index);
    void pictureCaptured(int request, int cameraIndex, const QImage &picture);
    void pictureFailed(int request, int cameraIndex, const QString &why);

protected:
    // The preview settings changed; back ends apply them to their view.
    virtual void previewChanged() {}
    void setLastError(const QString &text) { m_lastError = text; }
    int nextRequest() { return ++m_lastRequest; }
    // Answers a request from the event loop, as a real capture would.
    void answerLater(int request, int cameraIndex, const QImage &picture);
    void failLater(int request, int cameraIndex, const QString &why);

private:
    bool m_prepared = false;
    bool m_previewEnabled = true;
    int m_previewMaxWidth = DefaultPreviewMaxWidth;
    int m_previewMaxHeight = DefaultPreviewMaxHeight;
    int m_lastRequest = 0;
    QString m_lastError;
};

} // namespace sd
