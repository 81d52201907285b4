#pragma once

#include "station/Palette.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

class QDialog;
class QLabel;
class QWidget;

namespace sd {

class StationContext;

namespace ui {

// Window designs are measured in twips, 15 to a logical pixel (96 logical
// dots per inch), whatever the display reports; the station draws logical
// pixels at its one scale (Scale.h).
constexpr int TwipsPerPixel = 15;
// Screen pixels of a length in twips.
int pixels(double twips);

// Places a control at a design position in twips. The twips are kept on the
// control, so positions computed from other controls never drift by the
// rounding to pixels.
void placeTwips(QWidget *control, int left, int top, int width, int height);
void placeTwips(QWidget *control, const QRect &twips);
// The control's position in twips as last placed (its pixels times 15 when
// it was never placed in twips), at the station's scale.
QRect twipsOf(const QWidget *control);
// The same in logical pixels: a control placed at a logical rectangle, and
// where it stands.
void place(QWidget *control, const QRect &logical);
void place(QWidget *control, int left, int top, int width, int height);
QRect logicalOf(const QWidget *control);
// Moves or sizes a control in logical pixels, keeping the rest.
void moveTo(QWidget *control, int left, int top);
void sizeTo(QWidget *control, QSize size);

QColor color(const Rgb &rgb);

// Sets a control's font, boldness, text colour and size (points at 96 dots
// per inch, drawn at the station's scale) and, when `caption` is not empty, its caption. A step the
// control does not support is skipped: a text box keeps its text.
void Set_Font(QWidget *control, const QString &caption, const QString &fontName, int size, bool bold,
              const QColor &foreColor);

// Maps the fonts the windows name (Eurostile, Arial, Arial Black, Arial
// Narrow) to installed fonts of the same metrics. Call once at start.
void installFontSubstitutes();

// A picture of the station's images folder, found whatever the case of its
// name; a missing picture gives an empty pixmap.
QPixmap stationPicture(const StationContext &station, const QString &name);
// Shows a picture of the images folder on a label, stretched to the label,
// and keeps its file name in the label's "Picture" property, so tests and
// screenshots can tell the states apart.
void showPicture(QLabel *label, const StationContext &station, const QString &name);
QString pictureOf(const QLabel *label);
// A dialog's painted background, at its origin and of its client size in
// twips; the dialog takes that size.
QLabel *dialogBackground(const StationContext &station, QDialog *dialog, const QString &name,
                         const QString &picture, int widthTwips, int heightTwips);
// Gives a window its background colour.
void setBackground(QWidget *window, const QColor &color);

} // namespace ui
} // namespace sd
