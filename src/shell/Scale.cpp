#include "Scale.h"

#include "station/StationType.h"

#include <algorithm>
#include <cmath>

namespace sd::ui {

namespace {

double g_factor = 1.0;

// The bottom of the kind's field panels, under the banner (the test
// screen's column: visual, water and camera panels).
int panelsBottom(const StationType &type)
{
    if (type.panel() != WorkPanelKind::Rating)
        return 0;
    if (type.ratesWater() && !type.ratesVisual())
        return 8 + 184;
    // A station taking pictures is drawn as a screening station is, the
    // room under a visual station's shorter column going to the pictures.
    return 656 + 305;
}

} // namespace

double Scale::factor()
{
    return g_factor;
}

void Scale::set(double factor)
{
    g_factor = std::clamp(factor, Smallest, Largest);
}

double Scale::fit(QSize screen, const StationType &type)
{
    const int height = BannerHeight + std::max(RackColumnBottom, panelsBottom(type)) + Margin;
    const int width = PanelsLeft + PictureRoomWidth + Margin;
    const double fit = std::min(double(screen.height()) / height, double(screen.width()) / width);
    // Whole hundredths, so the same screen always gives the same pixels.
    return std::clamp(std::floor(fit * 100.0) / 100.0, Smallest, Largest);
}

int px(double logical)
{
    return int(std::nearbyint(logical * g_factor));
}

int fingerLength(int logical)
{
    // One pixel to spare: both edges of a place are rounded.
    return std::max(logical, int(std::ceil((Scale::FingerPixels + 1) / g_factor)));
}

QSize px(QSize logical)
{
    return {px(logical.width()), px(logical.height())};
}

QRect px(const QRect &logical)
{
    // Edges, not sizes, are rounded: neighbours stay neighbours.
    const int left = px(logical.left());
    const int top = px(logical.top());
    return {left, top, px(logical.left() + logical.width()) - left, px(logical.top() + logical.height()) - top};
}

} // namespace sd::ui
