#pragma once

#include "station/Palette.h"

#include <QColor>
#include <QWidget>

#include <array>

class QLabel;

namespace sd {

class StationContext;
class RackPositions;
struct RackChoice;
class RackWork;
class StationWindows;
class WorkPanel;

namespace ui {
class Shape;
class TouchArea;
} // namespace ui

// The rack screen: the rack on screen as a grid of 5 x 4 slot boxes, the
// queue navigation, the priority icons, the save and exit icons. Touching a
// slot opens its sample on the test screen. The rack is taken for the
// station when it is loaded and given back only when the station leaves it.
class Form_Rack : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Slots = 20;

    Form_Rack(StationContext &station, StationWindows &windows, RackWork &work, QWidget *parent);

    // Width and height of one slot box in pixels; 115 x 90 when the width is
    // still 0 at start-up.
    qint16 rack_width = 0;
    qint16 rack_height = 0;

    // Start-up: lays the screen out and loads the first rack of the queue.
    void Form_Load();
    // Closing: the screen is reset and the work values emptied.
    void Form_Unload();

    void Resize_Rack();
    void Show_Rack();
    void Init_Rack_Position(int Index);
    // The result line of slot Index: what the work panel has for its sample
    // (a weighing station's weight).
    void showSlotResult(int Index, const QString &text);
    void Reset_Interface();
    // The border or back colour of a slot of that status, priority and run.
    Rgb Position_Color(int Index, bool border, const QString &status, const QString &priority, int runNo) const;

    // Navigation: 0 previous rack, 1 next rack, 2 the search window.
    void bttn_Nav_Click(int Index);
    void Refresh_Priority();
    void hidePriorityIcons();
    void Priority_Click(const QString &code);
    void img_Priority_Click();
    // Both exits ask about unsaved results and leave the station.
    void img_Exit_Click();

    // A bottle's label scanned: the slot of its work order opens when it is
    // on this rack, else the rack holding it is loaded as a search finds it.
    void Scan_Work_Order(const QString &text);
    void lbl_sample_Click(int Index);
    void Open_Work_Order(const QString &workOrder);
    void Rack_Pos_Activate(int Index);
    void Rack_Pos_DeActivate(int Index);
    void lbl_status_update();
    // The picture of status icon `which` (0 visual, 1 water, 2 bottle
    // pictures) in `state` ("ready" or "done"), as the slots and the test
    // screen show it.
    static QString statusPicture(int which, const QString &state);
    // Asks whether unsaved results are to be saved; true when the caller is
    // to stop (Cancel, or Yes and not every result could be saved).
    bool Requires_saving();
    void img_save_Click();
    void Save_bttn_toggle(bool isOn);
    // The save icon lit while a save would store something of the rack on
    // screen, dimmed otherwise: it follows the work panel's unsaved
    // samples, told by the rack at work whenever a slot's work changes.
    void refreshSave();

    // Before the station leaves the rack (log-out, Exit): the save question,
    // then the rack goes back to the queue. False when the technician stays.
    bool Leave_Rack();
    // Another technician logs in at the hibernating station: the work left
    // unsaved is asked about, naming whose it is, rack and time, and saved
    // under that technician's number; then the rack goes back. False when
    // the technician cancels (or the save failed): the station stays as
    // it was.
    bool Hand_Over();
    // Another technician took over after hibernation: the rack on screen is
    // loaded afresh and taken under their number.
    void Take_Over();
    // The station is told to stop (SIGTERM, SIGHUP): no question; what is
    // unsaved stays in the work journal and the rack goes back.
    void Stop_Rack();
    // After a login: the technician's unsaved ratings that the work journal
    // kept from a station that stopped are offered back.
    void Offer_Restore();

private:
    // Whether this station holds the rack on screen.
    enum class Hold { NoRack, Taken, Refused };

    void createControls();
    void createSlot(int k);
    ui::TouchArea *createIcon(const QString &name, const QString &tag = QString());
    void setPicture(QLabel *label, const QString &name);
    void setForeColor(QWidget *control, const Rgb &rgb);
    ui::TouchArea *Priority_Icon(const QString &code) const;
    // Loads and takes a rack; giveBackEarlier: racks whose giving back
    // failed before are given back once it is taken.
    // False when the technician cancelled the load: the rack stays as it was.
    bool loadRack(const QString &rackDesc, bool giveBackEarlier = true);
    // The rack for "PREV", "NEXT" or "FIND": the queue is read afresh and
    // chooses where it can; the search window is shown only where the
    // technician chooses.
    RackChoice chooseRack(const QString &action);
    // Leaves the rack on screen for the rack chosen, when one was.
    void goToRack(const RackChoice &choice);
    void takeRack(bool giveBackEarlier);
    // False when the rack on screen was this station's and the database
    // could not take it back.
    bool giveBackRack();
    // Gives back the racks whose giving back failed before; they stay
    // listed while the database still refuses.
    void giveBackEarlierRacks();
    void showHolder();
    // The rack on screen is held by this technician at this station type
    // on another bench (before this station takes it).
    bool openElsewhere();
    // Asks whether to take over a rack open under the same name on another
    // bench; false leaves it read-only.
    bool askTakeOver();
    // Whether this station's hold is still its own (no bench took the rack
    // over since); otherwise the rack turns read-only and the technician is
    // told why.
    bool holdStillOwn();
    // The rack on screen is shown read-only with this reason.
    void showReadOnly(const QString &reason);
    QString openElsewhereText() const;
    void setNavigation(int items, int current);
    // Draws a slot's status icons (visual ratings, water ratings, bottle
    // pictures) from its progress in the rack at work: tags, pictures and
    // whether they show.
    void drawProgress(int Index);
    // The border colour of slot Index from its progress: the colour of a
    // done sample once the station's categories are done, else its own.
    void showProgressColor(int Index);
    // The slot as drawn: nullptr while no rack is shown.
    const RackPositions *drawnSlot(int Index) const;
    // The save icon's action; true when no result was left unsaved.
    bool saveResults();

    StationContext &m_station;
    StationWindows &m_windows;
    RackWork &m_work;
    WorkPanel &workPanel();

    std::array<ui::Shape *, Slots> shp_sample{};
    std::array<ui::TouchArea *, Slots> lbl_sample{};
    std::array<ui::TouchArea *, Slots> lbl_Info{};
    std::array<ui::TouchArea *, Slots> lbl_Result{};
    std::array<ui::TouchArea *, Slots> img_sample_status_screen{};
    std::array<ui::TouchArea *, Slots> img_sample_status_water{};
    std::array<ui::TouchArea *, Slots> img_sample_status_picture{};
    ui::Shape *shp_holder = nullptr;
    ui::Shape *shp_rackPanel = nullptr;
    ui::Shape *shp_ActiveWO = nullptr;
    QLabel *lbl_rackDesc = nullptr;
    QLabel *lbl_RackDate = nullptr;
    QLabel *lbl_RackStatus = nullptr;
    QLabel *lbl_ActiveWo = nullptr;
    QLabel *img_ptr = nullptr;
    std::array<ui::TouchArea *, 3> bttn_Nav{};
    ui::TouchArea *img_retest = nullptr;
    ui::TouchArea *img_rush = nullptr;
    ui::TouchArea *img_urgent = nullptr;
    ui::TouchArea *img_critical = nullptr;
    ui::TouchArea *img_Priority = nullptr;
    ui::TouchArea *img_save = nullptr;
    ui::TouchArea *img_Exit = nullptr;
    ui::TouchArea *lbl_exit = nullptr;

    std::array<int, 4> Priority_Slot_Left{};
    ui::TouchArea *Highlighted_Priority_Icon = nullptr;
    QColor Selected_Back_Color;
    // The status each slot was drawn with (its label's tag): a slot drawn
    // empty opens nothing.
    std::array<QString, Slots> m_drawnStatus;
    Hold m_hold = Hold::NoRack;
    // A slot was opened on the rack on screen since it was loaded.
    bool m_slotOpened = false;
    // The station was told to stop: a touch or question still being
    // handled takes, opens and saves nothing more.
    bool m_stopped = false;
};

} // namespace sd
