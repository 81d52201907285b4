/*
 * Lists the outstanding racks for the technician to pick and offers a digit pad that finds the
 * rack holding a keyed lab number; the result goes into public fields that choice() bundles.
 * showModal sets the default action, clears the choice of the last showing, fills the list from
 * the queue as already loaded, shows or hides the administrator's panel for the employee, then
 * runs the dialog. Taking a rack records its row and text, Go asks the queue for the rack of the
 * number, and Exit clears the rack and rejects. Refresh reloads the queue under the station's
 * priority filter. Releasing a held rack rereads the panel and then refreshes the queue.
 */
#include "Form_Search.h"

#include "db/SqlText.h"
#include "rack/RackWork.h"
#include "db/Values.h"
#include "shell/DrawnKey.h"
#include "shell/Look.h"
#include "shell/MessageDialog.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace sd {

namespace {

// The keys painted on the window's picture: digits 0 to 9 by their index.
struct Key
{
    int left;
    int top;
};
// Indexed by digit: entry 0 is the key under the middle column, and 1 to 9 run left to right in
// rows of three from the top row at 1320.
const Key digitKeys[] = {
    {6000, 4440}, {4920, 1320}, {6000, 1320}, {7080, 1320}, {4920, 2400},
    {6000, 2400}, {7080, 2400}, {4920, 3360}, {6000, 3360}, {7080, 3360},
};

// The window's design size, and the administrator's panel under it.
constexpr int WidthTwips = 9435;
constexpr int HeightTwips = 5625;
// The panel fits this height: the label at HeightTwips + 60, the list at + 480 for 3 × 660 = 1980,
// and RELEASE at + 2580 for 800, ending at + 3380.
constexpr int HoldsTwips = 3400;
// A held rack's line: tall enough for a finger.
constexpr int HoldRowTwips = 660;

} // namespace

// Every control is made once here; each showing only refills and resizes them.
Form_Search::Form_Search(StationContext &station, RackWork &work, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_station(station)
    , m_work(work)
{
    setObjectName(QStringLiteral("Form_Search"));
    setModal(true);
    createControls();
}

void Form_Search::createControls()
{
    const Palette &p = m_station.palette;
    ui::setBackground(this, ui::color(p.clr_Text));
    setAutoFillBackground(true);
    ui::dialogBackground(m_station, this, QStringLiteral("Image1"), QStringLiteral("dlg_search.bmp"), WidthTwips,
                         HeightTwips);
    // The size after the background is laid, without the panel; showHolds adds to this each time,
    // so repeated showings do not grow the window.
    m_designSize = size();

    lst_os = new QListWidget(this);
    lst_os->setObjectName(QStringLiteral("lst_os"));
    lst_os->setSelectionMode(QAbstractItemView::SingleSelection);
    lst_os->setFocusPolicy(Qt::NoFocus);
    lst_os->setFrameShape(QFrame::NoFrame);
    QPalette list = lst_os->palette();
    list.setColor(QPalette::Base, ui::color(p.clr_List));
    list.setColor(QPalette::Highlight, ui::color(p.clr_Accent));
    // The highlighted line swaps colours: accent background with the list colour as its text.
    list.setColor(QPalette::HighlightedText, ui::color(p.clr_List));
    lst_os->setPalette(list);
    ui::Set_Font(lst_os, QString(), QStringLiteral("Eurostile"), 22, true, ui::color(p.clr_Accent));
    ui::placeTwips(lst_os, 360, 600, 4080, 3540);
    // A double click takes the line as the get-rack key does.
    connect(lst_os, &QListWidget::itemDoubleClicked, this, &Form_Search::lbl_getRack_Click);

    // The display shows what the pad keyed; it is never typed into.
    txt_wo = new QLineEdit(this);
    txt_wo->setObjectName(QStringLiteral("txt_wo"));
    txt_wo->setReadOnly(true);
    txt_wo->setFocusPolicy(Qt::NoFocus);
    txt_wo->setFrame(false);
    txt_wo->setAlignment(Qt::AlignCenter);
    ui::Set_Font(txt_wo, QString(), QStringLiteral("Eurostile"), 26, true, ui::color(p.clr_Input_Text));
    ui::placeTwips(txt_wo, 4880, 240, 4325, 735);

    // The pad's keys are bare touch areas over the keys painted on the picture, placed in twips.
    const auto key = [this](const QString &name, int left, int top, int width, int height) {
        return ui::touchAreaAt(this, name, left, top, width, height);
    };
    for (int digit = 0; digit < 10; ++digit) {
        ui::TouchArea *area = key(QStringLiteral("lbl_no_%1").arg(digit), digitKeys[digit].left,
                                  digitKeys[digit].top, 945, 855);
        // The digit is captured by value, so each key adds its own digit.
        connect(area, &ui::TouchArea::touched, this, [this, digit] { lbl_no_Click(digit); });
    }
    connect(key(QStringLiteral("lbl_Go"), 8160, 1320, 945, 855), &ui::TouchArea::touched, this,
            &Form_Search::lbl_Go_Click);
    connect(key(QStringLiteral("lbl_Clear"), 8160, 2400, 945, 855), &ui::TouchArea::touched, this,
            &Form_Search::lbl_Clear_Click);
    connect(key(QStringLiteral("lbl_Refresh"), 200, 4560, 1575, 855), &ui::TouchArea::touched, this,
            &Form_Search::lbl_Refresh_Click);
    connect(key(QStringLiteral("lbl_getRack"), 1860, 4540, 1575, 855), &ui::TouchArea::touched, this,
            &Form_Search::lbl_getRack_Click);
    connect(key(QStringLiteral("lbl_exit"), 3500, 4500, 1180, 900), &ui::TouchArea::touched, this,
            &Form_Search::lbl_exit_Click);
    // Must follow lst_os's palette, which the held list copies.
    createHoldControls();
}

void Form_Search::createHoldControls()
{
    const Palette &p = m_station.palette;
    lbl_held = new QLabel(this);
    lbl_held->setObjectName(QStringLiteral("lbl_held"));
    ui::Set_Font(lbl_held, QStringLiteral("HELD RACKS (administrator)"), QStringLiteral("Eurostile"), 14, true,
                 ui::color(p.clr_Accent));
    ui::placeTwips(lbl_held, 360, HeightTwips + 60, 6600, 420);

    lst_held = new QListWidget(this);
    lst_held->setObjectName(QStringLiteral("lst_held"));
    lst_held->setSelectionMode(QAbstractItemView::SingleSelection);
    lst_held->setFocusPolicy(Qt::NoFocus);
    lst_held->setFrameShape(QFrame::NoFrame);
    lst_held->setPalette(lst_os->palette());
    ui::Set_Font(lst_held, QString(), QStringLiteral("Eurostile"), 16, true, ui::color(p.clr_Accent));
    ui::placeTwips(lst_held, 360, HeightTwips + 480, WidthTwips - 720, 3 * HoldRowTwips);

    // The panel lies below the painted picture, so its key draws its own face.
    ui::TouchArea *release = ui::drawnKey(QStringLiteral("cmd_Release"), this, p);
    release->setText(QStringLiteral("RELEASE"));
    ui::Set_Font(release, QStringLiteral("RELEASE"), QStringLiteral("Eurostile"), 16, true, ui::color(p.clr_Text));
    ui::placeTwips(release, WidthTwips - 360 - 1900, HeightTwips + 480 + 3 * HoldRowTwips + 120, 1900, 800);
    connect(release, &ui::TouchArea::touched, this, &Form_Search::cmd_Release_Click);
    cmd_Release = release;
    for (QWidget *control : {static_cast<QWidget *>(lbl_held), static_cast<QWidget *>(lst_held),
                             static_cast<QWidget *>(cmd_Release)})
        control->hide();
}

void Form_Search::showHolds()
{
    const bool admin = m_station.employee.isAdmin();
    // Cleared before the administrator check, so for anyone else holds() is empty and Release
    // finds no row.
    m_holds.clear();
    lst_held->clear();
    for (QWidget *control : {static_cast<QWidget *>(lbl_held), static_cast<QWidget *>(lst_held),
                             static_cast<QWidget *>(cmd_Release)})
        control->setVisible(admin);
    // Set from the design size at each showing, so the window grows only while an administrator is
    // logged in.
    setFixedSize(m_designSize.width(), m_designSize.height() + (admin ? ui::pixels(HoldsTwips) : 0));
    if (!admin)
        return;
    // A failed read leaves the panel empty.
    m_holds = RackHolds::read(m_station.db, m_station.employee.Lab_Code(), true).value_or(QList<RackHold>());
    const QDateTime now = m_station.now();
    for (const RackHold &hold : std::as_const(m_holds)) {
        // A holder without a name is shown by number, as "employee 1234".
        const QString holder = hold.holderName.isEmpty() ? QStringLiteral("employee %1").arg(hold.holder)
                                                         : hold.holderName;
        QString line = QStringLiteral("%1  %2 at %3, since %4").arg(hold.rackDesc, holder, hold.station,
                                                                   RackHolds::sinceText(hold.since, now));
        // The age in parentheses is added only when the hold's time is valid.
        if (hold.since.isValid())
            line += QStringLiteral(" (%1)").arg(RackHolds::ageText(hold.since.secsTo(now)));
        auto *item = new QListWidgetItem(line, lst_held);
        // Each line is HoldRowTwips high, and the list is three rows tall.
        item->setSizeHint(QSize(0, ui::pixels(HoldRowTwips)));
    }
}

void Form_Search::cmd_Release_Click()
{
    // Checked again at the touch: only an administrator releases.
    if (!m_station.employee.isAdmin())
        return;
    const int row = lst_held->currentRow();
    // Rows line up with m_holds because showHolds fills both in one order; with nothing
    // highlighted the row is -1 and nothing happens.
    if (row < 0 || row >= m_holds.size())
        return;
    // Taken as a copy, since showHolds below clears m_holds.
    const RackHold hold = m_holds.at(row);
    // The question dialog is made on first use and kept.
    if (!m_question)
        m_question = new MessageDialog(m_station, this);
    if (!m_question->askText(RackHolds::releaseQuestion(hold, m_station.now())))
        return;
    QString message;
    const Outcome released =
        RackHolds::release(m_station.db, hold, m_station.employee.Emp_Num(), m_station.employee.Station(), &message);
    // Only a release that did not fail shows its message here, and only when there is one.
    if (!released.failed() && !message.isEmpty())
        m_station.messageBox.show(message);
    // The panel is reread, so the released rack leaves it.
    showHolds();
    // A released rack is back in the queue.
    lbl_Refresh_Click();
}

RackChoice Form_Search::showModal()
{
    // Each showing clears the rack, the number and the counts of the last one, so an Exit hands
    // back none of them.
    if (strAction.isEmpty())
        strAction = QStringLiteral("FIND");
    strWo.clear();
    strRackDesc.clear();
    intRackIndex = -1;
    Items = 0;
    ItemCurrent = 0;
    txt_wo->clear();
    // The queue is listed as it stands; it is not reloaded here.
    showQueue();
    showHolds();
    exec();
    // Read after the dialog ends, however it ended.
    return choice();
}

bool Form_Search::Load_Rack_List(const QString &testGroup)
{
    // The list is rebuilt even when the load fills nothing, so it shows what the queue now holds.
    const bool filled = m_work.queue.load(testGroup, m_station.Priority_Filter);
    showQueue();
    return filled;
}

void Form_Search::showQueue()
{
    lst_os->clear();
    lst_os->addItems(m_work.queue.racks());
    // Items counts the racks of this list, also after a refresh.
    Items = qint16(lst_os->count());
    // A single rack is highlighted so the get-rack key takes it without a touch on the list.
    if (lst_os->count() == 1)
        lst_os->setCurrentRow(0);
}

void Form_Search::lbl_getRack_Click()
{
    const QList<QListWidgetItem *> highlighted = lst_os->selectedItems();
    // With nothing highlighted the window still closes, with index -1 and an empty description,
    // which means no rack.
    const int row = highlighted.isEmpty() ? -1 : lst_os->row(highlighted.first());
    intRackIndex = qint16(row);
    strRackDesc = row < 0 ? QString() : highlighted.first()->text();
    ItemCurrent = qint16(row);
    accept();
}

void Form_Search::lbl_no_Click(int digit)
{
    // Digits past RackQueue::WorkOrderDigits are dropped.
    if (txt_wo->text().size() < RackQueue::WorkOrderDigits)
        txt_wo->setText(txt_wo->text() + QString::number(digit));
}

void Form_Search::lbl_Clear_Click()
{
    txt_wo->clear();
}

void Form_Search::lbl_Go_Click()
{
    if (txt_wo->text().isEmpty())
        return;
    // When workOrderNumber gives no number, the keyed text is searched as it stands; the display
    // shows what was searched.
    const QString number = RackQueue::workOrderNumber(txt_wo->text()).value_or(txt_wo->text());
    txt_wo->setText(number);
    const QString found = m_work.queue.rackOfSample(number, m_station.Current_Test_Group);
    // On no rack (the search answers with the rack on screen then): the
    // technician is told, and the window stays for another number.
    if (found == m_work.Current_Rack.Rack_Desc() && !m_work.Current_Rack.holdsWorkOrder(number)) {
        m_station.messageBox.show(QStringLiteral("Work order %1 is on no rack of the queue.").arg(number));
        return;
    }
    strWo = number;
    // strWo and bSampleFound tell the rack screen that the number was found on the rack in
    // strRackDesc.
    bSampleFound = true;
    strRackDesc = found;
    accept();
}

void Form_Search::lbl_Refresh_Click()
{
    // Whether the queue has racks is kept on the station for the rack screen.
    m_station.Racks_Found = Load_Rack_List(m_station.Current_Test_Group);
}

void Form_Search::lbl_exit_Click()
{
    // Exit clears the rack choice; the number was cleared when the window was shown.
    strRackDesc.clear();
    intRackIndex = -1;
    reject();
}

RackChoice Form_Search::choice() const
{
    // Items and ItemCurrent hold the list's count and the chosen row as set by showQueue and
    // lbl_getRack_Click.
    return {strRackDesc, strWo, bSampleFound, Items, ItemCurrent};
}

} // namespace sd
