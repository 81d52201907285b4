/*
 * Converts design positions in twips and logical pixels to screen pixels at the station's scale,
 * and sets fonts, colours and pictures. placeTwips stores the twips rectangle on the control as a
 * property and sets its geometry; twipsOf returns the stored twips while the geometry still
 * matches them, and otherwise derives twips from the pixels. place, moveTo and sizeTo work in
 * logical pixels but go through placeTwips, so they store twips as well. Pictures are decoded once
 * and kept in the pixmap cache.
 */
#include "Look.h"

#include "Scale.h"

#include "platform/ImageLookup.h"
#include "station/StationContext.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmapCache>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace sd::ui {

namespace {
const char *const TwipsProperty = "twips";
const char *const PictureProperty = "Picture";
}

int pixels(double twips)
{
    // Twips divided by 15 give logical pixels, which px scales and rounds; 300 twips is 20
    // logical, drawn as 30 pixels at factor 1.5.
    return px(twips / TwipsPerPixel);
}

namespace {

// Screen pixels of a rectangle in twips: its edges rounded, so controls
// that touch in the design touch on the screen.
QRect screenRect(const QRect &twips)
{
    // Worked at factor 1: left 300, width 7365 gives left pixels(300) = 20, right pixels(7665) =
    // 511, so the width is 491.
    const int left = pixels(twips.left());
    const int top = pixels(twips.top());
    return {left, top, pixels(twips.left() + twips.width()) - left, pixels(twips.top() + twips.height()) - top};
}

} // namespace

void placeTwips(QWidget *control, const QRect &twips)
{
    control->setProperty(TwipsProperty, twips);
    control->setGeometry(screenRect(twips));
}

void placeTwips(QWidget *control, int left, int top, int width, int height)
{
    placeTwips(control, QRect(left, top, width, height));
}

QRect twipsOf(const QWidget *control)
{
    const QVariant kept = control->property(TwipsProperty);
    const QRect g = control->geometry();
    // Twips per screen pixel at the current scale; at factor 2 each pixel is 7.5 twips.
    const double perPixel = TwipsPerPixel / Scale::factor();
    const QRect fromPixels(qRound(g.x() * perPixel), qRound(g.y() * perPixel), qRound(g.width() * perPixel),
                           qRound(g.height() * perPixel));
    if (!kept.isValid())
        return fromPixels;
    // A control moved or resized in pixels since keeps no stale twips.
    const QRect twips = kept.toRect();
    // When the geometry differs from what the stored twips give (the control was moved or resized
    // in pixels, or the scale changed), the rectangle derived from pixels wins.
    return screenRect(twips) == g ? twips : fromPixels;
}

void place(QWidget *control, const QRect &logical)
{
    // Logical pixels times 15: (10, 20, 100, 40) is placed as (150, 300, 1500, 600) twips.
    placeTwips(control, logical.x() * TwipsPerPixel, logical.y() * TwipsPerPixel, logical.width() * TwipsPerPixel,
               logical.height() * TwipsPerPixel);
}

void place(QWidget *control, int left, int top, int width, int height)
{
    place(control, QRect(left, top, width, height));
}

QRect logicalOf(const QWidget *control)
{
    const QRect t = twipsOf(control);
    // Each value is rounded to the nearest logical pixel, so twips that are not multiples of 15
    // lose their fraction.
    return {qRound(t.x() / double(TwipsPerPixel)), qRound(t.y() / double(TwipsPerPixel)),
            qRound(t.width() / double(TwipsPerPixel)), qRound(t.height() / double(TwipsPerPixel))};
}

void moveTo(QWidget *control, int left, int top)
{
    // The control keeps its current size and takes the new position; sizeTo does the opposite.
    QRect r = logicalOf(control);
    r.moveTo(left, top);
    place(control, r);
}

void sizeTo(QWidget *control, QSize size)
{
    QRect r = logicalOf(control);
    r.setSize(size);
    place(control, r);
}

QColor color(const Rgb &rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

void Set_Font(QWidget *control, const QString &caption, const QString &fontName, int size, bool bold,
              const QColor &foreColor)
{
    QFont font = control->font();
    font.setFamily(fontName);
    font.setBold(bold);
    QPalette palette = control->palette();
    // All three roles get the colour, so labels, text boxes and buttons all draw their text in it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, foreColor);
    control->setPalette(palette);
    // Points at 96 dots per inch, set in pixels so no display changes them.
    font.setPixelSize(std::max(1, px(size * 96.0 / 72.0)));
    control->setFont(font);
    if (caption.isEmpty())
        return;
    // A control that is neither a label nor a button ignores the caption.
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(caption);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(caption);
}

void installFontSubstitutes()
{
    const QString sans = QStringLiteral("Liberation Sans");
    QFont::insertSubstitution(QStringLiteral("Arial"), sans);
    QFont::insertSubstitution(QStringLiteral("Arial Black"), sans);
    QFont::insertSubstitution(QStringLiteral("Eurostile"), sans);
    QFont::insertSubstitution(QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"));
}

QPixmap stationPicture(const StationContext &station, const QString &name)
{
    // Decoded pictures stay cached while the program runs, under the path
    // the windows ask for, so showing one again reads neither the folder nor
    // the file. All of the station's pictures fit (about 17 MB decoded). A
    // missing picture is looked for again each time, so one put back shows.
    static const bool roomForAll = [] {
        // The limit is in kilobytes (32 MB here) and is never lowered; the static local makes this
        // run only on the first call.
        QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 32 * 1024));
        return true;
    }();
    Q_UNUSED(roomForAll);
    const QString path = station.Images_Path + name;
    const QString key = QStringLiteral("sampledesk:") + path;
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    const QString file = lookupImage(path);
    // A missing file is not cached, so a later call looks for it again.
    if (file.isEmpty())
        return QPixmap();
    picture = QPixmap::fromImage(QImage(file));
    // A file that does not decode gives a null pixmap, which is returned but not cached.
    if (!picture.isNull())
        QPixmapCache::insert(key, picture);
    return picture;
}

void showPicture(QLabel *label, const StationContext &station, const QString &name)
{
    label->setPixmap(stationPicture(station, name));
    label->setScaledContents(true);
    label->setProperty(PictureProperty, name);
}

QString pictureOf(const QLabel *label)
{
    return label->property(PictureProperty).toString();
}

QLabel *dialogBackground(const StationContext &station, QDialog *dialog, const QString &name,
                         const QString &picture, int widthTwips, int heightTwips)
{
    auto *image = new QLabel(dialog);
    image->setObjectName(name);
    showPicture(image, station, picture);
    placeTwips(image, 0, 0, widthTwips, heightTwips);
    // The dialog takes the background's size in screen pixels.
    dialog->setFixedSize(image->size());
    return image;
}

void setBackground(QWidget *window, const QColor &color)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, color);
    window->setPalette(palette);
}

} // namespace sd::ui
