#pragma once

// Drawing helpers shared by every family of pictures: the colours, the text
// (drawn as outlines so that no font hinting setting of the machine changes a
// pixel), the three looks of a button, keys over touch areas and a small
// seeded random source for reproducible scatter.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>

namespace sd::assets {

// The interface's palette plus the colours of states, priorities and keys.
struct Theme
{
    QColor window, panel, panelBorder, muted, list, accent, text; // the interface's palette
    QColor ink;          // dark text on lit faces
    QColor offFace, offEdge;   // a button that can be used
    QColor idleFace, idleEdge, idleText; // a button with nothing to act on
    QColor ready, done;  // category status
    QColor rush, critical, urgent, retest, allPriorities;
    QColor go, stop;     // affirmative and cancelling keys
    QColor keyFace, keyEdge; // neutral keys of the dialogs
    QColor dialog;       // body of the dialogs
};
const Theme &theme();

// The state of a button picture.
enum class Look { On, Off, Idle };

// Dialog positions are given in twips; pictures are drawn at 15 twips per pixel.
QRectF twips(double left, double top, double width, double height);

// A new opaque picture filled with `fill`.
QImage canvas(int width, int height, const QColor &fill);

// A painter with antialiasing on, ready to draw into `image`.
void beginPainting(QPainter &painter, QImage &image);

// Liberation Sans (or its narrow cut) at a pixel size.
QFont uiFont(qreal pixelSize, bool bold = true, bool narrow = false);

// Draws `text` (lines split at '\n') inside `box` with the given alignment.
// The font shrinks until the text fits the box.
void drawText(QPainter &painter, const QRectF &box, const QString &text, QFont font, const QColor &colour,
              Qt::Alignment alignment = Qt::AlignCenter);

// Text turned a quarter to the left, read from bottom to top, centred in `box`.
void drawVerticalText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                      const QColor &colour);

// The face of a button picture: its fill, its edge and the colour of what
// is drawn on it.
struct ButtonFace
{
    QColor fill;
    QColor edge;
    QColor label;
    qreal edgeWidth = 2;
};

// On is lit (accent fill, dark label, white edge); Off is ready to be used
// (steel blue, white label); Idle has nothing to act on (flat grey, grey label).
ButtonFace faceFor(Look look);

// A face filling `box`.
void drawButtonFace(QPainter &painter, const QRectF &box, const ButtonFace &face, qreal radius = 8);

// A whole button picture: the face, a symbol and a label. Stacked puts the
// symbol over the label, SideBySide puts it at the left.
enum class Arrangement { Stacked, SideBySide };
using SymbolPainter = std::function<void(QPainter &painter, const QRectF &box, const QColor &colour)>;
QImage symbolButton(QSize size, const ButtonFace &face, const QString &label, const SymbolPainter &symbol,
                    Arrangement arrangement, qreal labelPixels = 14);

// A painted key lying under a touch area: a rounded face inset from the
// area, its label centred on it.
struct KeyStyle
{
    QColor face;
    QColor edge;
    QColor label;
};
KeyStyle neutralKey();
KeyStyle colouredKey(const QColor &face);
void drawKey(QPainter &painter, const QRectF &area, const QString &label, const KeyStyle &style,
             qreal fontPixels, qreal inset = 3);

// The same picture in grey and dimmed, for a button with nothing to act on.
QImage dimmed(const QImage &image, const QColor &background);

// Round check mark and other small marks.
void drawCheckMark(QPainter &painter, const QRectF &box, const QColor &colour, qreal width);

// A small seeded random source; the same seed gives the same numbers on
// every machine (the standard distributions do not promise that).
class Scatter
{
public:
    explicit Scatter(std::uint64_t seed);
    double uniform();                       // [0, 1)
    double between(double low, double high); // [low, high)
    QPointF inDisc(const QPointF &centre, double radius);

private:
    std::uint64_t m_state;
};

} // namespace sd::assets
