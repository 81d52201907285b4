/*
 * Turns a press and a release on a transparent label into one touched signal, and places such
 * labels by design twips. The flag set on press is true only for a left-button press, and any
 * release clears it.
 */
#include "TouchArea.h"

#include "Look.h"

#include <QMouseEvent>

namespace sd::ui {

TouchArea::TouchArea(const QString &name, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void TouchArea::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TouchArea::mouseReleaseEvent(QMouseEvent *event)
{
    // position() is in this widget's own coordinates, so rect(), which starts at 0,0, is the right
    // frame for the test.
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    if (wasPressed && inside && event->button() == Qt::LeftButton)
        emit touched();
}

TouchArea *touchAreaAt(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *area = new TouchArea(name, parent);
    placeTwips(area, left, top, width, height);
    return area;
}

} // namespace sd::ui
