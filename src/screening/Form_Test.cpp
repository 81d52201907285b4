// The test screen's controls and its work on the open sample: showing it,
// the category status icons, the normal-ratings buttons and saving the rack.

#include "Form_Test.h"

#include "camera/PictureCapture.h"
#include "db/SqlText.h"
#include "rack/Form_Rack.h"
#include "rack/RackWork.h"
#include "records/TestRecord.h"
#include "shell/Form_Alert.h"
#include "shell/Look.h"
#include "shell/Shape.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"

#include <QLabel>

namespace sd {

namespace {

ui::TouchArea *touchArea(const QString &name, QWidget *parent)
{
    return new ui::TouchArea(name, parent);
}

// The label is owned by parent through Qt's object tree, and its object name is what style sheets
// and lookups by name find it by.
QLabel *picture(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// Defined here, where PictureCapture is a complete type, because the header only forward-declares
// it and the unique_ptr member needs the full type to be destroyed.
Form_Test::~Form_Test() = default;

// Only builds the controls; layout, colours, cameras and button states wait for Init.
Form_Test::Form_Test(StationContext &station, StationWindows &windows, RackWork &work, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_windows(windows)
    , m_work(work)
{
    setObjectName(QStringLiteral("Form_Test"));
    setAutoFillBackground(true);
    createControls();
}

void Form_Test::createControls()
{
    // The panels' pictures lie under their controls: created first.
    img_scrn_opt = picture(QStringLiteral("img_scrn_opt"), this);
    img_water_opt = picture(QStringLiteral("img_water_opt"), this);
    img_5 = picture(QStringLiteral("img_5"), this);
    setPicture(img_scrn_opt, QStringLiteral("panel_visual.jpg"));
    setPicture(img_water_opt, QStringLiteral("panel_water.jpg"));
    setPicture(img_5, QStringLiteral("panel_camera.jpg"));

    // Each field i gets a button tagged with its field key and a caption for the chosen code; both
    // are wired to img_opt_Click(i), so touching the code under a button rates the same field. The
    // lambda captures i by value so each slot keeps its own index.
    for (int i = 0; i < Fields; ++i) {
        const auto k = size_t(i);
        img_opt[k] = touchArea(QStringLiteral("img_opt_%1").arg(i), this);
        img_opt[k]->setTag(fieldKey(i));
        lbl_Scrn_Value[k] = touchArea(QStringLiteral("lbl_Scrn_Value_%1").arg(i), this);
        lbl_Scrn_Value[k]->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        connect(img_opt[k], &ui::TouchArea::touched, this, [this, i] { img_opt_Click(i); });
        connect(lbl_Scrn_Value[k], &ui::TouchArea::touched, this, [this, i] { img_opt_Click(i); });
    }
    img_Visual = touchArea(QStringLiteral("img_Visual"), this);
    img_Spat = touchArea(QStringLiteral("img_Spat"), this);
    connect(img_Visual, &ui::TouchArea::touched, this, &Form_Test::img_Visual_Click);
    connect(img_Spat, &ui::TouchArea::touched, this, &Form_Test::img_Spat_Click);

    img_Status_Screen = picture(QStringLiteral("img_Status_Screen"), this);
    img_Status_Water = picture(QStringLiteral("img_Status_Water"), this);
    img_status_picture = picture(QStringLiteral("img_status_picture"), this);
    // No touch handler is connected to lbl_Status_Picture: the picture category changes through
    // picturesTaken or Toggle_Status("IMAGE"), not by touching its icon.
    lbl_Status_Screen = touchArea(QStringLiteral("lbl_Status_Screen"), this);
    lbl_Status_Water = touchArea(QStringLiteral("lbl_Status_Water"), this);
    lbl_Status_Picture = touchArea(QStringLiteral("lbl_Status_Picture"), this);
    connect(lbl_Status_Screen, &ui::TouchArea::touched, this, [this] { lbl_Status_Click(QStringLiteral("VISUAL")); });
    connect(lbl_Status_Water, &ui::TouchArea::touched, this, [this] { lbl_Status_Click(QStringLiteral("SPAT")); });

    // The camera panel: the live view's place, the swap-view and
    // take-picture buttons with their touch labels.
    VideoPortal1 = new QWidget(this);
    VideoPortal1->setObjectName(QStringLiteral("VideoPortal1"));
    // A dark well with the panels' border: the live view's place shows
    // before the camera's picture fills it.
    VideoPortal1->setAttribute(Qt::WA_StyledBackground);
    // The #VideoPortal1 selector keeps the rule on this widget alone, so the live view placed
    // inside it by Connect_Cameras keeps its own look.
    VideoPortal1->setStyleSheet(QStringLiteral("#VideoPortal1 { background: #080a0c; border: 2px solid %1; }")
                                    .arg(ui::color(m_station.palette.clr_Panel_Border).name()));
    img_view = picture(QStringLiteral("img_view"), this);
    img_take_pic = picture(QStringLiteral("img_take_pic"), this);
    lbl_SwapView = touchArea(QStringLiteral("lbl_SwapView"), this);
    lbl_Capture = touchArea(QStringLiteral("lbl_Capture"), this);
    // These captions are set here and cleared again by Init.
    lbl_SwapView->setText(QStringLiteral("swap view"));
    lbl_Capture->setText(QStringLiteral("take picture"));
    connect(lbl_SwapView, &ui::TouchArea::touched, this, &Form_Test::lbl_SwapView_Click);
    connect(lbl_Capture, &ui::TouchArea::touched, this, &Form_Test::lbl_Capture_Click);
    img_bottom = picture(QStringLiteral("img_bottom"), this);
    img_color = picture(QStringLiteral("img_color"), this);
    // Both sample pictures stay hidden until Show_Sample_Pictures fills and shows them.
    img_bottom->hide();
    img_color->hide();

    // The reference picture panel: PictureSlots slots, each a shape, a picture and a touch area
    // that calls lbl_pic_Click with its slot number; hidden until a field's pictures are opened,
    // and hidden again by Rack_OnClick and Quick_Hide.
    frame_cat_pics = new QWidget(this);
    frame_cat_pics->setObjectName(QStringLiteral("frame_cat_pics"));
    frame_cat_pics->setAutoFillBackground(true);
    for (int j = 0; j < PictureSlots; ++j) {
        const auto k = size_t(j);
        shp_pic[k] = new ui::Shape(QStringLiteral("shp_pic_%1").arg(j), frame_cat_pics);
        shp_pic[k]->setBorderWidth(0);
        img_sub_opt[k] = picture(QStringLiteral("img_sub_opt_%1").arg(j), frame_cat_pics);
        lbl_pic[k] = touchArea(QStringLiteral("lbl_pic_%1").arg(j), frame_cat_pics);
        connect(lbl_pic[k], &ui::TouchArea::touched, this, [this, j] { lbl_pic_Click(j); });
    }
    frame_cat_pics->hide();
}

void Form_Test::setPicture(QLabel *label, const QString &name)
{
    ui::showPicture(label, m_station, name);
}

void Form_Test::Init()
{
    ui::setBackground(this, ui::color(m_station.palette.clr_Window));
    // The buttons under them carry the pictures.
    lbl_SwapView->clear();
    lbl_Capture->clear();
    // No field button is chosen after a fresh layout, and no field's pictures are open.
    Selected_Field = 0;
    Previous_Field = 0;
    Selected_Field_Key.clear();
    Resize_Interface();
    Set_Colors();
    // Connect_Cameras sizes the live view from VideoPortal1's height and width, so it must come
    // after Resize_Interface has placed it.
    Connect_Cameras();
    Set_Button_State(QStringLiteral("idle"));
    // The captions get their font before the first sample fills them.
    Rack_Refresh(true);
}

void Form_Test::Set_Colors()
{
    ui::setBackground(this, ui::color(m_station.palette.clr_Window));
    ui::setBackground(frame_cat_pics, ui::color(m_station.palette.clr_Frame));
}

// Clears all ten captions and restyles them in the palette's accent colour; the reference slots
// are placed only at start-up. The answer is always true.
bool Form_Test::Rack_Refresh(bool bIsStartUp)
{
    for (ui::TouchArea *caption : lbl_Scrn_Value) {
        caption->clear();
        ui::Set_Font(caption, QString(), QStringLiteral("Eurostile"), 10, true,
                     ui::color(m_station.palette.clr_Accent));
    }
    if (bIsStartUp)
        placeReferenceSlots();
    return true;
}

// Like Quick_Hide, but the buttons also go idle, since the open sample no longer belongs to the
// rack shown.
void Form_Test::Rack_OnClick()
{
    frame_cat_pics->hide();
    Set_Button_State(QStringLiteral("idle"));
    img_bottom->hide();
    img_color->hide();
}

// The buttons keep whatever state they had; only the pictures and the reference panel go.
void Form_Test::Quick_Hide()
{
    frame_cat_pics->hide();
    img_color->hide();
    img_bottom->hide();
}

// Any slot with a non-empty status can be opened; the index and the work order are not looked at.
// An empty status ("") gives false.
bool Form_Test::Process_Sample(qint16, const QString &, const QString &sStatus)
{
    return !sStatus.isEmpty();
}

// Index is zero-based while rack positions count from 1: Index 0 reads Pos(1). Null when the slot
// does not exist or holds no record.
TestRecord *Form_Test::recordAt(int Index) const
{
    const RackPositions *slot = m_work.Current_Rack.Pos(Index + 1);
    return slot ? slot->Rec() : nullptr;
}

// -1 in Selected_Position means no sample is open.
TestRecord *Form_Test::openRecord() const
{
    if (m_station.Selected_Position == -1)
        return nullptr;
    TestRecord *record = recordAt(m_station.Selected_Position);
    return record && !record->loadFailed() ? record : nullptr;
}

void Form_Test::Quick_Show(qint16 Index)
{
    // The buttons go "off" first, and stay so when the slot has no record and the method returns
    // early.
    Set_Button_State(QStringLiteral("off"));
    TestRecord *record = recordAt(Index);
    if (!record)
        return;
    // A sample is loaded when first shown and after each save, but never
    // over ratings not saved yet. Its categories then start from the stored
    // statuses; shown again, it keeps the states it has.
    m_work.readStoredProgress(Index);
    // No picture wanted of the sample: its pictures are done, and a
    // station that takes pictures records that with the sample's next save
    // once it was opened, so the sample completes once its ratings are.
    const RackPositions *slot = m_work.Current_Rack.Pos(Index + 1);
    if (slot && !slot->doPicture() && !record->loadFailed() && record->status_Image() < 0
        && m_station.employee.stationType().takesPictures()) {
        // Whether the technician had edits is read before the image status changes: with no edits,
        // markOpened makes status 0 part of the opened state, so it alone never counts as an edit;
        // with edits, the mark is skipped so they still count.
        const bool edited = record->hasEdits();
        record->setstatus_Image(0);
        if (!edited)
            record->markOpened();
    }
    // The rack screen's status is redrawn after the image status may have changed.
    m_windows.rack().lbl_status_update();
    // Each caption shows the display text of the field key its button is tagged with.
    for (int i = 0; i < Fields; ++i)
        lbl_Scrn_Value[size_t(i)]->setText(record->Get_Rating_String(img_opt[size_t(i)]->Tag()));
    showCategories(Index);
    // The picture status icon is shown only when the slot's progress wants pictures.
    img_status_picture->setVisible(m_work.progress(Index).picturesWanted);
    Show_Sample_Pictures();
}

// Draws the three categories in RackWork's order (Visual, Water, Pictures): i indexes both
// progress.done and the picture Form_Rack::statusPicture chooses, so the pairs must stay in that
// order. Each touch area's tag becomes "done" or "ready".
void Form_Test::showCategories(int Index)
{
    const RackWork::SlotProgress progress = m_work.progress(Index);
    const std::pair<ui::TouchArea *, QLabel *> categories[] = {
        {lbl_Status_Screen, img_Status_Screen}, {lbl_Status_Water, img_Status_Water},
        {lbl_Status_Picture, img_status_picture}};
    for (size_t i = 0; i < std::size(categories); ++i) {
        const QString state = progress.done[i] ? QStringLiteral("done") : QStringLiteral("ready");
        categories[i].first->setTag(state);
        setPicture(categories[i].second, Form_Rack::statusPicture(int(i), state));
    }
}

// Only the slot's progress changes here, not the record; Index -1 (nothing open) does nothing.
void Form_Test::setCategory(int which, bool done)
{
    const int Index = m_station.Selected_Position;
    if (Index == -1)
        return;
    // The slot's progress is the rack at work's: both screens draw it.
    m_work.setDone(Index, RackWork::Category(which), done);
    showCategories(Index);
    m_windows.rack().lbl_status_update();
}

// "VISUAL", "SPAT" and "IMAGE" map to the three categories; any other text is ignored. The
// category's done flag is flipped, e.g. Pictures done becomes ready. Unlike lbl_Status_Click, the
// slot is not marked touched.
void Form_Test::Toggle_Status(const QString &type)
{
    if (m_station.Selected_Position == -1)
        return;
    const int which = type == u"VISUAL" ? RackWork::Visual
                      : type == u"SPAT" ? RackWork::Water
                      : type == u"IMAGE" ? RackWork::Pictures
                                         : -1;
    if (which < 0)
        return;
    setCategory(which, !m_work.progress(m_station.Selected_Position).done[size_t(which)]);
}

// Any type but "VISUAL" is taken as the water category. markCategory records the mark on the
// sample so it is saved, and touched makes Edited_Samples count the slot even when its record
// holds no edits.
void Form_Test::lbl_Status_Click(const QString &type)
{
    const int Index = m_station.Selected_Position;
    if (Index == -1)
        return;
    // The technician's mark is the sample's: it is saved with it.
    const RackWork::Category category = type == u"VISUAL" ? RackWork::Visual : RackWork::Water;
    m_work.markCategory(Index, category, !m_work.progress(Index).done[size_t(category)]);
    showCategories(Index);
    m_windows.rack().lbl_status_update();
    m_work.setTouched(Index, true);
}

void Form_Test::img_Visual_Click()
{
    setCategoryNormal(QStringLiteral("VISUAL"));
}

void Form_Test::img_Spat_Click()
{
    setCategoryNormal(QStringLiteral("SPAT"));
}

// Nothing happens when no sample is open or its stored results failed to load (openRecord gives
// nullptr).
void Form_Test::setCategoryNormal(const QString &category)
{
    TestRecord *record = openRecord();
    if (!record)
        return;
    // A field rated abnormal is never set normal unasked: No keeps it,
    // Cancel leaves the whole category as it is.
    QStringList keep;
    // Each field rated abnormal is asked about: Yes lets setNormal change it, Cancel returns
    // before setNormal so earlier Yes answers are dropped too, and any other answer adds the key
    // to keep.
    for (const QString &key : record->abnormalFields(category)) {
        const QString rating = record->Get_Rating_String(key);
        const QString normal = record->normalCode(key);
        const qint16 answer = m_windows.alertYesNo().ask(
            QStringLiteral("%1 is %2. Set it to %3?").arg(key, rating, normal),
            {QStringLiteral("YES – SET %1").arg(normal), QStringLiteral("NO – KEEP %1").arg(rating),
             QStringLiteral("CANCEL"), Form_AlertYesNo::No});
        if (answer == Form_AlertYesNo::Cancel)
            return;
        if (answer != Form_AlertYesNo::Yes)
            keep << key;
    }
    record->setNormal(category, keep);
    m_work.noteEdit();
    // Quick_Show redraws the captions from the changed record before the category is marked done
    // and the slot touched.
    Quick_Show(qint16(m_station.Selected_Position));
    setCategory(category == u"VISUAL" ? RackWork::Visual : RackWork::Water, true);
    m_work.setTouched(m_station.Selected_Position, true);
}

// With nothing open this reads Pos(0); the buttons go idle only when an open slot's status is DONE
// or PENDING.
void Form_Test::On_AfterSave()
{
    const RackPositions *slot = m_work.Current_Rack.Pos(m_station.Selected_Position + 1);
    if (m_station.Selected_Position != -1 && slot && (slot->Status() == u"DONE" || slot->Status() == u"PENDING"))
        Set_Button_State(QStringLiteral("idle"));
}

bool Form_Test::AllSaved()
{
    return m_work.allSaved();
}

qint16 Form_Test::Save_Results()
{
    Quick_Hide();
    // The callback's progress is read before Init_Rack_Position redraws the slot, because the
    // redraw restarts the icons from the slot's status. A slot not DONE gets its three done flags
    // back; touched stays only if it was set and the record still has edits. An open slot that
    // became DONE is closed.
    const qint16 failures = m_work.saveSamples([this](int Index) {
        // The redraw starts the slot's icons from its status: a sample still
        // to do keeps the categories it has done, and what the technician
        // changed is saved once nothing of it is left unsaved.
        const RackWork::SlotProgress before = m_work.progress(Index);
        m_windows.rack().Init_Rack_Position(Index);
        const RackPositions *slot = m_work.Current_Rack.Pos(Index + 1);
        if (slot->Status() != u"DONE") {
            for (int which = 0; which < 3; ++which)
                m_work.setDone(Index, RackWork::Category(which), before.done[size_t(which)]);
        }
        const TestRecord *record = slot->Rec();
        m_work.setTouched(Index, before.touched && record && record->hasEdits());
        if (Index == m_station.Selected_Position && slot->Status() == u"DONE")
            m_station.Selected_Position = -1;
    });
    // The buttons go idle only when every save succeeded and no sample still holds changes.
    if (failures == 0 && Unsaved_Samples() == 0)
        Set_Button_State(QStringLiteral("idle"));
    return failures;
}

// Positions run 1..PosCount and recordAt takes i - 1. A slot counts when it has a record whose lab
// id is not "0" and either the record has edits or the slot was touched.
qint16 Form_Test::Edited_Samples()
{
    const Rack &rack = m_work.Current_Rack;
    qint16 edited = 0;
    for (int i = 1; i <= rack.PosCount(); ++i) {
        const TestRecord *record = recordAt(i - 1);
        if (record && record->Lab_Id() != u"0" && (record->hasEdits() || m_work.progress(i - 1).touched))
            ++edited;
    }
    return edited;
}

// Counts only records that report changes (isChanged); a touched slot without changed results is
// not counted, unlike Edited_Samples.
qint16 Form_Test::Unsaved_Samples()
{
    const Rack &rack = m_work.Current_Rack;
    qint16 unsaved = 0;
    for (int i = 1; i <= rack.PosCount(); ++i) {
        const TestRecord *record = recordAt(i - 1);
        if (record && record->Lab_Id() != u"0" && record->isChanged())
            ++unsaved;
    }
    return unsaved;
}

} // namespace sd
