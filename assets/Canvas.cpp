/*
 * Shared drawing kit for the picture generators: a theme built once from the station Palette,
 * canvases and painter setup, text fitted into boxes, button faces, keys, dimming, and Scatter, a
 * seeded random source. Pictures are made by calling canvas, then beginPainting, then these
 * helpers, and ending the painter before the image is used. theme() is the shared state: every
 * helper that needs a colour reads it. Scatter gives the same sequence for the same seed, which is
 * what keeps scattered art identical between runs.
 */
#include "Canvas.h"

#include "station/Palette.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace sd::assets {

namespace {

QColor fromPalette(const Rgb &rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

Theme makeTheme()
{
    Palette palette;
    // Init_Colors fills the palette fields and must run before any of them is read. The other
    // colours below are fixed here rather than taken from the palette.
    palette.Init_Colors();
    Theme t;
    t.window = fromPalette(palette.clr_Window);
    t.panel = fromPalette(palette.clr_Panel);
    t.panelBorder = fromPalette(palette.clr_Panel_Border);
    t.muted = fromPalette(palette.clr_Muted);
    t.list = fromPalette(palette.clr_List);
    t.accent = fromPalette(palette.clr_Accent);
    t.text = fromPalette(palette.clr_Text);
    t.ink = QColor(20, 24, 28);
    t.offFace = QColor(36, 72, 108);
    t.offEdge = QColor(130, 165, 200);
    t.idleFace = QColor(66, 71, 76);
    t.idleEdge = QColor(104, 110, 116);
    t.idleText = QColor(138, 144, 150);
    // Ready is the accent colour itself, so a change to the palette accent moves both.
    t.ready = t.accent;
    t.done = QColor(65, 203, 81);
    // The slot border colours of the rack screen where a priority has one.
    t.rush = QColor(250, 79, 176);
    t.critical = QColor(255, 165, 0);
    t.urgent = QColor(80, 190, 255);
    t.retest = QColor(249, 254, 101);
    t.allPriorities = QColor(230, 232, 235);
    t.go = QColor(46, 160, 67);
    t.stop = QColor(196, 58, 48);
    t.keyFace = QColor(58, 66, 74);
    t.keyEdge = QColor(132, 142, 152);
    t.dialog = QColor(30, 36, 42);
    return t;
}

// Widest line and total height of `lines` in `font`.
QSizeF textExtent(const QStringList &lines, const QFont &font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Height is one full line plus a line spacing for each further line; an empty string still
    // counts as one line.
    const qreal height = metrics.ascent() + metrics.descent() + (lines.size() - 1) * metrics.lineSpacing();
    return {widest, height};
}

} // namespace

const Theme &theme()
{
    // Built on the first call and shared after that; C++ makes the initialisation of a
    // function-local static happen once, even under concurrent first calls.
    static const Theme instance = makeTheme();
    return instance;
}

QRectF twips(double left, double top, double width, double height)
{
    constexpr double perPixel = 15.0;
    // Converts twips at 15 per pixel; a 1695 × 735 twip button becomes 113 × 49 px.
    return {left / perPixel, top / perPixel, width / perPixel, height / perPixel};
}

QImage canvas(int width, int height, const QColor &fill)
{
    // RGB32 has no alpha channel, so the fill and all later painting end up opaque.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void beginPainting(QPainter &painter, QImage &image)
{
    painter.begin(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

// The pixel size is rounded and kept at least 1, so tiny scaled sizes still make a valid font.
QFont uiFont(qreal pixelSize, bool bold, bool narrow)
{
    QFont font(narrow ? QStringLiteral("Liberation Sans Narrow") : QStringLiteral("Liberation Sans"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void drawText(QPainter &painter, const QRectF &box, const QString &text, QFont font, const QColor &colour,
              Qt::Alignment alignment)
{
    // Lines are split on '\n'. The font shrinks one pixel at a time until the block fits, stopping
    // at 6 px, so text that fits at no size overflows at 6 px. A font set in points reports a
    // pixel size of -1 and is never shrunk.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QSizeF extent = textExtent(lines, font);
    while ((extent.width() > box.width() || extent.height() > box.height()) && font.pixelSize() > 6) {
        font.setPixelSize(font.pixelSize() - 1);
        extent = textExtent(lines, font);
    }

    const QFontMetricsF metrics(font);
    // Centred vertically unless AlignTop or AlignBottom is given. Each line is centred
    // horizontally on its own unless AlignLeft or AlignRight is given.
    qreal top = box.top() + (box.height() - extent.height()) / 2;
    if (alignment & Qt::AlignTop)
        top = box.top();
    else if (alignment & Qt::AlignBottom)
        top = box.bottom() - extent.height();

    QPainterPath path;
    qreal baseline = top + metrics.ascent();
    for (const QString &line : lines) {
        const qreal width = metrics.horizontalAdvance(line);
        qreal left = box.left() + (box.width() - width) / 2;
        if (alignment & Qt::AlignLeft)
            left = box.left();
        else if (alignment & Qt::AlignRight)
            left = box.right() - width;
        // Text becomes a path filled without a pen, so it is drawn with the brush in the given
        // colour.
        path.addText(QPointF(left, baseline), font, line);
        baseline += metrics.lineSpacing();
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(path);
    painter.restore();
}

void drawVerticalText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                      const QColor &colour)
{
    painter.save();
    painter.translate(box.center());
    // Turning by -90° makes the text read from bottom to top. The box is rebuilt with width and
    // height swapped and centred on the origin, so the text fits the turned space.
    painter.rotate(-90);
    const QRectF turned(-box.height() / 2, -box.width() / 2, box.height(), box.width());
    drawText(painter, turned, text, font, colour);
    painter.restore();
}

ButtonFace faceFor(Look look)
{
    const Theme &t = theme();
    switch (look) {
    case Look::On:
        return {t.accent, t.text, t.ink, 3};
    case Look::Off:
        return {t.offFace, t.offEdge, t.text, 2};
    case Look::Idle:
        return {t.idleFace, t.idleEdge, t.idleText, 1.5};
    }
    // Reached only for a Look value outside the three cases; it falls back to the Off face.
    return {t.offFace, t.offEdge, t.text, 2};
}

void drawButtonFace(QPainter &painter, const QRectF &box, const ButtonFace &face, qreal radius)
{
    painter.save();
    painter.setPen(QPen(face.edge, face.edgeWidth));
    painter.setBrush(face.fill);
    const qreal half = face.edgeWidth / 2;
    // A pen is stroked centred on the outline, so insetting by half its width keeps the whole edge
    // inside the box.
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), radius, radius);
    painter.restore();
}

QImage symbolButton(QSize size, const ButtonFace &face, const QString &label, const SymbolPainter &symbol,
                    Arrangement arrangement, qreal labelPixels)
{
    QImage image = canvas(size.width(), size.height(), theme().window);
    QPainter painter;
    beginPainting(painter, image);
    const QRectF box(QPointF(0, 0), QSizeF(size));
    drawButtonFace(painter, box, face);
    // In Stacked mode a label strip 1.2 × labelPixels high goes at the bottom and the symbol gets
    // the rest, less 1 px; a 60 × 56 button with 10 px labels leaves a 48 × 33 symbol box. An
    // empty label gives the symbol the whole inner box. Otherwise the symbol is a square as tall
    // as the inner box, with the label 6 px to its right.
    const QRectF inner = box.adjusted(6, 5, -6, -5);
    if (arrangement == Arrangement::Stacked) {
        const qreal labelHeight = label.isEmpty() ? 0 : labelPixels * 1.2;
        symbol(painter, QRectF(inner.left(), inner.top(), inner.width(), inner.height() - labelHeight - 1), face.label);
        if (!label.isEmpty())
            drawText(painter, QRectF(inner.left(), inner.bottom() - labelHeight, inner.width(), labelHeight), label,
                     uiFont(labelPixels), face.label);
    } else {
        const qreal side = inner.height();
        symbol(painter, QRectF(inner.left(), inner.top(), side, side), face.label);
        drawText(painter, QRectF(inner.left() + side + 6, inner.top(), inner.width() - side - 6, inner.height()),
                 label, uiFont(labelPixels), face.label, Qt::AlignLeft | Qt::AlignVCenter);
    }
    painter.end();
    return image;
}

KeyStyle neutralKey()
{
    return {theme().keyFace, theme().keyEdge, theme().text};
}

KeyStyle colouredKey(const QColor &face)
{
    // Faces lighter than 0.6 get the dark ink label and darker faces the light text colour, so the
    // label contrasts with the face.
    const bool light = face.lightnessF() > 0.6;
    return {face, face.lighter(150), light ? theme().ink : theme().text};
}

void drawKey(QPainter &painter, const QRectF &area, const QString &label, const KeyStyle &style,
             qreal fontPixels, qreal inset)
{
    const QRectF face = area.adjusted(inset, inset, -inset, -inset);
    // The corner radius is a fifth of the face's shorter side, up to 8.
    const qreal radius = std::min(8.0, std::min(face.width(), face.height()) / 5);
    painter.save();
    // A darker lip under the face gives the key its depth.
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.face.darker(200));
    // The lip is the face at half brightness, shifted 2 px down and drawn first, so it shows only
    // below the face.
    painter.drawRoundedRect(face.translated(0, 2), radius, radius);
    painter.setPen(QPen(style.edge, 1.5));
    painter.setBrush(style.face);
    painter.drawRoundedRect(face.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    painter.restore();
    drawText(painter, face.adjusted(3, 2, -3, -2), label, uiFont(fontPixels), style.label);
}

QImage dimmed(const QImage &image, const QColor &background)
{
    QImage grey = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int level = qGray(row[x]);
            // Each channel is 45% of the pixel's grey level plus 55% of the background channel.
            // With grey 200 and background red 30, red becomes (9000 + 1650) / 100 = 106.
            const auto mix = [&](int b) { return (level * 45 + b * 55) / 100; };
            row[x] = qRgb(mix(background.red()), mix(background.green()), mix(background.blue()));
        }
    }
    return grey;
}

void drawCheckMark(QPainter &painter, const QRectF &box, const QColor &colour, qreal width)
{
    QPainterPath tick;
    // The three points are fractions of box, so the tick scales with its box: down to the low
    // point at 40% across, then up to the upper right.
    tick.moveTo(box.left() + box.width() * 0.12, box.top() + box.height() * 0.55);
    tick.lineTo(box.left() + box.width() * 0.40, box.top() + box.height() * 0.82);
    tick.lineTo(box.left() + box.width() * 0.90, box.top() + box.height() * 0.18);
    painter.save();
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.restore();
}

Scatter::Scatter(std::uint64_t seed)
    : m_state(seed)
{
}

double Scatter::uniform()
{
    // splitmix64
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    // The state advances by the same constant on each call, so a given seed always yields the same
    // sequence.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The 53 bits left after the shift are scaled into [0, 1), so 1 is never returned.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

double Scatter::between(double low, double high)
{
    // The result lies in [low, high), or (high, low] when low is greater than high.
    return low + (high - low) * uniform();
}

QPointF Scatter::inDisc(const QPointF &centre, double radius)
{
    const double angle = between(0, 2 * M_PI);
    // Taking the square root of the distance spreads points evenly by area instead of crowding
    // them near the centre. Each call uses two draws.
    const double distance = radius * std::sqrt(uniform());
    return centre + QPointF(distance * std::cos(angle), distance * std::sin(angle));
}

} // namespace sd::assets
