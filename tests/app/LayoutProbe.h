#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace sd::test {

// What a technician sees of the station window, read from its widgets and
// its rendered pixels: the shown controls with their places on the screen,
// which of them take touches and which carry text, and the contrast of each
// text against what it stands on.
struct ShownControl
{
    QWidget *widget = nullptr;
    QString name;
    QRect rect;     // on the screen
    QRect textRect; // where its text is drawn; empty without text
    bool touch = false;
    bool picture = false;
    bool background = false; // a panel or picture other controls lie on
};

class LayoutProbe
{
public:
    explicit LayoutProbe(QWidget &stationWindow);

    const QList<ShownControl> &controls() const { return m_controls; }
    // Pairs of shown controls that overlap without one lying wholly on the
    // other, as "a / b".
    QStringList overlaps() const;
    // Texts drawn over other texts or over a picture they do not lie on.
    QStringList textOverText() const;
    // Texts whose width or height is larger than their label's: cut.
    QStringList cutTexts() const;
    // The rectangle all shown controls cover.
    QRect boundingBox() const;
    // The share of the cells of a columns x rows grid over the window whose
    // rendered pixels hold anything: more than a sliver of them differs
    // from the cell's plainest colour.
    double gridUse(int columns, int rows) const;
    // The contrast of a control's text against the colour most of its
    // rectangle shows, from the rendered pixels: 1 to 21.
    double contrast(const ShownControl &control) const;

private:
    QWidget &m_window;
    QImage m_pixels;
    QList<ShownControl> m_controls;
};

} // namespace sd::test
