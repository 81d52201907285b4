#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

namespace sd {

class Camera;
class SamplePictures;

// Takes the bottom and the colour picture of a sample and stores them on
// the share, as a chain of asynchronous steps driven by the camera's and the
// store's answers (no nested event loop):
//
//   1. remember the live camera;
//   2. picture of the live camera (colour if it is 1, else bottom);
//   3. switch to the other camera and check that it is live now;
//   4. picture of the other camera;
//   5. make the camera that was live before live again;
//   6. store the pair; done only once both JPEG files are written.
//
// Any failure stops the chain, puts the live camera back and stores
// nothing. While it runs the station blocks input and holds hibernation
// (busyChanged).
class PictureCapture : public QObject
{
    Q_OBJECT

public:
    // How long one step may take before the capture is given up.
    static constexpr int DefaultStepTimeoutMs = 10000;

    PictureCapture(Camera &camera, SamplePictures &store, QObject *parent = nullptr);
    ~PictureCapture() override;

    // Starts taking the pictures of the sample with work order `key`.
    // False, and nothing happens, while a capture is running; otherwise
    // true, and finished() follows from the event loop.
    bool Take_Pictures(const QString &key);
    bool isBusy() const { return m_step != Step::Idle; }

    void setStepTimeout(int milliseconds) { m_stepTimeoutMs = milliseconds; }

signals:
    void busyChanged(bool busy);
    // ok: both pictures of the sample are on the share. Otherwise `why`
    // says what failed and the share is as it was.
    void finished(bool ok, const QString &why);

private:
    enum class Step { Idle, First, Second, Storing };

    void capture(Step step);
    void onCaptured(int request, int cameraIndex, const QImage &picture);
    void onCaptureFailed(int request, int cameraIndex, const QString &why);
    void onStepTimeout();
    void switchToSecond();
    void restoreLiveCamera();
    void fail(const QString &why);
    void finish(bool ok, const QString &why);

    Camera &m_camera;
    SamplePictures &m_store;
    Step m_step = Step::Idle;
    QString m_key;
    int m_rememberedIndex = -1;
    int m_request = 0;
    int m_stepTimeoutMs = DefaultStepTimeoutMs;
    QTimer m_stepTimer;
    QImage m_bottom;
    QImage m_color;
};

} // namespace sd
