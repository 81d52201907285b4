// The rack screen's navigation through the queue, its priority icons and
// its exits.

#include "Form_Rack.h"

#include "RackChoice.h"
#include "RackQueue.h"
#include "RackWork.h"
#include "WorkPanel.h"

#include "db/SqlText.h"
#include "db/StationLog.h"
#include "db/Values.h"
#include "shell/Form_Alert.h"
#include "shell/Form_Login.h"
#include "shell/Look.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"
#include "station/WorkJournal.h"

#include <QLabel>
#include <QLocale>

#include <algorithm>

namespace sd {

void Form_Rack::bttn_Nav_Click(int Index)
{
    m_station.recordActivity();
    m_windows.Set_Status(QStringLiteral("RETRIEVING RACK INFORMATION"));
    // Unsaved results are asked about before anything else: on Cancel the
    // station keeps working on its rack, still holding it.
    if (!Requires_saving())
        goToRack(chooseRack(bttn_Nav[size_t(Index)]->Tag()));
    // Whatever came of it, nothing is being retrieved any more.
    m_windows.Set_Status(QString());
}

RackChoice Form_Rack::chooseRack(const QString &action)
{
    RackQueue &queue = m_work.queue;
    m_station.Racks_Found = queue.load(m_station.Current_Test_Group, m_station.Priority_Filter);
    // The station has said why the queue could not be read; an empty list
    // would only hide that.
    if (queue.failed())
        return {};
    // PREV, NEXT and a search with one rack choose without asking.
    if (const std::optional<int> place =
            queue.chooseWithoutAsking(action, m_work.Current_Rack.Rack_Desc(), m_station.Results_Saved))
        return queue.choiceAt(*place);
    // While the technician chooses, nothing is being retrieved.
    m_windows.Set_Status(QString());
    const RackChoice choice = m_windows.chooseRack(action);
    if (!choice.rackDesc.isEmpty())
        m_windows.Set_Status(QStringLiteral("RETRIEVING RACK INFORMATION"));
    return choice;
}

void Form_Rack::Scan_Work_Order(const QString &text)
{
    m_station.recordActivity();
    const std::optional<QString> workOrder = RackQueue::workOrderNumber(text.trimmed());
    if (!workOrder) {
        m_station.messageBox.show(
            QStringLiteral("The scanned label reads \"%1\", which is no work order: a bottle's work order is up to "
                           "eight digits.")
                .arg(text.trimmed().left(40)));
        return;
    }
    if (m_work.Current_Rack.holdsWorkOrder(*workOrder)) {
        Open_Work_Order(*workOrder);
        return;
    }
    if (m_station.Current_Test_Group.isEmpty())
        return;
    RackChoice choice;
    choice.rackDesc = m_work.queue.rackOfSample(*workOrder, m_station.Current_Test_Group);
    if (choice.rackDesc == m_work.Current_Rack.Rack_Desc()) {
        m_station.messageBox.show(QStringLiteral("Work order %1 is on no rack of the queue.").arg(*workOrder));
        return;
    }
    choice.workOrder = *workOrder;
    choice.sampleFound = true;
    m_windows.Set_Status(QStringLiteral("RETRIEVING RACK INFORMATION"));
    if (!Requires_saving())
        goToRack(choice);
    m_windows.Set_Status(QString());
}

void Form_Rack::goToRack(const RackChoice &choice)
{
    if (m_stopped || m_station.Current_Test_Group.isEmpty() || choice.rackDesc.isEmpty())
        return;
    // A sample found on the rack on screen opens where it stands: the rack
    // is not given back and loaded again.
    if (choice.sampleFound && choice.rackDesc == m_work.Current_Rack.Rack_Desc() && m_hold == Hold::Taken) {
        Open_Work_Order(choice.workOrder);
        return;
    }
    // Only now is the rack left: it goes back to the queue. A failed
    // giving back is not tried again at once.
    const bool givenBack = giveBackRack();
    if (!loadRack(choice.rackDesc, givenBack))
        return;
    // The priority icons not read at start-up (the database could not be
    // reached) are read once a rack loads.
    if (img_Priority->isHidden() && !m_station.db.lastOpenFailed())
        Refresh_Priority();
    if (choice.sampleFound) {
        bttn_Nav[0]->hide();
        bttn_Nav[1]->hide();
        if (m_hold == Hold::Taken)
            Open_Work_Order(choice.workOrder);
    } else {
        setNavigation(choice.items, choice.current);
    }
}

bool Form_Rack::loadRack(const QString &rackDesc, bool giveBackEarlier)
{
    Rack &rack = m_work.Current_Rack;
    const QString shown = rack.Rack_Desc();
    rack.setRack_Desc(rackDesc);
    // The load replaces the slots; cancelled while it waited, it leaves the
    // rack on screen as it was, taken again when it was given back.
    if (rack.Rack_Load(rackDesc, m_station.Current_Test_Group).failed() && m_station.db.lastCancelled()) {
        rack.setRack_Desc(shown);
        if (m_hold != Hold::Taken && !rack.Rack_id().isEmpty())
            takeRack(giveBackEarlier);
        return false;
    }
    m_station.Results_Saved = false;
    m_station.Active_Sample_Key.clear();
    m_work.clearLastEdit();
    m_station.Selected_Position = -1;
    m_slotOpened = false;
    lbl_ActiveWo->hide();
    img_ptr->show();
    Show_Rack();
    // What the lab holds of each sample shows before it is opened.
    const StationType type = m_station.employee.stationType();
    if (type.ratesWater() || type.ratesVisual())
        m_work.showStoredProgress();
    lbl_RackDate->setText(QLocale().toString(rack.Rack_Date(), QLocale::ShortFormat));
    lbl_RackStatus->setText(rack.Rack_Status());
    // Nothing is open on the new rack yet.
    Save_bttn_toggle(false);
    refreshSave();
    takeRack(giveBackEarlier);
    workPanel().Rack_OnClick();
    return true;
}

void Form_Rack::takeRack(bool giveBackEarlier)
{
    m_hold = Hold::NoRack;
    lbl_RackStatus->hide();
    Rack &rack = m_work.Current_Rack;
    if (m_stopped || rack.Rack_id().isEmpty())
        return;
    // The contract grants a rack again to the same technician at the same
    // station type: one open on another bench under this name is asked
    // about first.
    if (openElsewhere() && !askTakeOver()) {
        showReadOnly(openElsewhereText() + QStringLiteral(" It is shown read-only here."));
        return;
    }
    const Outcome taken = rack.Rack_Status_Update(QStringLiteral("GET"));
    if (taken) {
        m_hold = Hold::Taken;
        m_work.journalHold(rack.Last_Grant(rack.Rack_id()));
        // The database writes again: racks left behind go back now.
        if (giveBackEarlier)
            giveBackEarlierRacks();
        return;
    }
    // Another station holds the rack, or the database could not take it:
    // it is shown, but not worked on, and the status under it says why.
    m_hold = Hold::Refused;
    const QString status = taken.failed() || rack.Rack_Status().isEmpty()
                               ? QStringLiteral("Rack %1 could not be taken for this station; it is shown read-only.")
                                     .arg(trimBlanks(rack.Rack_Desc()))
                               : rack.Rack_Status();
    lbl_RackStatus->setToolTip(status);
    lbl_RackStatus->setText(status);
    lbl_RackStatus->show();
    // A failed statement has been shown already: one message is enough.
    if (!taken.failed())
        showHolder();
}

bool Form_Rack::openElsewhere()
{
    Rack &rack = m_work.Current_Rack;
    const WorkJournal *journal = m_work.journal();
    const bool heldHere = (!m_work.heldRackId().isEmpty() && m_work.heldRackId() == rack.Rack_id())
                          || (journal && journal->hold() && journal->hold()->rackId == rack.Rack_id()
                              && journal->hold()->empNum == m_station.employee.Emp_Num())
                          || std::any_of(rack.notGivenBack().cbegin(), rack.notGivenBack().cend(),
                                         [&](const Rack::HeldRack &held) {
                                             return held.rackId == rack.Rack_id()
                                                    && held.empNum == m_station.employee.Emp_Num();
                                         });
    bool number = false;
    const int holder = rack.Curr_User().toString().trimmed().toInt(&number);
    return !heldHere && number && holder == m_station.employee.Emp_Num()
           && trimBlanks(rack.Curr_Station()).compare(trimBlanks(m_station.employee.Station()), Qt::CaseInsensitive)
                  == 0;
}

QString Form_Rack::openElsewhereText() const
{
    return QStringLiteral("Rack %1 is already open under your name on another %2 station.")
        .arg(trimBlanks(m_work.Current_Rack.Rack_Desc()), trimBlanks(m_station.employee.Station()));
}

bool Form_Rack::askTakeOver()
{
    const qint16 answer = m_windows.alertYesNo().ask(
        openElsewhereText() + QStringLiteral(" Take it over here?"),
        {QStringLiteral("YES \u2013 TAKE OVER"), QStringLiteral("NO \u2013 READ-ONLY"),
         QStringLiteral("CANCEL \u2013 READ-ONLY"), Form_AlertYesNo::Yes});
    qCInfo(lcStation, "rack %s open under employee %d on another bench: %s",
           qUtf8Printable(trimBlanks(m_work.Current_Rack.Rack_Desc())), int(m_station.employee.Emp_Num()),
           answer == Form_AlertYesNo::Yes ? "taken over" : "shown read-only");
    return answer == Form_AlertYesNo::Yes;
}

void Form_Rack::showReadOnly(const QString &reason)
{
    m_hold = Hold::Refused;
    m_work.Current_Rack.setRack_Status(reason);
    lbl_RackStatus->setToolTip(reason);
    lbl_RackStatus->setText(reason);
    lbl_RackStatus->show();
    lbl_ActiveWo->hide();
    showHolder();
}

bool Form_Rack::holdStillOwn()
{
    if (m_hold != Hold::Taken)
        return false;
    Rack &rack = m_work.Current_Rack;
    const QString mark = m_work.holdMark();
    const QString latest = mark.isEmpty() ? QString() : rack.Last_Grant(rack.Rack_id());
    // Where the rack log cannot be read, the hold is taken to be this
    // station's: the work goes on as the contract alone allows.
    if (latest.isEmpty() || latest == mark)
        return true;
    qCWarning(lcStation, "rack %s was taken over on another bench: this station no longer holds it",
              qUtf8Printable(trimBlanks(rack.Rack_Desc())));
    // The hold is the other bench's now: this station neither gives it back
    // nor saves over its work.
    m_work.journalRelease();
    showReadOnly(openElsewhereText() + QStringLiteral(" It was taken over there and is shown read-only here; "
                                                      "what was not saved here is kept for your next login."));
    return false;
}

bool Form_Rack::giveBackRack()
{
    // A rack another station holds is never given back from here: the
    // server would free that station's hold. One whose giving back fails
    // stays held for this station: it is kept to be given back later.
    if (m_hold == Hold::Taken) {
        Rack &rack = m_work.Current_Rack;
        if (rack.Rack_Status_Update(QStringLiteral("PUT")).failed()) {
            rack.notGivenBack().append({rack.Rack_id(), m_station.employee.Emp_Num(), m_station.employee.Station()});
            m_hold = Hold::NoRack;
            return false;
        }
        m_work.journalRelease();
    }
    m_hold = Hold::NoRack;
    return true;
}

void Form_Rack::giveBackEarlierRacks()
{
    Rack &rack = m_work.Current_Rack;
    QList<Rack::HeldRack> &left = rack.notGivenBack();
    while (!left.isEmpty()) {
        const Rack::HeldRack held = left.first();
        // Taken again by the same technician: it is the rack on screen now.
        const bool onScreen = m_hold == Hold::Taken && held.rackId == rack.Rack_id()
                              && held.empNum == m_station.employee.Emp_Num();
        if (!onScreen && rack.Give_Back(held.rackId, held.empNum, held.station).failed())
            return; // shown once; tried again at the next chance
        left.removeFirst();
    }
}

void Form_Rack::showHolder()
{
    const Rack &rack = m_work.Current_Rack;
    Form_Alert &alert = m_windows.alert();
    alert.Message = rack.Curr_User().toString().isEmpty() || rack.Rack_Status().isEmpty()
                        ? QStringLiteral("Rack %1 could not be taken for this station; it is shown read-only.")
                              .arg(trimBlanks(rack.Rack_Desc()))
                        : rack.Rack_Status();
    alert.showModal();
}

void Form_Rack::setNavigation(int items, int current)
{
    bool previous = false;
    bool next = false;
    if (items > 1 || items < 0) {
        previous = current != 0;
        next = current != items - 1;
    }
    bttn_Nav[0]->setVisible(previous);
    bttn_Nav[1]->setVisible(next);
    // The search window finds any sample, whatever the queue holds.
    bttn_Nav[2]->setVisible(true);
}

ui::TouchArea *Form_Rack::Priority_Icon(const QString &code) const
{
    const QString c = trimBlanks(code).toUpper();
    if (c == u"RETEST")
        return img_retest;
    if (c == u"RUSH")
        return img_rush;
    if (c == u"URGENT")
        return img_urgent;
    if (c == u"CRITICAL")
        return img_critical;
    return nullptr;
}

void Form_Rack::hidePriorityIcons()
{
    for (QWidget *icon : {static_cast<QWidget *>(img_Priority), static_cast<QWidget *>(img_retest),
                          static_cast<QWidget *>(img_rush), static_cast<QWidget *>(img_urgent),
                          static_cast<QWidget *>(img_critical)})
        icon->hide();
}

void Form_Rack::Refresh_Priority()
{
    hidePriorityIcons();
    if (m_station.Current_Test_Group.isEmpty())
        return;
    RecordSet rs = m_work.Current_Rack.Get_Rack_Priority(m_station.employee.Lab_Code(), m_station.Current_Test_Group);
    img_Priority->show();
    // Codes without an icon take no place; there are four places.
    size_t place = 0;
    for (; !rs.eof() && place < Priority_Slot_Left.size(); rs.moveNext()) {
        const QString code = textOf(rs.value(QStringLiteral("PRIORITY")));
        ui::TouchArea *icon = Priority_Icon(code);
        if (!icon)
            continue;
        icon->move(Priority_Slot_Left[place++], icon->y());
        setPicture(icon, QStringLiteral("bttn_%1_off.gif").arg(trimBlanks(code)));
        icon->show();
    }
    rs.close();
}

void Form_Rack::Priority_Click(const QString &code)
{
    m_station.recordActivity();
    RecordSet rs = m_work.Current_Rack.Get_Samples(m_station.Current_Test_Group, code);
    m_station.Racks_Found = !rs.eof();
    rs.close();
    if (!m_station.Racks_Found) {
        m_station.messageBox.show(QStringLiteral("No records found!"));
        return;
    }
    ui::TouchArea *chosen = Priority_Icon(code);
    // The icon chosen before goes off first, so choosing the same code
    // twice leaves it on.
    if (Highlighted_Priority_Icon != img_Priority && Highlighted_Priority_Icon != chosen)
        setPicture(Highlighted_Priority_Icon,
                   QStringLiteral("bttn_%1_off.gif").arg(trimBlanks(Highlighted_Priority_Icon->Tag())));
    if (chosen) {
        setPicture(chosen, QStringLiteral("bttn_%1_on.gif").arg(trimBlanks(code)));
        Highlighted_Priority_Icon = chosen;
    }
    m_station.Priority_Filter = code;
    bttn_Nav_Click(2);
}

void Form_Rack::img_Priority_Click()
{
    if (m_station.Current_Test_Group.isEmpty())
        return;
    m_station.Priority_Filter.clear();
    Refresh_Priority();
    bttn_Nav_Click(0);
}

void Form_Rack::img_Exit_Click()
{
    // The login window's exit asks, gives the rack back and closes the work
    // windows through the station's one leaving routine.
    m_windows.login().App_Exit();
}

} // namespace sd
