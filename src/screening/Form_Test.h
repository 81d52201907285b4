#pragma once

#include "rack/WorkPanel.h"

#include <QWidget>

#include <array>
#include <memory>

class QLabel;

namespace sd {

class PictureCapture;
class RackWork;
class StationContext;
class StationWindows;
class TestRecord;

namespace ui {
class Shape;
class TouchArea;
} // namespace ui

// The test screen, right of the rack: the open sample's ten ratings as
// field buttons with the chosen code under each, the two normal-ratings
// buttons, the three category status icons, the camera panel at visual
// stations, and the reference picture panel in which a field is rated by
// touching the picture that matches the bottle.
class Form_Test : public QWidget, public WorkPanel
{
    Q_OBJECT

public:
    static constexpr int Fields = 10;
    static constexpr int PictureSlots = 7;

    Form_Test(StationContext &station, StationWindows &windows, RackWork &work, QWidget *parent);
    ~Form_Test() override;

    // WorkPanel
    QWidget *widget() override { return this; }
    void Init() override;
    void User_Login() override {}
    bool Rack_Refresh(bool bIsStartUp) override;
    void Rack_OnClick() override;
    void Quick_Hide() override;
    bool Process_Sample(qint16 Index, const QString &sSampleID, const QString &sStatus) override;
    void Quick_Show(qint16 Index) override;
    qint16 Save_Results() override;
    bool AllSaved() override;
    qint16 Unsaved_Samples() override;
    qint16 Edited_Samples() override;

    // Nothing calls these; they stay for the windows' common interface.
    void After_Login() {}
    void Hibernate() {}
    void ReActivate() {}
    void User_Logout() {}
    void On_AfterSave();

    // Lays the screen out for the display and the station type.
    void Resize_Interface();
    // "on", "off" or "idle" for every field button, the camera and
    // category buttons and the status icons.
    void Set_Button_State(const QString &state);

    // Touch handlers, public so the tour and tests can name them.
    void img_opt_Click(int Index);
    void lbl_pic_Click(int Index);
    void img_Visual_Click();
    void img_Spat_Click();
    void Toggle_Status(const QString &type);
    void lbl_SwapView_Click();
    void lbl_Capture_Click();

    // The share's file of a picture kind ("BOTTOM", "COLOR") of a sample;
    // empty for another kind or when no share is set.
    QString Sample_Picture_Name(const QString &kind, const QString &key) const;

    // The field key a field button rates.
    static QString fieldKey(int Index);

    // The station's scale the screen was laid out at.
    double designScale() const { return m_scale; }

private:
    void createControls();
    void Set_Colors();
    // A normal-ratings button: the category ("VISUAL", "SPAT") rated
    // normal, shown again and its status icon done.
    void setCategoryNormal(const QString &category);
    // A status icon touched: the category toggled by the technician.
    void lbl_Status_Click(const QString &type);
    // Sets a category of the open slot done or ready, and shows it.
    void setCategory(int which, bool done);
    // The category icons and their touch areas' tags show the slot's
    // progress, as the rack screen does.
    void showCategories(int Index);
    void Show_Field_Pictures(int index);
    void Load_Reference_Pictures(const QString &key);
    void Mark_Picture(int index, bool on);
    void Connect_Cameras();
    void Show_Sample_Pictures();
    void placeReferenceSlots();
    void placeSamplePictures();
    // The end of a capture: the picture status done, or the reason shown.
    void picturesTaken(int Index, bool ok, const QString &why);
    // The open slot's work order, as the sample's pictures are named.
    QString openSampleKey() const;
    // The open sample's record, or nullptr when none is open; a record whose
    // stored results could not be loaded is not rated.
    TestRecord *openRecord() const;
    TestRecord *recordAt(int Index) const;
    void setPicture(QLabel *label, const QString &name);
    // Screen pixels of a length in logical pixels, at the station's scale.
    int px(double designPixels) const;

    StationContext &m_station;
    StationWindows &m_windows;
    RackWork &m_work;
    double m_scale = 1.0;

    std::array<ui::TouchArea *, Fields> img_opt{};
    std::array<ui::TouchArea *, Fields> lbl_Scrn_Value{};
    ui::TouchArea *img_Visual = nullptr;
    ui::TouchArea *img_Spat = nullptr;
    QLabel *img_Status_Screen = nullptr;
    QLabel *img_Status_Water = nullptr;
    QLabel *img_status_picture = nullptr;
    ui::TouchArea *lbl_Status_Screen = nullptr;
    ui::TouchArea *lbl_Status_Water = nullptr;
    ui::TouchArea *lbl_Status_Picture = nullptr;
    QLabel *img_scrn_opt = nullptr;
    QLabel *img_water_opt = nullptr;
    QLabel *img_5 = nullptr;
    QWidget *VideoPortal1 = nullptr;
    QLabel *img_take_pic = nullptr;
    QLabel *img_view = nullptr;
    ui::TouchArea *lbl_Capture = nullptr;
    ui::TouchArea *lbl_SwapView = nullptr;
    QLabel *img_bottom = nullptr;
    QLabel *img_color = nullptr;
    QWidget *frame_cat_pics = nullptr;
    std::array<QLabel *, PictureSlots> img_sub_opt{};
    std::array<ui::TouchArea *, PictureSlots> lbl_pic{};
    std::array<ui::Shape *, PictureSlots> shp_pic{};

    std::unique_ptr<PictureCapture> m_capture;
    // Both cameras connected at start-up: only then can pictures be taken.
    bool m_camerasReady = false;

    // The field button last touched, the one shown "on", and the key whose
    // pictures are open.
    int Selected_Field = 0;
    int Previous_Field = 0;
    QString Selected_Field_Key;
};

} // namespace sd
