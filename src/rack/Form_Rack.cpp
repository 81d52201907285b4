// The rack screen's controls, layout, drawing of the slots and reset.

#include "Form_Rack.h"

#include "RackWork.h"
#include "WorkPanel.h"

#include "shell/Form_Header.h"
#include "shell/Look.h"
#include "shell/Scale.h"
#include "shell/Shape.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace sd {

namespace {

const QString Done = QStringLiteral("DONE");
const QString Ready = QStringLiteral("READY");

// The design, in pixels: where the panel, the frame of the slots and the
// row of icons under the rack stand before the layout computes the rest.
constexpr int PanelLeft = 6;
constexpr int PanelTop = 4;
constexpr int HolderLeft = 11;
constexpr int HolderTop = 46; // the layout moves the frame down by 20
constexpr int IconRowTop = 626;
constexpr int IconHeight = 56;
constexpr int RackStatusHeight = 40;
constexpr int ExitLeft = 8; // the exit leads the row of icons under the rack
constexpr int AllPrioritiesLeft = 80;
// The four priority places, recorded from img_retest, img_rush, img_urgent
// and img_critical at start-up.
constexpr int PriorityLefts[] = {144, 208, 272, 336};
constexpr int SlotLabelHeight = 80; // the slot label as designed
// The info line's box: tall enough that its text, centred, stays clear of
// the status icons under it and of the work order over it.
constexpr int InfoHeight = 28;
constexpr int ResultHeight = 18;
constexpr int BannerStationPoints = 22; // the banner's station caption
// Texts on the panel and in finished slots: dimmed, yet readable on their
// ground (4.5:1 on the panel, 3:1 in a slot).
constexpr Rgb DateColor{160, 170, 180};
constexpr Rgb FinishedText{140, 150, 160};
// The rack's status on the window's grey: the accent made light enough.
constexpr Rgb StatusText{245, 195, 70};

int roundEven(double value)
{
    return int(std::nearbyint(value));
}

QColor qcolor(const Rgb &rgb)
{
    return ui::color(rgb);
}

} // namespace

Form_Rack::Form_Rack(StationContext &station, StationWindows &windows, RackWork &work, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_windows(windows)
    , m_work(work)
{
    setObjectName(QStringLiteral("Form_Rack"));
    setAutoFillBackground(true);
    createControls();
    connect(&m_work, &RackWork::progressChanged, this, &Form_Rack::drawProgress);
    connect(&m_work, &RackWork::unsavedChanged, this, &Form_Rack::refreshSave);
}

WorkPanel &Form_Rack::workPanel()
{
    return m_windows.workPanel();
}

ui::TouchArea *Form_Rack::createIcon(const QString &name, const QString &tag)
{
    auto *icon = new ui::TouchArea(name, this);
    icon->setTag(tag);
    return icon;
}

void Form_Rack::setPicture(QLabel *label, const QString &name)
{
    ui::showPicture(label, m_station, name);
}

void Form_Rack::setForeColor(QWidget *control, const Rgb &rgb)
{
    QPalette p = control->palette();
    p.setColor(QPalette::WindowText, qcolor(rgb));
    control->setPalette(p);
}

void Form_Rack::createControls()
{
    shp_rackPanel = new ui::Shape(QStringLiteral("shp_rackPanel"), this);
    ui::place(shp_rackPanel, PanelLeft, PanelTop, 0, 0);
    shp_holder = new ui::Shape(QStringLiteral("shp_holder_0"), this);
    shp_holder->setProperty("Tag", QStringLiteral("RACK"));
    ui::place(shp_holder, HolderLeft, HolderTop, 0, 0);

    img_ptr = new QLabel(this);
    img_ptr->setObjectName(QStringLiteral("img_ptr"));
    ui::place(img_ptr, HolderLeft, 18, 28, 28);
    setPicture(img_ptr, QStringLiteral("rack_ptr.gif"));
    img_ptr->hide();
    lbl_rackDesc = new QLabel(this);
    lbl_rackDesc->setObjectName(QStringLiteral("lbl_rackDesc"));
    ui::place(lbl_rackDesc, HolderLeft + 34, 8, 230, 52);
    lbl_rackDesc->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl_RackDate = new QLabel(this);
    lbl_RackDate->setObjectName(QStringLiteral("lbl_RackDate"));
    ui::place(lbl_RackDate, 0, 0, 170, 20);
    lbl_RackDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl_RackStatus = new QLabel(this);
    lbl_RackStatus->setObjectName(QStringLiteral("lbl_RackStatus"));
    lbl_RackStatus->setWordWrap(true);
    lbl_RackStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::place(lbl_RackStatus, 0, 0, 300, RackStatusHeight);

    for (int k = 0; k < Slots; ++k)
        createSlot(k);

    const char *const navigation[] = {"PREV", "NEXT", "FIND"};
    for (int i = 0; i < 3; ++i) {
        const QString tag = QLatin1String(navigation[i]);
        bttn_Nav[size_t(i)] = createIcon(QStringLiteral("bttn_Nav_%1").arg(i), tag);
        setPicture(bttn_Nav[size_t(i)], QStringLiteral("bttn_nav_%1.jpg").arg(tag.toLower()));
        ui::sizeTo(bttn_Nav[size_t(i)], bttn_Nav[size_t(i)]->pixmap().size());
        connect(bttn_Nav[size_t(i)], &ui::TouchArea::touched, this, [this, i] { bttn_Nav_Click(i); });
    }

    struct Priority
    {
        ui::TouchArea **icon;
        const char *name;
        const char *tag;
        const char *toolTip;
    };
    const Priority priorities[] = {
        {&img_retest, "img_retest", "RETEST", "Find racks containing retests"},
        {&img_rush, "img_rush", "RUSH", "Find racks containing rush samples"},
        {&img_urgent, "img_urgent", "URGENT", "Find racks containing urgent (samples older than 48hours) samples"},
        {&img_critical, "img_critical", "CRITICAL",
         "Find racks containing critical (samples that have a severe result) samples"},
    };
    for (size_t i = 0; i < std::size(priorities); ++i) {
        const Priority &p = priorities[i];
        ui::TouchArea *icon = createIcon(QLatin1String(p.name), QLatin1String(p.tag));
        icon->setToolTip(QLatin1String(p.toolTip));
        setPicture(icon, QStringLiteral("bttn_%1_off.gif").arg(icon->Tag()));
        ui::place(icon, QRect(QPoint(PriorityLefts[i], IconRowTop), icon->pixmap().size()));
        const QString code = icon->Tag();
        connect(icon, &ui::TouchArea::touched, this, [this, code] { Priority_Click(code); });
        *p.icon = icon;
    }
    img_Priority = createIcon(QStringLiteral("img_Priority"), QStringLiteral("PRIORITY"));
    img_Priority->setToolTip(QStringLiteral("Find all outstanding racks"));
    setPicture(img_Priority, QStringLiteral("bttn_PRIORITY.gif"));
    ui::place(img_Priority, QRect(QPoint(AllPrioritiesLeft, IconRowTop), img_Priority->pixmap().size()));
    connect(img_Priority, &ui::TouchArea::touched, this, &Form_Rack::img_Priority_Click);

    img_save = createIcon(QStringLiteral("img_save"));
    setPicture(img_save, QStringLiteral("bttn_save_idle.jpg"));
    ui::sizeTo(img_save, img_save->pixmap().size());
    connect(img_save, &ui::TouchArea::touched, this, &Form_Rack::img_save_Click);
    img_Exit = createIcon(QStringLiteral("img_Exit"));
    setPicture(img_Exit, QStringLiteral("bttn_exit.jpg"));
    ui::sizeTo(img_Exit, img_Exit->pixmap().size());
    // The exit's label lies over the icon, a little taller: the larger
    // target of the two.
    lbl_exit = createIcon(QStringLiteral("lbl_exit"));
    ui::sizeTo(lbl_exit, img_Exit->pixmap().size() + QSize(0, 16));
    connect(img_Exit, &ui::TouchArea::touched, this, &Form_Rack::img_Exit_Click);
    connect(lbl_exit, &ui::TouchArea::touched, this, &Form_Rack::img_Exit_Click);

    shp_ActiveWO = new ui::Shape(QStringLiteral("shp_ActiveWO"), this);
    ui::place(shp_ActiveWO, 0, 8, 160, 40);
    lbl_ActiveWo = new QLabel(this);
    lbl_ActiveWo->setObjectName(QStringLiteral("lbl_ActiveWo"));
    ui::place(lbl_ActiveWo, 0, 8, 160, 40);
}

void Form_Rack::createSlot(int k)
{
    const auto index = size_t(k);
    const QString n = QString::number(k);
    shp_sample[index] = new ui::Shape(QStringLiteral("shp_sample_") + n, this);
    lbl_sample[index] = createIcon(QStringLiteral("lbl_sample_") + n);
    lbl_sample[index]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbl_Info[index] = createIcon(QStringLiteral("lbl_Info_") + n);
    lbl_Result[index] = createIcon(QStringLiteral("lbl_Result_") + n);
    for (ui::TouchArea *line : {lbl_Info[index], lbl_Result[index]})
        line->setAlignment(Qt::AlignCenter);
    img_sample_status_screen[index] = createIcon(QStringLiteral("img_sample_status_screen_") + n);
    img_sample_status_water[index] = createIcon(QStringLiteral("img_sample_status_water_") + n);
    img_sample_status_picture[index] = createIcon(QStringLiteral("img_sample_status_picture_") + n);
    // Every part of the slot opens it.
    for (ui::TouchArea *area : {lbl_sample[index], lbl_Info[index], lbl_Result[index],
                                img_sample_status_screen[index], img_sample_status_water[index],
                                img_sample_status_picture[index]})
        connect(area, &ui::TouchArea::touched, this, [this, k] { lbl_sample_Click(k); });
    for (ui::TouchArea *picture : {img_sample_status_screen[index], img_sample_status_water[index],
                                   img_sample_status_picture[index]}) {
        setPicture(picture, QStringLiteral("cs_s_ready.jpg"));
        ui::sizeTo(picture, picture->pixmap().size());
        // The slot's label under them takes the touch: a whole slot is a
        // finger's target, its small parts are not targets of their own.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (ui::TouchArea *line : {lbl_Info[index], lbl_Result[index]})
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Until a rack is drawn the slot shows empty.
    lbl_sample[index]->hide();
    shp_sample[index]->setBorderColor(qcolor({44, 61, 77}));
    shp_sample[index]->setBackColor(qcolor({91, 101, 110}));
}

void Form_Rack::Form_Load()
{
    const Palette &p = m_station.palette;
    Highlighted_Priority_Icon = img_Priority;
    // Below the banner, across the screen.
    QWidget *screen = parentWidget();
    const int top = m_windows.header().height();
    setGeometry(0, top, screen->width(), screen->height() - top);
    if (rack_width == 0) {
        rack_width = 115;
        rack_height = 90;
    }
    ui::setBackground(this, qcolor(p.clr_Window));
    m_station.Priority_Filter.clear();
    m_station.Selected_Position = -1;
    m_station.Camera_View = 0;

    Resize_Rack();
    Show_Rack();

    shp_rackPanel->setBackColor(qcolor(p.clr_Panel));
    shp_rackPanel->setBorderColor(qcolor(p.clr_Panel_Border));
    for (QLabel *label : {lbl_rackDesc, lbl_RackDate, lbl_RackStatus})
        label->clear();
    const bool rackFrame = shp_holder->property("Tag").toString() == u"RACK";
    shp_holder->setBorderColor(rackFrame ? qcolor({71, 80, 91}) : qcolor(p.clr_Panel_Border));
    shp_holder->setBackColor(rackFrame ? qcolor(p.clr_Muted) : qcolor(p.clr_Holder_Back));
    shp_ActiveWO->setBorderWidth(3);
    shp_ActiveWO->setBorderColor(qcolor(p.clr_Panel_Border));
    shp_ActiveWO->setBackColor(qcolor(p.clr_Panel));
    shp_ActiveWO->hide();
    lbl_ActiveWo->hide();
    ui::Set_Font(lbl_ActiveWo, QString(), QStringLiteral("Eurostile"), 12, true, qcolor(p.clr_Accent));
    img_save->hide();

    // The texts get their fonts before the first rack fills them.
    ui::Set_Font(lbl_RackStatus, QString(), QStringLiteral("Eurostile"), 12, false, qcolor(StatusText));
    ui::Set_Font(lbl_rackDesc, QString(), QStringLiteral("Arial Black"), BannerStationPoints - 2, false,
                 qcolor(p.clr_Accent));
    ui::Set_Font(lbl_RackDate, QString(), QStringLiteral("Eurostile"), 11, true, qcolor(DateColor));

    workPanel().Init();
    workPanel().User_Login();
    bttn_Nav_Click(1);

    Priority_Slot_Left = {img_retest->x(), img_rush->x(), img_urgent->x(), img_critical->x()};
    // When the first rack could not be loaded because the database cannot
    // be reached, the technician has been told once; the icons are read
    // with the next rack.
    if (m_station.db.lastOpenFailed())
        hidePriorityIcons();
    else
        Refresh_Priority();
}

void Form_Rack::Resize_Rack()
{
    // Positions in logical pixels; the station's scale draws them.
    const int W = rack_width;
    // The slots grow taller into the height the screen has under the
    // rack's design (at most a quarter taller than wide): the rack and the
    // row of icons under it fill the screen's left side.
    const int spare = int(height() / ui::Scale::factor()) - ui::Scale::RackColumnBottom - ui::Scale::Margin;
    const int H = std::max<int>(rack_height, std::min(rack_height + std::max(0, spare) / 5, W * 5 / 4));
    const int iconRowTop = IconRowTop + 5 * (H - rack_height);
    lbl_RackStatus->hide();
    const auto at = [](const QWidget *control) { return ui::logicalOf(control); };
    for (QWidget *icon : {static_cast<QWidget *>(img_retest), static_cast<QWidget *>(img_rush),
                          static_cast<QWidget *>(img_urgent), static_cast<QWidget *>(img_critical),
                          static_cast<QWidget *>(img_Priority)})
        ui::moveTo(icon, at(icon).x(), iconRowTop);

    ui::moveTo(shp_holder, at(shp_holder).x(), at(shp_holder).y() + 20);
    const int T0 = at(shp_holder).y();
    const int L0 = at(shp_holder).x();
    const int border = shp_holder->BorderWidth();
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 4; ++c) {
            const auto k = size_t((r - 1) * 4 + (c - 1));
            const int top = T0 + 15 * r + H * (r - 1);
            const int left = L0 + 15 + (c - 1) * (W + 15);
            ui::place(shp_sample[k], left, top, W, H);
            ui::place(lbl_sample[k], left, top, W, H);
            lbl_sample[k]->clear();
            const int resultTop = top + SlotLabelHeight - border - ResultHeight;
            ui::place(lbl_Result[k], left, resultTop, W, ResultHeight);
            lbl_Result[k]->clear();
            ui::Set_Font(lbl_Result[k], QString(), QStringLiteral("Arial"), 11, true,
                         qcolor(m_station.palette.clr_Text));
            ui::place(lbl_Info[k], left, roundEven(resultTop - 1.25 * InfoHeight), W, InfoHeight);
            lbl_Info[k]->clear();
            ui::Set_Font(lbl_Info[k], QString(), QStringLiteral("Arial"), 9, true,
                         qcolor(m_station.palette.clr_Accent));
            ui::TouchArea *screen = img_sample_status_screen[k];
            ui::TouchArea *water = img_sample_status_water[k];
            ui::TouchArea *picture = img_sample_status_picture[k];
            const QSize icon = at(screen).size();
            const int pictureTop = top + H - icon.height() - 7;
            ui::moveTo(screen, left + 7, pictureTop);
            ui::moveTo(water, left + 7 + icon.width() + 2, pictureTop);
            ui::moveTo(picture, at(water).x() + at(picture).width() + 2, pictureTop);
        }
    }
    // No slot's status icons show until a rack is drawn.
    m_work.clearProgress();

    ui::sizeTo(shp_holder, QSize(4 * W + 75, 5 * H + 90));
    ui::sizeTo(shp_rackPanel, at(shp_holder).size() + QSize(10, 83));
    const QRect panel = at(shp_rackPanel);
    const QSize date = at(lbl_RackDate).size();
    ui::moveTo(lbl_RackDate, panel.x() + panel.width() - date.width() - 5, panel.y() + panel.height() - date.height());
    // The rack's status (why it is shown read-only) under the row of icons,
    // the panel's width and two lines: a holder's name is never cut.
    ui::place(lbl_RackStatus, panel.x() + 5, iconRowTop + IconHeight + 10, panel.width() - 10, RackStatusHeight);
    const int b = roundEven(panel.x() + panel.width() + 15);

    const QRect frame = at(shp_holder);
    ui::TouchArea *find = bttn_Nav[2];
    const QSize nav = at(find).size();
    const int navTop = roundEven(panel.y() + (frame.y() - panel.y()) / 2.0 - nav.height() / 2.0);
    ui::moveTo(find, frame.x() + frame.width() - border - nav.width(), navTop);
    ui::moveTo(bttn_Nav[1], at(find).x() - at(bttn_Nav[1]).width() - 5, navTop);
    ui::moveTo(bttn_Nav[0], at(bttn_Nav[1]).x() - at(bttn_Nav[0]).width() - 5, navTop);
    // The description takes the room left of the navigation.
    ui::sizeTo(lbl_rackDesc, QSize(at(bttn_Nav[0]).x() - 5 - at(lbl_rackDesc).x(), at(lbl_rackDesc).height()));

    m_station.Test_Panel_Left = b + 30;
    const QSize save = at(img_save).size();
    ui::moveTo(img_save, roundEven(b - 1.2 * save.width()), panel.y() + panel.height() + 20);
    // The exit leads the row of icons under the rack, beside the others.
    ui::moveTo(img_Exit, ExitLeft, iconRowTop);
    img_Exit->show();
    const QRect exit = at(img_Exit);
    ui::moveTo(lbl_exit, exit.x(), roundEven(exit.y() + exit.height() / 2.0 - at(lbl_exit).height() / 2.0));
    ui::moveTo(shp_ActiveWO, panel.x() + panel.width() - at(shp_ActiveWO).width(), at(shp_ActiveWO).y());
    // The open sample's work order is shown on the panel's bottom line,
    // left of the date.
    const int woTop = at(shp_holder).y() + at(shp_holder).height();
    ui::place(lbl_ActiveWo, panel.x() + 5, woTop, at(lbl_RackDate).x() - panel.x() - 10, panel.y() + panel.height() - woTop);
}

void Form_Rack::Show_Rack()
{
    const Rack &rack = m_work.Current_Rack;
    const QString desc = rack.Rack_Desc();
    lbl_rackDesc->setToolTip(desc);
    lbl_rackDesc->setText(desc.trimmed().size() > 15 ? desc.trimmed().left(15) + QStringLiteral("...") : desc);
    for (int i = 1; i <= rack.PosCount(); ++i) {
        const RackPositions *slot = rack.Pos(i);
        Init_Rack_Position(slot->Pos());
        // Whatever the station, a newly shown rack's icons start from its
        // slots' statuses: none is left over from the rack shown before.
        if (!slot->Sample_Desc().isEmpty())
            m_work.startSlot(slot->Pos(), slot->Status() == Done);
    }
}

void Form_Rack::drawProgress(int Index)
{
    if (Index < 0 || Index >= Slots)
        return;
    const auto k = size_t(Index);
    const RackWork::SlotProgress progress = m_work.progress(Index);
    ui::TouchArea *const icons[] = {img_sample_status_screen[k], img_sample_status_water[k],
                                    img_sample_status_picture[k]};
    for (size_t i = 0; i < std::size(icons); ++i) {
        const QString state = progress.done[i] ? QStringLiteral("done") : QStringLiteral("ready");
        icons[i]->setTag(state);
        setPicture(icons[i], statusPicture(int(i), state));
    }
    icons[0]->setVisible(progress.shown);
    icons[1]->setVisible(progress.shown);
    icons[2]->setVisible(progress.picturesWanted);
    // A rating station's border says at a glance whether the sample is
    // complete, opened or not.
    const StationType type = m_station.employee.stationType();
    if (type.ratesWater() || type.ratesVisual())
        showProgressColor(Index);
}

const RackPositions *Form_Rack::drawnSlot(int Index) const
{
    const Rack &rack = m_work.Current_Rack;
    return rack.Rack_Desc().isEmpty() ? nullptr : rack.Pos(Index + 1);
}

QString Form_Rack::statusPicture(int which, const QString &state)
{
    const char letters[] = {'s', 'w', 'p'};
    return QStringLiteral("cs_") + QLatin1Char(letters[qBound(0, which, 2)]) + u'_' + state + QStringLiteral(".jpg");
}

void Form_Rack::Init_Rack_Position(int Index)
{
    if (Index < 0 || Index >= Slots)
        return;
    const auto k = size_t(Index);
    QString status, targetWeight, priority, workOrder;
    int runNo = 0;
    bool doPicture = false;
    {
        if (const RackPositions *slot = drawnSlot(Index)) {
            status = slot->Status();
            targetWeight = slot->TargetWeight();
            priority = slot->Priority();
            runNo = slot->Run_no();
            workOrder = slot->Sample_Desc();
            doPicture = slot->doPicture();
        }
    }

    ui::TouchArea *label = lbl_sample[k];
    ui::Set_Font(label, QString(), QStringLiteral("Arial"), roundEven(rack_width / 10.0), true,
                 qcolor(m_station.palette.clr_Text));
    label->setText(QStringLiteral("\r\n") + workOrder);
    label->setVisible(!status.isEmpty());
    label->setTag(status);
    m_drawnStatus[k] = status;
    if (status.isEmpty()) {
        lbl_Info[k]->clear();
        lbl_Result[k]->clear();
    }
    const Rgb border = Position_Color(Index, true, status, priority, runNo);
    shp_sample[k]->setBorderColor(qcolor(border));
    shp_sample[k]->setBackColor(qcolor(Position_Color(Index, false, status, priority, runNo)));
    // The target weight shows while the sample is to be tested; nothing of
    // the rack drawn before stays in the slot.
    if (status != Done) {
        lbl_Info[k]->setText(targetWeight);
        setForeColor(lbl_Info[k], m_station.palette.clr_Accent);
        setForeColor(lbl_Result[k], m_station.palette.clr_Text);
    } else {
        lbl_Info[k]->clear();
        // The border's colour, unless it is the dark one of a slot open
        // elsewhere: then a dimmed grey that still reads.
        const Rgb ink = border == m_station.palette.clr_Panel ? FinishedText : border;
        for (QWidget *text : {static_cast<QWidget *>(label), static_cast<QWidget *>(lbl_Info[k]),
                              static_cast<QWidget *>(lbl_Result[k])})
            setForeColor(text, ink);
    }

    if (workOrder.isEmpty()) {
        m_work.setShown(Index, false, false);
        return;
    }
    if (!m_station.employee.stationType().drawsStatusIcons())
        return; // the test screen keeps them
    m_work.startSlot(Index, status == Done);
    m_work.setShown(Index, true, doPicture);
}

void Form_Rack::showSlotResult(int Index, const QString &text)
{
    if (Index < 0 || Index >= Slots)
        return;
    ui::TouchArea *line = lbl_Result[size_t(Index)];
    line->setText(text);
    // A long result ("0.9876 -> 0.988 g") is never cut: its font gives way
    // until the whole line fits the slot, and grows back for a short one.
    QFont font = line->font();
    if (!line->property("fullPixels").isValid())
        line->setProperty("fullPixels", QFontInfo(font).pixelSize());
    font.setPixelSize(line->property("fullPixels").toInt());
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > line->width() - 4)
        font.setPixelSize(font.pixelSize() - 1);
    line->setFont(font);
}

Rgb Form_Rack::Position_Color(int Index, bool border, const QString &status, const QString &priority,
                              int runNo) const
{
    const Rgb plain{44, 61, 77};
    if (status == Ready) {
        if (!border)
            return plain;
        if (priority == u"NORMAL" && runNo == 1)
            return {65, 203, 81};
        if (priority == u"RUSH")
            return {250, 79, 176};
        if (priority == u"CRITICAL")
            return {255, 165, 0};
        if (priority == u"URGENT")
            return plain;
        if (runNo > 1)
            return {249, 254, 101};
        return plain;
    }
    if (status == Done) {
        if (!border)
            return plain;
        const RackPositions *slot = m_work.Current_Rack.Pos(Index + 1);
        if (m_station.Selected_Position != -1 && slot && slot->Status() == slot->Init_Status())
            return m_station.palette.clr_Panel;
        return {187, 187, 187};
    }
    return border ? plain : m_station.palette.clr_Muted;
}

void Form_Rack::Reset_Interface()
{
    m_work.Current_Rack.Initialize_pos();
    for (int k = 0; k < Slots; ++k)
        Init_Rack_Position(k);
    for (QWidget *control : {static_cast<QWidget *>(bttn_Nav[0]), static_cast<QWidget *>(bttn_Nav[1]),
                             static_cast<QWidget *>(bttn_Nav[2]), static_cast<QWidget *>(img_Priority),
                             static_cast<QWidget *>(img_retest), static_cast<QWidget *>(img_rush),
                             static_cast<QWidget *>(img_urgent), static_cast<QWidget *>(img_critical),
                             static_cast<QWidget *>(shp_ActiveWO), static_cast<QWidget *>(lbl_ActiveWo),
                             static_cast<QWidget *>(img_ptr)})
        control->hide();
    for (QLabel *label : {lbl_ActiveWo, lbl_RackStatus, lbl_RackDate, lbl_rackDesc})
        label->clear();
    Save_bttn_toggle(false);
    refreshSave();
    if (WorkPanel *panel = m_windows.existingWorkPanel())
        panel->Rack_Refresh(false);
    m_station.Active_Sample_Key.clear();
    m_station.Results_Saved = true;
    m_hold = Hold::NoRack;
    m_slotOpened = false;
}

void Form_Rack::Form_Unload()
{
    Reset_Interface();
    m_station.Reset_Work_Globals();
}

} // namespace sd
