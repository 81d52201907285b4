#pragma once

#include <QRect>
#include <QSize>

namespace sd {

class StationType;

namespace ui {

// The station's one scale. Every window is designed in logical pixels (and
// twips, 15 to a logical pixel); the station draws all of them at one
// factor, chosen once for its screen and kind, so the banner, the rack
// screen, the work panel and the dialogs keep their relations at any size.
// The room the design leaves beside the panels goes to the reference
// pictures and the camera views, which are laid out in screen pixels.
class Scale
{
public:
    // The factor from logical to screen pixels (1 until the station fits).
    static double factor();
    static void set(double factor);

    // The largest factor at which the banner, the rack screen and the
    // kind's panels fit the screen's height with a margin, and the rack,
    // the panels and the room the pictures need fit its width.
    static double fit(QSize screen, const StationType &type);

    // The logical pixels the windows need; the tests and the layout read
    // them from here.
    static constexpr int BannerHeight = 80;
    static constexpr int RackColumnBottom = 732;   // under the banner: the rack status
    static constexpr int PanelsLeft = 823;         // right of the rack and the field panels
    static constexpr int PictureRoomWidth = 700;   // the least room for the pictures
    static constexpr int Margin = 8;
    static constexpr double Largest = 2.0;
    static constexpr double Smallest = 0.5;
    // The least side of a touch target on the screen, whatever the scale.
    static constexpr int FingerPixels = 36;
};

// The logical length that is drawn at least FingerPixels screen pixels
// long at the station's scale, or `logical` when that is already longer.
int fingerLength(int logical);

// Screen pixels of a length, a size or a rectangle in logical pixels.
int px(double logical);
QSize px(QSize logical);
QRect px(const QRect &logical);

} // namespace ui
} // namespace sd
