#pragma once

#include <QColor>
#include <QWidget>

namespace sd::ui {

// A rectangle with a border and a back colour, drawn behind the labels that
// lie on it. With a transparent fill only the border is drawn.
class Shape : public QWidget
{
    Q_OBJECT

public:
    explicit Shape(const QString &name, QWidget *parent);

    QColor BorderColor() const { return m_border; }
    void setBorderColor(const QColor &color);
    QColor BackColor() const { return m_back; }
    void setBackColor(const QColor &color);
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    bool isFilled() const { return m_filled; }
    void setFilled(bool filled);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_border = Qt::black;
    QColor m_back = Qt::white;
    int m_borderWidth = 1;
    bool m_filled = true;
};

} // namespace sd::ui
