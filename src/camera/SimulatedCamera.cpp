/*
 * Draws the simulated cameras' pictures with QPainter and serves them as captures and as a live
 * widget. renderFrame paints on a 640 x 480 canvas scaled to the size asked, choosing the side
 * drawing for the colour camera and the bottom drawing otherwise, then stamps the camera number
 * and frame. ConnectCamera starts a timer that counts m_frame up and emits frameAdvanced; the live
 * view repaints on that signal and on cameraChanged, rendering the current frame at its own size.
 * capturePicture hands out a request number and answers or fails it through the base class's
 * failLater and answerLater.
 */
#include "SimulatedCamera.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWidget>

#include <cmath>

namespace sd {

namespace {

// The drawings are made on a 640 x 480 canvas and scaled to the size asked.
constexpr qreal CanvasWidth = 640;
constexpr qreal CanvasHeight = 480;

// Alpha 215 of 255 leaves the oil slightly see-through, so in the side view the card's stripes
// show faintly through it.
const QColor Oil(196, 138, 38, 215);
const QColor OilRim(118, 84, 28);

// The bottle seen from below, standing on the light table, with grit on its
// bottom.
void drawBottom(QPainter &p, int frame)
{
    // With a radius of 448 the corners, 400 from the centre, stay inside the gradient and reach
    // about 0.89 of the way to the outer colour.
    QRadialGradient table(CanvasWidth / 2, CanvasHeight / 2, CanvasWidth * 0.7);
    table.setColorAt(0, QColor(250, 252, 255));
    table.setColorAt(1, QColor(196, 204, 214));
    p.fillRect(QRectF(0, 0, CanvasWidth, CanvasHeight), table);

    const QPointF centre(CanvasWidth / 2, CanvasHeight / 2);
    p.setPen(QPen(OilRim, 12));
    p.setBrush(Oil);
    p.drawEllipse(centre, 185, 185);
    p.setPen(QPen(OilRim.lighter(130), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 150, 150);

    // The same grit in every frame; only the light on the glass moves.
    quint32 seed = 12345;
    // A linear congruential generator with a fixed seed of 12345, restarted on every call, so the
    // 60 grit dots land on the same spots in every frame; each value has 15 bits, 0 to 32767.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 52, 44));
    for (int i = 0; i < 60; ++i) {
        const qreal angle = next() / 32768.0 * 6.2832;
        // Distances up to 120 plus dot sizes up to 6 keep every grit dot inside the inner ring of
        // radius 150.
        const qreal distance = 120.0 * (next() / 32768.0);
        const qreal size = 2.0 + next() % 5;
        p.drawEllipse(centre + QPointF(distance * std::cos(angle), distance * std::sin(angle)), size, size);
    }
    p.setBrush(QColor(255, 255, 255, 70));
    // The highlight steps 6 canvas units per frame over 8 frames, then jumps back: frame 9 gives
    // an offset of 6, so x = -64.
    p.drawEllipse(centre + QPointF(-70 + 6 * (frame % 8), -80), 40, 22);
}

// The bottle seen from the side in front of a striped card: the stripes
// show through clear oil.
void drawSide(QPainter &p, int frame)
{
    p.fillRect(QRectF(0, 0, CanvasWidth, CanvasHeight), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    // Dark stripes 32 wide every 64 give 10 stripes across the 640-wide canvas.
    for (int x = 0; x < CanvasWidth; x += 64)
        p.drawRect(QRectF(x, 0, 32, CanvasHeight));

    const QRectF body(220, 90, 200, 360);
    QPainterPath glass;
    glass.addRoundedRect(body, 28, 28);
    p.setBrush(QColor(235, 240, 245, 90));
    p.setPen(QPen(QColor(150, 160, 170), 4));
    p.drawPath(glass);
    p.setBrush(QColor(20, 60, 140));
    p.drawRect(QRectF(275, 40, 90, 50));

    QPainterPath oil;
    // Intersecting the oil rectangle (y 170 to 450) with the rounded glass makes the oil follow
    // the bottle's rounded corners.
    oil.addRect(QRectF(body.left(), 170, body.width(), body.bottom() - 170));
    p.setPen(Qt::NoPen);
    p.setBrush(Oil);
    p.drawPath(oil.intersected(glass));
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawRect(QRectF(245 + 4 * (frame % 6), 110, 14, 320));
}

// The live picture: the camera's frame, or a dark field saying why there is
// none. The window that adopts the view may keep it longer than the camera
// lives.
class LiveView : public QWidget
{
public:
    explicit LiveView(SimulatedCamera &camera)
        : m_camera(&camera)
    {
        setObjectName(QStringLiteral("VideoPortal1"));
        // Every paint covers the whole widget, either with the rendered frame or with the dark
        // fill, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // qOverload<> picks the argument-free update() slot among QWidget's overloads.
        connect(&camera, &SimulatedCamera::frameAdvanced, this, qOverload<>(&QWidget::update));
        connect(&camera, &Camera::cameraChanged, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override
    {
        // The QPointer is null once the camera is destroyed, so the view falls back to the base
        // class's default preview size.
        return m_camera ? QSize(m_camera->PreviewMaxWidth(), m_camera->PreviewMaxHeight())
                        : QSize(Camera::DefaultPreviewMaxWidth, Camera::DefaultPreviewMaxHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int index = m_camera ? m_camera->CameraIndex() : -1;
        if (index >= 0 && m_camera->EnablePreview() != 0) {
            // The frame is drawn again from scratch at the widget's current size on every paint.
            p.drawImage(0, 0, SimulatedCamera::renderFrame(index, m_camera->frameNumber(), size()));
            return;
        }
        p.fillRect(rect(), QColor(24, 24, 24));
        p.setPen(QColor(200, 200, 200));
        p.drawText(rect(), Qt::AlignCenter, index < 0 ? QStringLiteral("No camera") : QStringLiteral("Preview off"));
    }

private:
    QPointer<SimulatedCamera> m_camera;
};

} // namespace

SimulatedCamera::SimulatedCamera(QObject *parent)
    : Camera(parent)
{
    m_frameTimer.setInterval(FrameIntervalMs);
    // The frame number is incremented before the emit, so the first frame announced is 1; at 250
    // ms that is four frames a second.
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { emit frameAdvanced(++m_frame); });
}

SimulatedCamera::~SimulatedCamera()
{
    // A view that a window adopted as its child is deleted with that window; only an unparented
    // view is deleted here, and the QPointer is null if it is already gone.
    if (m_view && !m_view->parent())
        delete m_view;
}

QImage SimulatedCamera::renderFrame(int index, int frame, const QSize &size)
{
    // A zero size would give a null QImage that QPainter cannot paint on, so at least 1 x 1 is
    // used.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling keeps all drawing in canvas units: a 320 x 240 image is drawn at a scale of 0.5.
    p.scale(image.width() / CanvasWidth, image.height() / CanvasHeight);
    const bool color = normalIndex(index) == ColorCamera;
    if (color)
        drawSide(p, frame);
    else
        drawBottom(p, frame);

    const QRectF stamp(12, CanvasHeight - 50, 300, 38);
    p.fillRect(stamp, QColor(0, 0, 0, 170));
    QFont font = p.font();
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(Qt::white);
    // The frame number is padded with zeros to six digits: frame 42 reads "#000042".
    p.drawText(stamp.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("CAM %1 %2  #%3")
                   .arg(normalIndex(index))
                   .arg(color ? QStringLiteral("COLOUR") : QStringLiteral("BOTTOM"))
                   .arg(frame, 6, 10, QLatin1Char('0')));
    return image;
}

int SimulatedCamera::ConnectCamera(int lIndex)
{
    const int index = normalIndex(lIndex);
    // The no-camera fault is checked before the per-camera connect fault and wins over it.
    if (m_noCamera) {
        setLastError(QStringLiteral("No camera was found."));
        return 0;
    }
    if (m_connectFails[index]) {
        setLastError(QStringLiteral("The %1 camera does not answer.").arg(cameraName(index)));
        return 0;
    }
    setLastError({});
    // cameraChanged is emitted only when the index differs; reconnecting the same camera only
    // restarts the frame timer.
    const bool changed = index != m_index;
    m_index = index;
    m_frameTimer.start();
    if (changed)
        emit cameraChanged(index);
    return 1;
}

int SimulatedCamera::capturePicture()
{
    const int request = nextRequest();
    // The request number is taken first, so even a failure returns a number that the later answer
    // carries; a capture is rendered at PictureSize from the current frame.
    if (m_index < 0)
        failLater(request, m_index, QStringLiteral("No camera is live to take a picture with."));
    else if (m_captureFails[m_index])
        failLater(request, m_index, QStringLiteral("The %1 camera could not take a picture.").arg(cameraName(m_index)));
    else
        answerLater(request, m_index, renderFrame(m_index, m_frame));
    return request;
}

QWidget *SimulatedCamera::liveView()
{
    // The view is created once, on first request, and sized straight away to the preview limits.
    if (!m_view) {
        m_view = new LiveView(*this);
        previewChanged();
    }
    return m_view;
}

void SimulatedCamera::previewChanged()
{
    if (!m_view)
        return;
    m_view->setMaximumSize(PreviewMaxWidth(), PreviewMaxHeight());
    m_view->resize(PreviewMaxWidth(), PreviewMaxHeight());
    m_view->update();
}

} // namespace sd
