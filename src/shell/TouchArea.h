#pragma once

#include <QLabel>

namespace sd::ui {

// A transparent label lying over a key painted on a window's picture; a
// touch (or click) that starts and ends on it emits `touched`. Its tag says
// what the key does.
class TouchArea : public QLabel
{
    Q_OBJECT

public:
    explicit TouchArea(const QString &name, QWidget *parent);

    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

signals:
    void touched();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_tag;
    bool m_pressed = false;
};

// A touch area at a design position in twips.
TouchArea *touchAreaAt(QWidget *parent, const QString &name, int left, int top, int width, int height);

} // namespace sd::ui
