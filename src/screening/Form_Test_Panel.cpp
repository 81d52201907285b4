// The field buttons and the reference picture panel: touching a field opens
// the pictures of its rating scale, touching a picture rates the field.

#include "Form_Test.h"

#include "Screen.h"

#include "rack/Form_Rack.h"
#include "rack/RackWork.h"
#include "shell/Look.h"
#include "shell/Shape.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"

#include <QLabel>

namespace sd {

namespace {

// Button index to field key, in the order of img_opt: the visual fields first, then the two water
// fields at 8 and 9. fieldKey reads from it.
const char *const FieldKeys[Form_Test::Fields] = {
    "WHITE METAL", "BABBITT", "PRECIPITATE", "SILT", "DEBRIS", "DIRT", "APPEARANCE", "ODOR", "H2O FREE", "H2O EMUL",
};

} // namespace

// An index outside 0 to Fields - 1 gives an empty key instead of reading past the table.
QString Form_Test::fieldKey(int Index)
{
    return Index >= 0 && Index < Fields ? QLatin1String(FieldKeys[Index]) : QString();
}

void Form_Test::Set_Button_State(const QString &state)
{
    // Any other state changes nothing, since every picture name below is built from it.
    if (state != u"on" && state != u"idle" && state != u"off")
        return;
    for (int i = 0; i < Fields; ++i) {
        // The picture name carries the index and the state, e.g. field 3 in state idle loads
        // bttn_ScrnField_3_idle.jpg. Each caption is emptied, so a rating shows again only when
        // its field is opened.
        setPicture(img_opt[size_t(i)], QStringLiteral("bttn_ScrnField_%1_%2.jpg").arg(i).arg(state));
        lbl_Scrn_Value[size_t(i)]->clear();
    }
    const StationType type = m_station.employee.stationType();
    const bool visual = type.ratesVisual();
    const bool water = type.ratesWater();
    if (visual) {
        setPicture(img_take_pic, QStringLiteral("bttn_cam_pic_") + state + QStringLiteral(".jpg"));
        setPicture(img_view, QStringLiteral("bttn_cam_view_") + state + QStringLiteral(".jpg"));
    }
    // The normal keys take the opposite look: off shows their on picture, while on and idle show
    // idle.
    const QString category = state == u"off" ? QStringLiteral("on") : QStringLiteral("idle");
    if (visual)
        setPicture(img_Visual, QStringLiteral("bttn_Visual_") + category + QStringLiteral(".jpg"));
    if (water)
        setPicture(img_Spat, QStringLiteral("bttn_Spat_") + category + QStringLiteral(".jpg"));

    const QString status = state == u"idle" ? QStringLiteral("done") : QStringLiteral("ready");
    const std::pair<ui::TouchArea *, QLabel *> categories[] = {
        {lbl_Status_Screen, img_Status_Screen}, {lbl_Status_Water, img_Status_Water},
        {lbl_Status_Picture, img_status_picture}};
    // The position in categories is the index handed to Form_Rack::statusPicture: 0 visual, 1
    // water, 2 picture. The touch label's tag carries the same status.
    for (size_t i = 0; i < std::size(categories); ++i) {
        categories[i].first->setTag(status);
        setPicture(categories[i].second, Form_Rack::statusPicture(int(i), status));
    }
}

void Form_Test::img_opt_Click(int Index)
{
    // With no rack position selected, nothing opens and the next click starts from field 0.
    if (m_station.Selected_Position == -1) {
        Previous_Field = 0;
        return;
    }
    TestRecord *record = openRecord();
    if (!record || Index < 0 || Index >= Fields)
        return;
    Selected_Field = Index;
    // The old button goes off before the new one goes on, so touching the open field again leaves
    // it on.
    setPicture(img_opt[size_t(Previous_Field)], QStringLiteral("bttn_ScrnField_%1_off.jpg").arg(Previous_Field));
    Show_Field_Pictures(Selected_Field);
    setPicture(img_opt[size_t(Selected_Field)], QStringLiteral("bttn_ScrnField_%1_on.jpg").arg(Selected_Field));
    Previous_Field = Selected_Field;
    // The rating is looked up by the button's tag, the same key Show_Field_Pictures stores.
    lbl_Scrn_Value[size_t(Selected_Field)]->setText(record->Get_Rating_String(img_opt[size_t(Selected_Field)]->Tag()));
}

void Form_Test::Show_Field_Pictures(int index)
{
    // Hidden first, so with no open record the panel stays hidden.
    frame_cat_pics->hide();
    if (!openRecord())
        return;
    Selected_Field_Key = img_opt[size_t(index)]->Tag();
    Load_Reference_Pictures(Selected_Field_Key);
}

void Form_Test::Load_Reference_Pictures(const QString &key)
{
    frame_cat_pics->hide();
    const QStringList pictures = Screen::referencePictures(key);
    // Every slot is hidden before the list's pictures are shown. A shorter list, or an unknown
    // key's empty list, therefore leaves nothing of the previous field.
    for (int j = 0; j < PictureSlots; ++j) {
        const auto k = size_t(j);
        img_sub_opt[k]->hide();
        lbl_pic[k]->hide();
        shp_pic[k]->hide();
    }
    for (int j = 0; j < pictures.size() && j < PictureSlots; ++j) {
        const auto k = size_t(j);
        lbl_pic[k]->show();
        shp_pic[k]->show();
        setPicture(img_sub_opt[k], pictures.at(j));
        img_sub_opt[k]->show();
    }
    // Looking rates nothing: the field's current code is marked, and an
    // unrated field (or a code not on the scale) marks no picture until
    // one is touched.
    TestRecord *record = openRecord();
    // isOnScale is asked first so that an empty or unknown code gives -1 and no slot is marked,
    // whatever Field_Value_Get returns for it.
    const int current = record && record->isOnScale(Selected_Field_Key) ? record->Field_Value_Get(Selected_Field_Key)
                                                                        : -1;
    for (int j = 0; j < PictureSlots; ++j)
        Mark_Picture(j, j == current);
    frame_cat_pics->show();
    frame_cat_pics->raise();
    // The live view lies on the room beside the tiles: it stays in sight.
    if (m_station.employee.stationType().takesPictures())
        VideoPortal1->raise();
}

void Form_Test::lbl_pic_Click(int Index)
{
    TestRecord *record = openRecord();
    if (!record)
        return;
    record->setEdited(true);
    const QString key = img_opt[size_t(Selected_Field)]->Tag();
    // Only the touched slot is marked and written as the field's index. An Index outside the slots
    // unmarks all of them and writes nothing, though the record is already marked edited.
    for (int i = 0; i < PictureSlots; ++i) {
        if (i == Index) {
            Mark_Picture(i, true);
            record->Field_Value_Set(key, qint16(Index));
            lbl_Scrn_Value[size_t(Selected_Field)]->setText(record->Get_Rating_String(key));
        } else {
            Mark_Picture(i, false);
        }
    }
    // The category is done the moment its last field is rated.
    const int open = m_station.Selected_Position;
    m_work.ratingChanged(open, Selected_Field < Screen::VisualFields ? RackWork::Visual : RackWork::Water);
    showCategories(open);
    m_windows.rack().lbl_status_update();
}

void Form_Test::Mark_Picture(int index, bool on)
{
    if (index < 0 || index >= PictureSlots)
        return;
    // Marked slots take the station's accent colour, the rest a light grey.
    shp_pic[size_t(index)]->setBackColor(on ? ui::color(m_station.palette.clr_Accent) : QColor(192, 192, 192));
}

} // namespace sd
