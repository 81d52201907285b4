/*
 * Draws the button symbols into the largest square centred in the given box, in one colour. Every
 * symbol places its points as fractions of that square through at(), so one drawing scales to any
 * box. Stroked symbols take a line width in proportion to the square through strokeFor. Each
 * function that sets a pen or brush saves and restores the painter around it, so the caller's
 * painter state is unchanged afterwards; filledPolygon and arrowHead, which several symbols call
 * after their own restore, do the same.
 */
#include "Symbols.h"

#include "Canvas.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace sd::assets::symbols {

namespace {

// The square of side s centred in `box`, and a pen scaled to it.
QRectF square(const QRectF &box)
{
    // For a 40 x 24 box, s is 24 and the square is 24 x 24, centred, so a symbol keeps its shape
    // in wide or tall boxes.
    const qreal s = std::min(box.width(), box.height());
    return {box.center().x() - s / 2, box.center().y() - s / 2, s, s};
}

QPen strokeFor(const QRectF &sq, const QColor &colour, qreal share = 0.09)
{
    // The width is `share` of the square's side with a floor of 1.5 pixels. For example, a
    // 20-pixel square at 0.09 gives 1.8, and a 12-pixel one gives 1.5 instead of 1.08.
    return QPen(colour, std::max(1.5, sq.width() * share), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A point given in shares of the square (0..1 each way).
QPointF at(const QRectF &sq, qreal x, qreal y)
{
    // (0, 0) is the square's top left and (1, 1) its bottom right, with y growing downwards.
    return {sq.left() + sq.width() * x, sq.top() + sq.height() * y};
}

void filledPolygon(QPainter &painter, const QPolygonF &polygon, const QColor &colour)
{
    painter.save();
    // The outline is in the fill colour with round joins, so the shape reads as one solid piece.
    painter.setPen(QPen(colour, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colour);
    painter.drawPolygon(polygon);
    painter.restore();
}

void arrowHead(QPainter &painter, const QPointF &tip, qreal angle, qreal size, const QColor &colour)
{
    // Draws a filled triangle with its point at tip, pointing along angle in radians, 0 being
    // towards +x and M_PI towards -x. The base lies size behind the tip and is 1.2 times size
    // wide. With angle 0, back is (1, 0) and side is (0, 1), so the base corners are tip + (-size,
    // 0.6 size) and tip + (-size, -0.6 size).
    const QPointF back(std::cos(angle), std::sin(angle));
    const QPointF side(-back.y(), back.x());
    filledPolygon(painter, QPolygonF{tip, tip - back * size + side * size * 0.6, tip - back * size - side * size * 0.6},
                  colour);
}

} // namespace

void disk(QPainter &painter, const QRectF &box, const QColor &colour)
{
    // The square is inset by 2 pixels. The body is the square with its top right corner cut off,
    // and an upper and a lower window are subtracted from it so they show through as holes.
    const QRectF sq = square(box).adjusted(2, 2, -2, -2);
    QPainterPath body;
    body.moveTo(at(sq, 0.08, 0.08));
    body.lineTo(at(sq, 0.76, 0.08));
    body.lineTo(at(sq, 0.92, 0.24));
    body.lineTo(at(sq, 0.92, 0.92));
    body.lineTo(at(sq, 0.08, 0.92));
    body.closeSubpath();
    QPainterPath holes;
    holes.addRect(QRectF(at(sq, 0.26, 0.08), at(sq, 0.68, 0.36)));
    holes.addRect(QRectF(at(sq, 0.22, 0.56), at(sq, 0.78, 0.92)));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(body.subtracted(holes));
    // Drawn after the subtraction, so this bar sits inside the upper hole: 0.54 to 0.63 across
    // within 0.26 to 0.68, and 0.13 to 0.31 down within 0.08 to 0.36.
    painter.drawRect(QRectF(at(sq, 0.54, 0.13), at(sq, 0.63, 0.31)));
    painter.restore();
}

void arrowLeft(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    // The head's base is at 0.62 and the shaft starts at 0.6, so head and shaft overlap and join
    // with no gap; arrowRight mirrors this with base 0.38 and shaft ending at 0.4.
    filledPolygon(painter, QPolygonF{at(sq, 0.12, 0.5), at(sq, 0.62, 0.12), at(sq, 0.62, 0.88)}, colour);
    painter.fillRect(QRectF(at(sq, 0.6, 0.36), at(sq, 0.9, 0.64)), colour);
}

void arrowRight(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    filledPolygon(painter, QPolygonF{at(sq, 0.88, 0.5), at(sq, 0.38, 0.12), at(sq, 0.38, 0.88)}, colour);
    painter.fillRect(QRectF(at(sq, 0.1, 0.36), at(sq, 0.4, 0.64)), colour);
}

void magnifier(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    painter.save();
    painter.setPen(strokeFor(sq, colour, 0.11));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at(sq, 0.42, 0.42), sq.width() * 0.26, sq.width() * 0.26);
    painter.setPen(strokeFor(sq, colour, 0.16));
    painter.drawLine(at(sq, 0.62, 0.62), at(sq, 0.88, 0.88));
    painter.restore();
}

void power(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    painter.save();
    painter.setPen(strokeFor(sq, colour, 0.11));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring(at(sq, 0.16, 0.18), at(sq, 0.84, 0.86));
    // Qt arc angles are in sixteenths of a degree, with 0 at three o'clock and positive values
    // anticlockwise.
    painter.drawArc(ring, 120 * 16, -240 * 16);
    // The line runs from above the ring's top at 0.18 down to 0.48, just short of the ring's
    // centre at 0.52.
    painter.drawLine(at(sq, 0.5, 0.08), at(sq, 0.5, 0.48));
    painter.restore();
}

void warning(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    painter.save();
    painter.setPen(strokeFor(sq, colour, 0.09));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF{at(sq, 0.5, 0.08), at(sq, 0.94, 0.88), at(sq, 0.06, 0.88)});
    painter.setPen(strokeFor(sq, colour, 0.11));
    painter.drawLine(at(sq, 0.5, 0.36), at(sq, 0.5, 0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The dot at 0.74 sits below the stroke that ends at 0.6, leaving a gap between them.
    painter.drawEllipse(at(sq, 0.5, 0.74), sq.width() * 0.06, sq.width() * 0.06);
    painter.restore();
}

void clock(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    painter.save();
    painter.setPen(strokeFor(sq, colour, 0.09));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at(sq, 0.5, 0.5), sq.width() * 0.4, sq.width() * 0.4);
    painter.drawLine(at(sq, 0.5, 0.5), at(sq, 0.5, 0.24));
    painter.drawLine(at(sq, 0.5, 0.5), at(sq, 0.7, 0.6));
    painter.restore();
}

void chevrons(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    painter.save();
    painter.setPen(strokeFor(sq, colour, 0.13));
    painter.setBrush(Qt::NoBrush);
    // Two open V shapes, each 0.3 wide, with left ends at 0.18 and 0.48, so the second one's point
    // reaches 0.78.
    for (qreal x : {0.18, 0.48}) {
        painter.drawPolyline(QPolygonF{at(sq, x, 0.18), at(sq, x + 0.3, 0.5), at(sq, x, 0.82)});
    }
    painter.restore();
}

void again(QPainter &painter, const QRectF &box, const QColor &colour)
{
    // Three quarters of a circle from twelve o'clock round to three, the head
    // at twelve pointing clockwise.
    const QRectF sq = square(box);
    painter.save();
    painter.setPen(strokeFor(sq, colour, 0.1));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring(at(sq, 0.16, 0.18), at(sq, 0.84, 0.86));
    painter.drawArc(ring, 90 * 16, 270 * 16);
    painter.restore();
    // The tip is 0.16 of the side right of the ring's top centre, so the base, 0.24 behind it,
    // reaches 0.08 left of the centre, over the end of the arc at twelve.
    arrowHead(painter, QPointF(ring.center().x() + sq.width() * 0.16, ring.top()), 0, sq.width() * 0.24, colour);
}

void camera(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    QPainterPath body;
    body.addRoundedRect(QRectF(at(sq, 0.06, 0.28), at(sq, 0.94, 0.86)), sq.width() * 0.08, sq.width() * 0.08);
    body.addRect(QRectF(at(sq, 0.34, 0.16), at(sq, 0.66, 0.3)));
    QPainterPath lens;
    lens.addEllipse(at(sq, 0.5, 0.56), sq.width() * 0.2, sq.width() * 0.2);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // simplified() merges the body and its top bump into one outline before the lens circle is cut
    // out. The 0.11 disc is then drawn back inside the 0.2 hole, leaving a ring of background
    // around it.
    painter.drawPath(body.simplified().subtracted(lens));
    painter.drawEllipse(at(sq, 0.5, 0.56), sq.width() * 0.11, sq.width() * 0.11);
    painter.restore();
}

void swap(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    painter.save();
    painter.setPen(strokeFor(sq, colour, 0.1));
    painter.drawLine(at(sq, 0.1, 0.32), at(sq, 0.7, 0.32));
    painter.drawLine(at(sq, 0.3, 0.68), at(sq, 0.9, 0.68));
    painter.restore();
    // Each head of size 0.26 has its base at 0.66 or 0.34, overlapping the line ends at 0.7 and
    // 0.3 so the strokes meet the heads.
    arrowHead(painter, at(sq, 0.92, 0.32), 0, sq.width() * 0.26, colour);
    arrowHead(painter, at(sq, 0.08, 0.68), M_PI, sq.width() * 0.26, colour);
}

void check(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    // Inset 8 % of the side left and right and 12 % top and bottom; the line width is 13 % of the
    // side, never under 2.
    drawCheckMark(painter, sq.adjusted(sq.width() * 0.08, sq.width() * 0.12, -sq.width() * 0.08, -sq.width() * 0.12),
                  colour, std::max(2.0, sq.width() * 0.13));
}

void person(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    QPainterPath shoulders;
    shoulders.moveTo(at(sq, 0.12, 0.96));
    shoulders.cubicTo(at(sq, 0.12, 0.58), at(sq, 0.88, 0.58), at(sq, 0.88, 0.96));
    shoulders.closeSubpath();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(at(sq, 0.5, 0.32), sq.width() * 0.2, sq.width() * 0.2);
    painter.drawPath(shoulders);
    painter.restore();
}

void document(QPainter &painter, const QRectF &box, const QColor &colour)
{
    const QRectF sq = square(box);
    QPainterPath sheet;
    sheet.moveTo(at(sq, 0.2, 0.06));
    sheet.lineTo(at(sq, 0.62, 0.06));
    sheet.lineTo(at(sq, 0.82, 0.26));
    sheet.lineTo(at(sq, 0.82, 0.94));
    sheet.lineTo(at(sq, 0.2, 0.94));
    sheet.closeSubpath();
    painter.save();
    painter.setPen(strokeFor(sq, colour, 0.07));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(sheet);
    // The three text lines run from 0.32 to 0.7, inside the sheet's edges at 0.2 and 0.82.
    for (qreal y : {0.42, 0.58, 0.74})
        painter.drawLine(at(sq, 0.32, y), at(sq, 0.7, y));
    painter.restore();
}

} // namespace sd::assets::symbols
