#pragma once

// The small symbols drawn on buttons, each filling the square centred in
// `box` in one colour, so that the same symbol reads the same on every face.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace sd::assets::symbols {

void disk(QPainter &painter, const QRectF &box, const QColor &colour);       // save
void arrowLeft(QPainter &painter, const QRectF &box, const QColor &colour);  // previous
void arrowRight(QPainter &painter, const QRectF &box, const QColor &colour); // next, marker
void magnifier(QPainter &painter, const QRectF &box, const QColor &colour);  // find
void power(QPainter &painter, const QRectF &box, const QColor &colour);      // exit
void warning(QPainter &painter, const QRectF &box, const QColor &colour);    // critical
void clock(QPainter &painter, const QRectF &box, const QColor &colour);      // urgent (old samples)
void chevrons(QPainter &painter, const QRectF &box, const QColor &colour);   // rush
void again(QPainter &painter, const QRectF &box, const QColor &colour);      // retest
void camera(QPainter &painter, const QRectF &box, const QColor &colour);     // take picture
void swap(QPainter &painter, const QRectF &box, const QColor &colour);       // swap view
void check(QPainter &painter, const QRectF &box, const QColor &colour);      // all normal
void person(QPainter &painter, const QRectF &box, const QColor &colour);     // login
void document(QPainter &painter, const QRectF &box, const QColor &colour);   // work instructions

} // namespace sd::assets::symbols
