// The test screen's layout: the window's place beside the rack, the panels
// of visual fields, water fields and camera in one column, the reference
// picture panel right of them, and the station type's rules.
//
// The design, in pixels from each panel's top left corner (the panels'
// pictures are drawn to it): every panel 297 wide with a title band 28 high
// and its status icon (28 x 24) at (259, 2); field buttons 140 x 64 in two
// columns, rows at 34 + 88 r, each caption 20 high under its button; the
// normal-ratings buttons and the camera buttons 140 x 56; the live view
// 262 x 201 at (8, 96) of the camera panel. The reference picture slots are
// designed in twips: a frame of 2025 x 1905 per slot, 120 apart, the
// picture of 1785 x 1665 set 120 into it.
//
// Where the design does not fit the screen (a 1024 x 768 station), all of it
// is drawn smaller by one factor, so every rule between the controls holds
// and nothing lies off the screen.

#include "Form_Test.h"

#include "rack/Form_Rack.h"
#include "shell/Form_Header.h"
#include "shell/Look.h"
#include "shell/Shape.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"

#include <QLabel>

#include <cmath>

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
// The smallest touch target, and the smallest caption that shows its text.
constexpr int TouchMinimum = 40;
constexpr int CaptionMinimum = 17;
constexpr int Margin = 4;

// Reference picture slots, twips.
constexpr int SlotWidth = 2025;
constexpr int SlotHeight = 1905;
constexpr int SlotGap = 120;
constexpr int PictureInset = 120;
constexpr int PictureWidth = 1785;
constexpr int PictureHeight = 1665;

int roundEven(double value)
{
    return int(std::nearbyint(value));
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

int panelsBottom(const StationType &type)
{
    if (waterOnly(type))
        return VisualTop + WaterHeight;
    if (visualOnly(type))
        return WaterTop + CameraHeight;
    return CameraTop + CameraHeight;
}

} // namespace

int Form_Test::px(double designPixels) const
{
    return roundEven(designPixels * m_scale);
}

int Form_Test::tw(double designTwips) const
{
    return roundEven(designTwips * m_scale);
}

void Form_Test::Resize_Interface()
{
    QWidget *screen = parentWidget();
    const int top = m_windows.header().height();
    const int left = ui::pixels(std::nearbyint(m_station.Test_Panel_Left * 14.181));
    const int width = screen->width() - left;
    const int height = screen->height() - top;
    const StationType type = m_station.employee.stationType();

    // The largest scale at which the panels and a grid of all seven
    // reference pictures fit the screen.
    for (m_scale = 1.0; m_scale > 0.5; m_scale -= 0.05) {
        const int frameLeft = 10 + px(PanelWidth) + 15;
        const int pitch = ui::pixels(tw(SlotWidth + SlotGap));
        const int columns = std::min(PictureSlots, (width - frameLeft - Margin - ui::pixels(tw(SlotGap))) / pitch);
        if (columns < 1)
            continue;
        const int rows = (PictureSlots + columns - 1) / columns;
        const int frameBottom = px(VisualTop) + ui::pixels(tw(SlotGap) + rows * tw(SlotHeight + SlotGap));
        if (px(panelsBottom(type)) <= height - Margin && frameBottom <= height - Margin)
            break;
    }

    // Every control at its design place and size.
    // Buttons never get smaller than a finger.
    const auto place = [this](QWidget *control, int x, int y, int w, int h) {
        const bool button = h >= TouchMinimum;
        control->setGeometry(px(x), px(y), px(w), button ? std::max(px(h), TouchMinimum) : px(h));
    };
    place(img_scrn_opt, 0, VisualTop, PanelWidth, VisualHeight);
    place(img_water_opt, 0, WaterTop, PanelWidth, WaterHeight);
    place(img_5, 0, CameraTop, PanelWidth, CameraHeight);
    for (int i = 0; i < Fields; ++i) {
        const int buttonTop = i < 8 ? VisualTop + FirstRow + RowPitch * (i % 4) : WaterTop + FirstRow;
        place(img_opt[size_t(i)], 0, buttonTop, FieldWidth, FieldHeight);
        QLabel *caption = lbl_Scrn_Value[size_t(i)];
        caption->setGeometry(0, img_opt[size_t(i)]->y() + img_opt[size_t(i)]->height() + 2, px(FieldWidth),
                             std::max(px(CaptionHeight), CaptionMinimum));
    }
    place(img_Visual, 0, VisualTop + 386, FieldWidth, WideHeight);
    place(img_Spat, 0, WaterTop + 122, FieldWidth, WideHeight);
    const std::pair<QLabel *, int> icons[] = {
        {img_Status_Screen, VisualTop}, {img_Status_Water, WaterTop}, {img_status_picture, CameraTop}};
    for (const auto &[icon, panelTop] : icons)
        place(icon, 0, panelTop + StatusTop, StatusWidth, StatusHeight);
    const int touch = std::max(TouchMinimum, px(44));
    for (auto [label, icon] : {std::pair{lbl_Status_Screen, img_Status_Screen}, std::pair{lbl_Status_Water, img_Status_Water},
                               std::pair{lbl_Status_Picture, img_status_picture}})
        label->setGeometry(0, std::max(0, icon->y() - 8), touch, touch);
    place(img_view, 0, CameraTop + FirstRow, FieldWidth, WideHeight);
    place(img_take_pic, 0, CameraTop + FirstRow, FieldWidth, WideHeight);
    lbl_SwapView->setGeometry(img_view->geometry());
    lbl_Capture->setGeometry(img_take_pic->geometry());

    // The window beside the rack, below the banner.
    setGeometry(left, top, width, height);

    // The two columns of field buttons and the panels under them.
    const auto moveLeft = [](QWidget *control, int x) { control->move(x, control->y()); };
    moveLeft(img_5, 10);
    for (int i : {0, 1, 2, 3, 8})
        moveLeft(img_opt[size_t(i)], img_5->x());
    moveLeft(img_opt[4], img_opt[5]->width() + img_5->x() + 5);
    for (int i : {5, 6, 7, 9})
        moveLeft(img_opt[size_t(i)], img_opt[4]->x());
    moveLeft(img_scrn_opt, img_opt[0]->x() - 6);
    moveLeft(img_5, img_scrn_opt->x());
    moveLeft(img_water_opt, img_scrn_opt->x());
    moveLeft(img_Status_Screen, img_scrn_opt->x() + img_scrn_opt->width() - img_Status_Screen->width() - 10);
    moveLeft(img_Status_Water, img_Status_Screen->x());
    moveLeft(img_status_picture, img_Status_Screen->x());
    for (auto [label, icon] : {std::pair{lbl_Status_Screen, img_Status_Screen}, std::pair{lbl_Status_Water, img_Status_Water},
                               std::pair{lbl_Status_Picture, img_status_picture}})
        moveLeft(label, icon->x() - 8);
    moveLeft(img_view, img_scrn_opt->x() + 5);
    moveLeft(img_take_pic, img_view->x() + img_view->width() + 5);
    moveLeft(lbl_SwapView, img_view->x());
    moveLeft(lbl_Capture, img_take_pic->x());
    moveLeft(img_Visual, img_5->x() + 5);
    moveLeft(img_Spat, img_Visual->x() + img_Visual->width() + 5);
    frame_cat_pics->move(img_5->x() + img_5->width() + 15, px(VisualTop));
    for (int i = 0; i < Fields; ++i) {
        QLabel *caption = lbl_Scrn_Value[size_t(i)];
        caption->move(img_opt[size_t(i)]->x(), caption->y() - 2);
    }
    VideoPortal1->setGeometry(img_5->x() + 8, img_5->y() + px(96), px(LiveWidth), px(LiveHeight));

    // The station type's panels.
    if (waterOnly(type)) {
        const int panelTop = img_water_opt->y();
        const auto offset = [panelTop](const QWidget *control) { return control->y() - panelTop; };
        const int statusOffset = offset(img_Status_Water);
        const int labelOffset = offset(lbl_Status_Water);
        const int buttonOffset = offset(img_opt[8]);
        const int captionOffset = offset(lbl_Scrn_Value[8]);
        const int spatOffset = offset(img_Spat);
        for (int i = 0; i < 8; ++i) {
            img_opt[size_t(i)]->hide();
            lbl_Scrn_Value[size_t(i)]->hide();
        }
        const int newTop = img_scrn_opt->y();
        img_water_opt->move(img_water_opt->x(), newTop);
        for (int i : {8, 9}) {
            img_opt[size_t(i)]->move(img_opt[size_t(i)]->x(), newTop + buttonOffset);
            lbl_Scrn_Value[size_t(i)]->move(lbl_Scrn_Value[size_t(i)]->x(), newTop + captionOffset);
        }
        img_Status_Water->move(img_Status_Water->x(), newTop + statusOffset);
        lbl_Status_Water->move(lbl_Status_Water->x(), newTop + labelOffset);
        // img_Spat keeps its place on the panel, at the left edge.
        img_Spat->move(img_Visual->x(), newTop + spatOffset);
        for (QWidget *control : {static_cast<QWidget *>(img_5), static_cast<QWidget *>(lbl_Capture),
                                 static_cast<QWidget *>(lbl_SwapView), static_cast<QWidget *>(img_take_pic),
                                 static_cast<QWidget *>(img_view), VideoPortal1, static_cast<QWidget *>(img_scrn_opt),
                                 static_cast<QWidget *>(lbl_Status_Screen), static_cast<QWidget *>(img_Status_Screen),
                                 static_cast<QWidget *>(img_Visual), static_cast<QWidget *>(img_status_picture),
                                 static_cast<QWidget *>(lbl_Status_Picture)})
            control->hide();
    } else if (visualOnly(type)) {
        const int panelTop = img_5->y();
        const auto offset = [panelTop](const QWidget *control) { return control->y() - panelTop; };
        const int statusOffset = offset(img_status_picture);
        const int labelOffset = offset(lbl_Status_Picture);
        const int pictureOffset = offset(img_take_pic);
        const int liveOffset = offset(VideoPortal1);
        const int newTop = img_water_opt->y();
        img_5->move(img_5->x(), newTop);
        img_take_pic->move(img_take_pic->x(), newTop + pictureOffset);
        for (QWidget *control : {static_cast<QWidget *>(lbl_Capture), static_cast<QWidget *>(img_view),
                                 static_cast<QWidget *>(lbl_SwapView)})
            control->move(control->x(), img_take_pic->y());
        img_status_picture->move(img_status_picture->x(), newTop + statusOffset);
        lbl_Status_Picture->move(lbl_Status_Picture->x(), newTop + labelOffset);
        VideoPortal1->move(VideoPortal1->x(), newTop + liveOffset);
        for (QWidget *control : {static_cast<QWidget *>(img_Spat), static_cast<QWidget *>(img_water_opt),
                                 static_cast<QWidget *>(img_opt[8]), static_cast<QWidget *>(img_opt[9]),
                                 static_cast<QWidget *>(lbl_Scrn_Value[8]), static_cast<QWidget *>(lbl_Scrn_Value[9]),
                                 static_cast<QWidget *>(img_Status_Water), static_cast<QWidget *>(lbl_Status_Water)})
            control->hide();
    }

    // The banner's panel reaches to the right edge of the field panels.
    m_windows.header().Resize_Panel(
        qint16(img_scrn_opt->width() * ui::TwipsPerPixel + left * ui::TwipsPerPixel));

    placeReferenceSlots();
}

void Form_Test::placeReferenceSlots()
{
    // As many slots in a row as the screen holds right of the panels.
    const int pitchX = tw(SlotWidth + SlotGap);
    const int pitchY = tw(SlotHeight + SlotGap);
    const int room = (width() - frame_cat_pics->x() - Margin) * ui::TwipsPerPixel - tw(SlotGap);
    const int columns = std::clamp(room / pitchX, 1, int(PictureSlots));
    const int rows = (PictureSlots + columns - 1) / columns;
    ui::placeTwips(frame_cat_pics, frame_cat_pics->x() * ui::TwipsPerPixel, frame_cat_pics->y() * ui::TwipsPerPixel,
                   tw(SlotGap) + columns * pitchX, tw(SlotGap) + rows * pitchY);
    for (int j = 0; j < PictureSlots; ++j) {
        const auto k = size_t(j);
        const int slotLeft = tw(SlotGap) + (j % columns) * pitchX;
        const int slotTop = tw(SlotGap) + (j / columns) * pitchY;
        ui::placeTwips(shp_pic[k], slotLeft, slotTop, tw(SlotWidth), tw(SlotHeight));
        const QRect picture(slotLeft + tw(PictureInset), slotTop + tw(PictureInset), tw(PictureWidth),
                            tw(PictureHeight));
        ui::placeTwips(img_sub_opt[k], picture);
        // The touch label frames the picture.
        ui::placeTwips(lbl_pic[k], picture.adjusted(-35, -35, 25, 25));
        img_sub_opt[k]->setScaledContents(true);
        lbl_pic[k]->raise();
    }
}

} // namespace sd
