#include "Shape.h"

#include <QPainter>

namespace sd::ui {

Shape::Shape(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    // Touches go to the labels lying on the shape, or through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setBorderColor(const QColor &color)
{
    m_border = color;
    update();
}

void Shape::setBackColor(const QColor &color)
{
    m_back = color;
    update();
}

void Shape::setBorderWidth(int width)
{
    m_borderWidth = width;
    update();
}

void Shape::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

void Shape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_filled)
        painter.fillRect(rect(), m_back);
    if (m_borderWidth <= 0)
        return;
    // The border lies inside the shape's rectangle.
    const int w = m_borderWidth;
    painter.fillRect(0, 0, width(), w, m_border);
    painter.fillRect(0, height() - w, width(), w, m_border);
    painter.fillRect(0, 0, w, height(), m_border);
    painter.fillRect(width() - w, 0, w, height(), m_border);
}

} // namespace sd::ui
