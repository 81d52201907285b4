// The test screen's layout: the window's place beside the rack, the panels
// of visual fields, water fields and camera in one column, and the room right
// of them for the reference pictures and the camera views.
//
// The design, in logical pixels from each panel's top left corner (the
// panels' pictures are drawn to it): every panel 297 wide with a title band
// 28 high and its status icon (28 x 24) at (259, 2); field buttons 140 x 64
// in two columns, rows at 34 + 88 r, each caption 20 high under its button;
// the normal-ratings buttons and the camera buttons 140 x 56; the live view
// 262 x 201 at (8, 96) of the camera panel. The column is drawn at the
// station's scale like every window; the room right of it, whatever its
// size, goes to the reference pictures (seven tiles, as large as they fit)
// and, at a station that takes pictures, to the live view at its bottom
// left with the tiles above and beside it; the sample's stored pictures
// take the live view's place in the camera panel.

#include "Form_Test.h"

#include "rack/Form_Rack.h"
#include "shell/Form_Header.h"
#include "shell/Look.h"
#include "shell/Scale.h"
#include "shell/Shape.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace sd {

namespace {

constexpr int PanelWidth = 297;
constexpr int VisualTop = 8;
constexpr int VisualHeight = 448;
constexpr int WaterTop = 464;
constexpr int WaterHeight = 184;
constexpr int CameraTop = 656;
constexpr int CameraHeight = 305;
constexpr int FieldWidth = 140;
constexpr int FieldHeight = 64;
constexpr int FirstRow = 34;
constexpr int RowPitch = 88;
constexpr int CaptionHeight = 20;
constexpr int WideHeight = 56;
constexpr int StatusWidth = 28;
constexpr int StatusHeight = 24;
constexpr int StatusTop = 2;
constexpr int LiveWidth = 262;
constexpr int LiveHeight = 201;
// A status icon's touch label: 8 left of the icon, from 8 above the panel
// (the gap between the panels) to the top of the first row of buttons, as
// designed; larger where the scale draws that under a finger's size.
constexpr int StatusTouchLeft = -8;
constexpr int StatusTouchTop = -8;
constexpr int StatusTouchWidth = 44;
constexpr int StatusTouchHeight = FirstRow - StatusTouchTop;
// The room's margin and the gap between its tiles, logical pixels.
constexpr int Margin = 6;
constexpr int Gap = 6;
// The most of the room's height the live view takes from the pictures.
constexpr double LiveShare = 0.5;

// A reference slot as designed in twips: a frame of 2025 x 1905, the
// picture of 1785 x 1665 set 120 into it; the touch label 35 around the
// picture. At any tile size the same proportions hold.
constexpr double SlotWidth = 2025;
constexpr double SlotHeight = 1905;
constexpr double PictureInset = 120;
constexpr double PictureWidth = 1785;
constexpr double PictureHeight = 1665;
constexpr double TouchOutset = 35;

// The banner's design height and the bottom of the column of panels a
// station taking pictures shows, logical pixels.
constexpr int BannerHeight = 80;
int columnBottom(const StationType &type)
{
    return type.ratesWater() ? CameraTop + CameraHeight : WaterTop + CameraHeight;
}

// A water-only station shows the water panel alone, a visual-only one the
// visual and camera panels; a station rating both shows all three.
bool waterOnly(const StationType &type)
{
    return type.ratesWater() && !type.ratesVisual();
}

bool visualOnly(const StationType &type)
{
    return type.ratesVisual() && !type.ratesWater();
}

} // namespace

int Form_Test::px(double designPixels) const
{
    return ui::px(designPixels);
}

void Form_Test::Resize_Interface()
{
    m_scale = ui::Scale::factor();
    QWidget *screen = parentWidget();
    const int top = m_windows.header().height();
    const int leftTwips = int(std::nearbyint(m_station.Test_Panel_Left * 14.181));
    const int left = ui::pixels(leftTwips);
    const StationType type = m_station.employee.stationType();
    // The window beside the rack, below the banner.
    setGeometry(left, top, screen->width() - left, screen->height() - top);

    // The status keys are a finger's size on the screen at every scale:
    // where the design's are smaller, the top panel's key needs room above
    // its panel and the column starts that much lower; the keys of the
    // panels below reach up into the free corner of the panel above.
    const int statusTouchWidth = ui::fingerLength(StatusTouchWidth);
    const int statusTouchHeight = ui::fingerLength(StatusTouchHeight);
    const int lower = statusTouchHeight - StatusTouchHeight;
    const int visualTop = VisualTop + lower;
    const int waterTop = WaterTop + lower;
    const int cameraTop = CameraTop + lower;

    // Every control at its design place and size, in logical pixels.
    const auto at = [](const QWidget *control) { return ui::logicalOf(control); };
    ui::place(img_scrn_opt, 0, visualTop, PanelWidth, VisualHeight);
    ui::place(img_water_opt, 0, waterTop, PanelWidth, WaterHeight);
    ui::place(img_5, 0, cameraTop, PanelWidth, CameraHeight);
    for (int i = 0; i < Fields; ++i) {
        const int buttonTop = i < 8 ? visualTop + FirstRow + RowPitch * (i % 4) : waterTop + FirstRow;
        ui::place(img_opt[size_t(i)], 0, buttonTop, FieldWidth, FieldHeight);
        // The caption's text stands under the button; its touch, acting as
        // the button, reaches over the button too, a finger's size.
        ui::place(lbl_Scrn_Value[size_t(i)], 0, buttonTop + 2, FieldWidth, FieldHeight + CaptionHeight);
    }
    ui::place(img_Visual, 0, visualTop + 386, FieldWidth, WideHeight);
    ui::place(img_Spat, 0, waterTop + 122, FieldWidth, WideHeight);
    const std::tuple<QLabel *, ui::TouchArea *, int> icons[] = {{img_Status_Screen, lbl_Status_Screen, visualTop},
                                                                {img_Status_Water, lbl_Status_Water, waterTop},
                                                                {img_status_picture, lbl_Status_Picture, cameraTop}};
    for (const auto &[icon, label, panelTop] : icons) {
        ui::place(icon, 0, panelTop + StatusTop, StatusWidth, StatusHeight);
        // The touch is larger than the icon; it ends where the buttons begin.
        ui::place(label, 0, panelTop + FirstRow - statusTouchHeight, statusTouchWidth, statusTouchHeight);
    }
    ui::place(img_view, 0, cameraTop + FirstRow, FieldWidth, WideHeight);
    ui::place(img_take_pic, 0, cameraTop + FirstRow, FieldWidth, WideHeight);
    ui::place(lbl_SwapView, at(img_view));
    ui::place(lbl_Capture, at(img_take_pic));

    // The two columns of field buttons and the panels under them.
    const auto moveLeft = [&at](QWidget *control, int x) { ui::moveTo(control, x, at(control).y()); };
    const auto moveTop = [&at](QWidget *control, int y) { ui::moveTo(control, at(control).x(), y); };
    moveLeft(img_5, 10);
    for (int i : {0, 1, 2, 3, 8})
        moveLeft(img_opt[size_t(i)], at(img_5).x());
    moveLeft(img_opt[4], at(img_opt[5]).width() + at(img_5).x() + 5);
    for (int i : {5, 6, 7, 9})
        moveLeft(img_opt[size_t(i)], at(img_opt[4]).x());
    moveLeft(img_scrn_opt, at(img_opt[0]).x() - 6);
    moveLeft(img_5, at(img_scrn_opt).x());
    moveLeft(img_water_opt, at(img_scrn_opt).x());
    const QRect panel = at(img_scrn_opt);
    moveLeft(img_Status_Screen, panel.x() + panel.width() - at(img_Status_Screen).width() - 10);
    moveLeft(img_Status_Water, at(img_Status_Screen).x());
    moveLeft(img_status_picture, at(img_Status_Screen).x());
    // Its right edge stays where the design has it; a wider key grows left
    // over the title band.
    for (const auto &[icon, label, panelTop] : icons)
        moveLeft(label, at(icon).x() + StatusTouchLeft + StatusTouchWidth - statusTouchWidth);
    moveLeft(img_view, panel.x() + 5);
    moveLeft(img_take_pic, at(img_view).x() + at(img_view).width() + 5);
    moveLeft(lbl_SwapView, at(img_view).x());
    moveLeft(lbl_Capture, at(img_take_pic).x());
    moveLeft(img_Visual, at(img_5).x() + 5);
    // The water panel's normal key at its left edge, as the visual panel's:
    // the corner under the camera's status key stays free for its touch.
    moveLeft(img_Spat, at(img_Visual).x());
    ui::moveTo(frame_cat_pics, at(img_5).x() + at(img_5).width() + 15, visualTop);
    for (int i = 0; i < Fields; ++i) {
        ui::moveTo(lbl_Scrn_Value[size_t(i)], at(img_opt[size_t(i)]).x(), at(lbl_Scrn_Value[size_t(i)]).y() - 2);
        lbl_Scrn_Value[size_t(i)]->raise();
    }
    ui::place(VideoPortal1, at(img_5).x() + 8, at(img_5).y() + 96, LiveWidth, LiveHeight);

    // The station type's panels.
    if (waterOnly(type)) {
        const int panelTop = at(img_water_opt).y();
        const auto offset = [&at, panelTop](const QWidget *control) { return at(control).y() - panelTop; };
        const int statusOffset = offset(img_Status_Water);
        const int labelOffset = offset(lbl_Status_Water);
        const int buttonOffset = offset(img_opt[8]);
        const int captionOffset = offset(lbl_Scrn_Value[8]);
        const int spatOffset = offset(img_Spat);
        for (int i = 0; i < 8; ++i) {
            img_opt[size_t(i)]->hide();
            lbl_Scrn_Value[size_t(i)]->hide();
        }
        const int newTop = at(img_scrn_opt).y();
        moveTop(img_water_opt, newTop);
        for (int i : {8, 9}) {
            moveTop(img_opt[size_t(i)], newTop + buttonOffset);
            moveTop(lbl_Scrn_Value[size_t(i)], newTop + captionOffset);
        }
        moveTop(img_Status_Water, newTop + statusOffset);
        moveTop(lbl_Status_Water, newTop + labelOffset);
        // img_Spat keeps its place on the panel, at the left edge.
        ui::moveTo(img_Spat, at(img_Visual).x(), newTop + spatOffset);
        for (QWidget *control : {static_cast<QWidget *>(img_5), static_cast<QWidget *>(lbl_Capture),
                                 static_cast<QWidget *>(lbl_SwapView), static_cast<QWidget *>(img_take_pic),
                                 static_cast<QWidget *>(img_view), VideoPortal1, static_cast<QWidget *>(img_scrn_opt),
                                 static_cast<QWidget *>(lbl_Status_Screen), static_cast<QWidget *>(img_Status_Screen),
                                 static_cast<QWidget *>(img_Visual), static_cast<QWidget *>(img_status_picture),
                                 static_cast<QWidget *>(lbl_Status_Picture)})
            control->hide();
    } else if (visualOnly(type)) {
        const int panelTop = at(img_5).y();
        const auto offset = [&at, panelTop](const QWidget *control) { return at(control).y() - panelTop; };
        const int statusOffset = offset(img_status_picture);
        const int labelOffset = offset(lbl_Status_Picture);
        const int pictureOffset = offset(img_take_pic);
        const int liveOffset = offset(VideoPortal1);
        const int newTop = at(img_water_opt).y();
        moveTop(img_5, newTop);
        moveTop(img_take_pic, newTop + pictureOffset);
        for (QWidget *control : {static_cast<QWidget *>(lbl_Capture), static_cast<QWidget *>(img_view),
                                 static_cast<QWidget *>(lbl_SwapView)})
            moveTop(control, at(img_take_pic).y());
        moveTop(img_status_picture, newTop + statusOffset);
        moveTop(lbl_Status_Picture, newTop + labelOffset);
        moveTop(VideoPortal1, newTop + liveOffset);
        for (QWidget *control : {static_cast<QWidget *>(img_Spat), static_cast<QWidget *>(img_water_opt),
                                 static_cast<QWidget *>(img_opt[8]), static_cast<QWidget *>(img_opt[9]),
                                 static_cast<QWidget *>(lbl_Scrn_Value[8]), static_cast<QWidget *>(lbl_Scrn_Value[9]),
                                 static_cast<QWidget *>(img_Status_Water), static_cast<QWidget *>(lbl_Status_Water)})
            control->hide();
    }

    // The banner's panel reaches across the screen, less the design's
    // margin, as at every kind of station.
    const long across = std::lround(screen->width() / ui::Scale::factor()) * ui::TwipsPerPixel - 240;
    m_windows.header().Resize_Panel(qint16(std::clamp(across, 0L, 32767L)));

    placeReferenceSlots();
}

void Form_Test::placeReferenceSlots()
{
    // The room right of the panels, in screen pixels, a margin inside the
    // window's right and bottom edges.
    const QRect frameAt = frame_cat_pics->geometry();
    const QRect room(frameAt.x(), frameAt.y(), width() - px(Margin) - frameAt.x(), height() - px(Margin) - frameAt.y());
    const int gap = px(Gap);

    // At a station taking pictures the live view, grown, stands at the
    // bottom left of the room; the reference pictures take the rest, above
    // it and beside it.
    QRect pictures = room;
    QRect live;
    const StationType type = m_station.employee.stationType();
    if (type.takesPictures()) {
        // Twice the design's size at the scale the column of panels alone
        // would take, so the live view grows with the screen's height.
        const int screenHeight = parentWidget() ? parentWidget()->height() : height();
        const double columnFit = std::min(1.0, double(screenHeight - BannerHeight - 4) / columnBottom(type));
        const double liveScale = 2 * std::max(m_scale, columnFit);
        int liveHeight = std::min(int(std::ceil(LiveHeight * liveScale)), int(room.height() * LiveShare));
        int liveWidth = int(std::ceil(liveHeight * double(LiveWidth) / LiveHeight));
        if (liveWidth > room.width()) {
            liveWidth = room.width();
            liveHeight = liveWidth * LiveHeight / LiveWidth;
        }
        live = QRect(room.x(), room.bottom() + 1 - liveHeight, liveWidth, liveHeight);
        VideoPortal1->setGeometry(live);
        pictures.setBottom(live.top() - gap - 1);
    }
    // Beside the live view, the strip right of it down to the room's bottom.
    const QRect beside = live.isNull() ? QRect()
                                       : QRect(QPoint(live.right() + 1 + gap, live.top()), room.bottomRight());

    // The largest tile at which the seven tiles fit, in rows above the live
    // view and then in the strip beside it.
    const auto fits = [gap](const QRect &area, int tileWidth, int tileHeight) {
        if (area.width() < tileWidth || area.height() < tileHeight)
            return 0;
        return ((area.width() + gap) / (tileWidth + gap)) * ((area.height() + gap) / (tileHeight + gap));
    };
    int tileWidth = 1;
    for (int w = std::max(room.width(), room.height()); w > 1; --w) {
        const int h = int(w * SlotHeight / SlotWidth);
        if (fits(pictures, w, h) + fits(beside, w, h) >= PictureSlots) {
            tileWidth = w;
            break;
        }
    }
    const int tileHeight = int(tileWidth * SlotHeight / SlotWidth);
    // The frame takes the whole room; the live view lies on it.
    frame_cat_pics->setGeometry(room);
    if (!live.isNull())
        VideoPortal1->raise();
    // The tiles of each area in the middle of it, row by row; the frame's
    // children are placed in the frame's coordinates.
    QList<QRect> tiles;
    for (const QRect &area : {pictures, beside}) {
        const int n = fits(area, tileWidth, tileHeight);
        if (n == 0 || tiles.size() >= PictureSlots)
            continue;
        const int columns = std::min((area.width() + gap) / (tileWidth + gap), PictureSlots - int(tiles.size()));
        const int left = tiles.size();
        const int count = std::min(n, PictureSlots - left);
        const int rows = (count + columns - 1) / columns;
        const int left0 = area.x() - room.x() + (area.width() - columns * tileWidth - (columns - 1) * gap) / 2;
        const int top0 = area.y() - room.y() + (area.height() - rows * tileHeight - (rows - 1) * gap) / 2;
        for (int j = 0; j < count; ++j)
            tiles.append(QRect(left0 + (j % columns) * (tileWidth + gap), top0 + (j / columns) * (tileHeight + gap),
                               tileWidth, tileHeight));
    }
    const double unit = tileWidth / SlotWidth; // screen pixels per design twip
    for (int j = 0; j < PictureSlots; ++j) {
        const auto k = size_t(j);
        const QRect tile = j < tiles.size() ? tiles[j] : QRect();
        shp_pic[k]->setGeometry(tile);
        const QRect picture(tile.x() + qRound(PictureInset * unit), tile.y() + qRound(PictureInset * unit),
                            qRound(PictureWidth * unit), qRound(PictureHeight * unit));
        img_sub_opt[k]->setGeometry(picture);
        img_sub_opt[k]->setScaledContents(true);
        // The touch label frames the picture.
        const int out = qRound(TouchOutset * unit);
        lbl_pic[k]->setGeometry(picture.adjusted(-out, -out, out, out));
        lbl_pic[k]->raise();
    }
    placeSamplePictures();
}

void Form_Test::placeSamplePictures()
{
    // The sample's stored pictures side by side in the camera panel's well,
    // where the live view stood before it grew into the room.
    const QRect well(img_5->x() + px(8), img_5->y() + px(96), px(LiveWidth), px(LiveHeight));
    const int gap = px(Gap);
    const int w = (well.width() - gap) / 2;
    const int h = std::min(well.height(), w * 3 / 4);
    const int top = well.y() + (well.height() - h) / 2;
    img_bottom->setGeometry(well.x(), top, w, h);
    img_color->setGeometry(well.x() + w + gap, top, w, h);
}

} // namespace sd
