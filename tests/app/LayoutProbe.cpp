/*
 * Snapshots the station window once and answers layout questions from that snapshot. The
 * constructor grabs the rendered pixels and records each named, visible, non-window descendant
 * that is not a direct child as a ShownControl: its screen rectangle, the rectangle its text is
 * drawn in, and whether it takes touches, shows a picture or is a background. overlaps and
 * textOverText compare controls pairwise, cutTexts measures labels, and gridUse and contrast read
 * the grabbed pixels. Changes to the window after construction are not seen until a new probe is
 * built.
 */
#include "LayoutProbe.h"

#include "shell/Shape.h"
#include "shell/TouchArea.h"
#include "support/Pixels.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace sd::test {

namespace {

// Relative luminance of an sRGB colour: each channel is linearised, then weighted; white gives
// 1.0, black 0.0.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// Contrast ratio in either order: white against black gives 1.05 / 0.05 = 21, a colour against
// itself gives 1.
double contrastOf(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString textOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text().trimmed();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text().trimmed();
    return {};
}

// Where a widget draws its text, in its own coordinates.
QRect drawnText(const QWidget *widget, const QString &text)
{
    // Labels are measured with their own alignment and word wrap inside their contents rectangle;
    // other widgets are assumed to centre their text in their whole rectangle.
    const QFontMetrics metrics(widget->font());
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        return metrics.boundingRect(label->contentsRect(), flags, label->text());
    }
    return metrics.boundingRect(widget->rect(), Qt::AlignCenter, text);
}

bool isPicture(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && !label->pixmap().isNull();
}

bool wholly(const QRect &outer, const QRect &inner)
{
    return outer.contains(inner);
}

// Two rectangles sharing pixels without one holding the other.
bool partly(const QRect &a, const QRect &b)
{
    // A 10 x 10 square at (0, 0) and one at (5, 5) count; a square lying inside another does not.
    return a.intersects(b) && !wholly(a, b) && !wholly(b, a);
}

// What of a control is seen: a label's text where it has one and no
// picture, else its whole rectangle.
QRect seenRect(const ShownControl &c)
{
    return !c.picture && !c.textRect.isEmpty() && qobject_cast<const QLabel *>(c.widget) ? c.textRect : c.rect;
}

} // namespace

LayoutProbe::LayoutProbe(QWidget &stationWindow)
    : m_window(stationWindow)
    , m_pixels(stationWindow.grab().toImage().convertToFormat(QImage::Format_RGB32))
{
    // findChildren searches recursively, so controls nested inside panels are found too.
    for (QWidget *widget : stationWindow.findChildren<QWidget *>()) {
        // The station's windows themselves are not controls: what they hold is.
        if (widget->parentWidget() == &stationWindow || widget->objectName().isEmpty()
            || !widget->isVisibleTo(&stationWindow) || widget->isWindow())
            continue;
        ShownControl c;
        c.widget = widget;
        c.name = widget->objectName();
        c.rect = QRect(widget->mapTo(&stationWindow, QPoint(0, 0)), widget->size());
        const QString text = textOf(widget);
        if (!text.isEmpty())
            c.textRect = drawnText(widget, text).translated(c.rect.topLeft()).intersected(c.rect.adjusted(-2, -2, 2, 2));
        // A control takes touches when it is a touch area or button that does not pass mouse
        // events through.
        c.touch = (qobject_cast<ui::TouchArea *>(widget) || qobject_cast<QAbstractButton *>(widget))
                  && !widget->testAttribute(Qt::WA_TransparentForMouseEvents);
        c.picture = isPicture(widget);
        c.background = qobject_cast<ui::Shape *>(widget) != nullptr;
        m_controls.append(c);
    }
}

QStringList LayoutProbe::overlaps() const
{
    // A label with neither text nor picture (a touch area, an empty line)
    // is not seen: a touch only must not share its place with another.
    const auto seen = [](const ShownControl &c) {
        // Any control that is not a label is always seen.
        return c.picture || !c.textRect.isEmpty() || !qobject_cast<const QLabel *>(c.widget);
    };
    QStringList found;
    for (qsizetype i = 0; i < m_controls.size(); ++i) {
        for (qsizetype j = i + 1; j < m_controls.size(); ++j) {
            const ShownControl &a = m_controls.at(i);
            const ShownControl &b = m_controls.at(j);
            // Touches clash over their whole rectangles; seen controls only over what is seen of
            // them, and backgrounds are left out because other controls lie on them.
            const bool bothTouch = a.touch && b.touch && partly(a.rect, b.rect);
            const bool bothSeen = seen(a) && seen(b) && !a.background && !b.background
                                  && partly(seenRect(a), seenRect(b));
            if (bothTouch || bothSeen)
                found.append(a.name + QStringLiteral(" / ") + b.name);
        }
    }
    return found;
}

QStringList LayoutProbe::textOverText() const
{
    QStringList found;
    for (const ShownControl &text : m_controls) {
        if (text.textRect.isEmpty())
            continue;
        for (const ShownControl &other : m_controls) {
            // A text lying on its own container is not a clash, so the control itself and its
            // ancestors are skipped.
            if (other.widget == text.widget || other.widget->isAncestorOf(text.widget))
                continue;
            const bool overText = !other.textRect.isEmpty() && other.textRect.intersects(text.textRect);
            // A picture that wholly holds the text is one the text stands on, which is allowed.
            const bool overPicture = other.picture && other.rect.intersects(text.textRect)
                                     && !wholly(other.rect, text.textRect);
            if (overText || overPicture)
                found.append(text.name + QStringLiteral(" over ") + other.name);
        }
    }
    return found;
}

QStringList LayoutProbe::cutTexts() const
{
    QStringList found;
    for (const ShownControl &c : m_controls) {
        const auto *label = qobject_cast<const QLabel *>(c.widget);
        if (c.textRect.isEmpty() || !label)
            continue;
        const QString text = label->text();
        const QRect room = label->contentsRect();
        const QRect needed = drawnText(label, text);
        // An ellipsis character means the text was elided; the 1 and 4 pixel allowances absorb
        // rounding in the measured width and height.
        if (text.contains(QChar(0x2026)) || needed.width() > room.width() + 1 || needed.height() > room.height() + 4)
            found.append(c.name + QStringLiteral(": ") + text.simplified());
    }
    return found;
}

QRect LayoutProbe::boundingBox() const
{
    QRect box;
    // Uniting with a null QRect yields the other rectangle, so an empty list gives a null box.
    for (const ShownControl &c : m_controls)
        box = box.united(c.rect);
    return box;
}

double LayoutProbe::gridUse(int columns, int rows) const
{
    int used = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Integer division lets the cells tile the image without gaps: at width 1024 and 8
            // columns, column 0 spans x 0 to 127.
            const QRect cell(QPoint(m_pixels.width() * column / columns, m_pixels.height() * row / rows),
                             QPoint(m_pixels.width() * (column + 1) / columns - 1,
                                    m_pixels.height() * (row + 1) / rows - 1));
            QHash<QRgb, int> counts;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    ++counts[m_pixels.pixel(x, y)];
            int most = 0;
            for (const int count : counts)
                most = std::max(most, count);
            const int all = cell.width() * cell.height();
            // A cell counts as used when more than a fiftieth of its pixels differ from its
            // commonest colour: a 128 x 128 cell has 16384 pixels, so more than 327 must differ.
            if (all - most > all / 50)
                ++used;
        }
    }
    return double(used) / (columns * rows);
}

double LayoutProbe::contrast(const ShownControl &control) const
{
    const QRect area = control.rect.intersected(m_pixels.rect());
    const QRect text = control.textRect.intersected(area);
    // With no text in view, 21, the highest ratio, is returned, so any threshold passes.
    if (text.isEmpty())
        return 21.0;
    // The ground: the colour most pixels of the control show.
    const QRgb ground = sd::test::commonestColour(m_pixels, area);
    // The ink: the text's pixel that stands out most from the ground.
    double best = 1.0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            best = std::max(best, contrastOf(m_pixels.pixel(x, y), ground));
    return best;
}

} // namespace sd::test
