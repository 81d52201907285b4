// The count panel's work on the open sample: typing on the pad, the live
// code, saving the count, the redo test and the test actions.

#include "Form_Count.h"

#include "PrtCount.h"

#include "db/SqlText.h"
#include "rack/Form_Rack.h"
#include "rack/RackWork.h"
#include "shell/MessageDialog.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"

#include <QLabel>

namespace sd {

namespace {

const QString Ready = QStringLiteral("READY");

// For example {5, 15} gives "The counts rise with particle size at 5 µm, 15 µm."
QString risingWords(const QList<int> &micrometres)
{
    QStringList sizes;
    for (int size : micrometres)
        sizes << QStringLiteral("%1 µm").arg(size);
    return QStringLiteral("The counts rise with particle size at %1.").arg(sizes.join(QStringLiteral(", ")));
}

} // namespace

Form_Count::Form_Count(StationContext &station, StationWindows &windows, RackWork &work, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_windows(windows)
    , m_work(work)
    , m_count(station, work)
{
    setObjectName(QStringLiteral("Form_Count"));
    setAutoFillBackground(true);
    // The controls must exist before Init, because Resize_Interface and refresh use them.
    createControls();
}

void Form_Count::Init()
{
    // The layout is set first, then the captions and states from the open sample.
    Resize_Interface();
    refresh();
}

bool Form_Count::Rack_Refresh(bool)
{
    // The bool argument is not used; the messages of the last action go with the refresh.
    lbl_PadMessage->clear();
    lbl_Answer->clear();
    refresh();
    return true;
}

void Form_Count::Rack_OnClick()
{
    // Another rack: what was typed for the one before is gone with it.
    m_count.clear();
    // -1 closes the open sample, so refresh shows the prompt to touch one.
    m_open = -1;
    Rack_Refresh(false);
}

void Form_Count::Quick_Hide()
{
    m_open = -1;
    lbl_PadMessage->clear();
    lbl_Answer->clear();
    refresh();
}

bool Form_Count::Process_Sample(qint16 Index, const QString &, const QString &sStatus)
{
    // A slot counts as work for this panel only when it has a status and a sample with a PrtCount
    // record.
    return !sStatus.isEmpty() && m_count.hasSample(Index);
}

void Form_Count::Quick_Show(qint16 Index)
{
    m_open = Index;
    // The action buttons are built only the first time a sample is opened, and later calls return
    // at once.
    createActionButtons();
    // Typing starts in the first field still empty.
    const CountEntry &entry = m_count.entry(Index);
    // If every field already holds text, typing starts at the volume.
    m_field = CountEntry::VolumeField;
    for (int field = 0; field < Fields; ++field) {
        if (entry.text(field).isEmpty()) {
            m_field = field;
            break;
        }
    }
    noteUnsaved();
    refresh();
}

QString Form_Count::openStatus() const
{
    // Rack positions are numbered from 1.
    const RackPositions *slot = m_open < 0 ? nullptr : m_work.Current_Rack.Pos(m_open + 1);
    return slot ? slot->Status() : QString();
}

void Form_Count::selectField(int field)
{
    // With no open sample, or a field outside 0..7, the touch is ignored.
    if (m_open < 0 || field < 0 || field >= Fields)
        return;
    m_field = field;
    lbl_PadMessage->clear();
    refresh();
}

void Form_Count::padKey(const QString &key)
{
    // Keys are taken only while the open test is READY.
    if (m_open < 0 || openStatus() != Ready)
        return;
    CountEntry &entry = m_count.entry(m_open);
    lbl_PadMessage->clear();
    if (key == KeyNext) {
        // NEXT wraps round: from field 7 (the last channel) back to 0, the volume.
        m_field = (m_field + 1) % Fields;
    } else if (key == KeyDelete) {
        entry.erase(m_field);
    } else if (key == KeyClear) {
        entry.clear(m_field);
    } else {
        QString why;
        // POINT becomes '.', and a digit key's name is its own digit, so its first character is
        // the key. A refused key leaves the field as it was and shows why.
        if (!entry.type(m_field, key == KeyPoint ? QChar(u'.') : key.at(0), &why))
            lbl_PadMessage->setText(why);
    }
    // What is typed is in the work journal before the next key.
    m_work.journalSample(m_open);
    // Results_Saved follows every key, since any key can change whether something is unsaved.
    noteUnsaved();
    refresh();
}

void Form_Count::noteUnsaved()
{
    m_station.Results_Saved = m_count.unsaved() == 0;
}

void Form_Count::saveCount()
{
    if (m_open < 0 || openStatus() != Ready)
        return;
    const int Index = m_open;
    const CountEntry &entry = m_count.entry(Index);
    const QString notReady = entry.notReady();
    // An incomplete entry sends nothing; the reason goes both under the pad and into the answer
    // line.
    if (!notReady.isEmpty()) {
        lbl_PadMessage->setText(notReady);
        showAnswer({false, false,
                    QStringLiteral("Work order %1: nothing was saved. %2").arg(m_count.workOrder(Index), notReady)});
        return;
    }
    // Rising counts can still be saved, but only after the technician says yes.
    if (!entry.rising().isEmpty() && !ask(QStringLiteral("The counts rise with particle size. Save anyway?"))) {
        showAnswer({false, false, notConfirmed(Index)});
        return;
    }
    // Set_Status returns the status it replaces, which is put back once the save has answered.
    const QString before = m_windows.Set_Status(QStringLiteral("SAVING RESULTS"));
    showAnswer(m_count.save(Index));
    // A count taken, or a test acted on, leaves the journal.
    m_work.journalSample(Index);
    m_windows.Set_Status(before);
    redrawSlot(Index);
}

void Form_Count::redo()
{
    // Only an open slot is checked here; refresh enables REDO only for a test that is not READY.
    if (m_open < 0)
        return;
    const int Index = m_open;
    if (!ask(QStringLiteral("Add a new particle-count test (REDO) for work order %1?").arg(m_count.workOrder(Index))))
        return;
    showAnswer(m_count.redo(Index));
    m_work.journalSample(Index);
    redrawSlot(Index);
}

void Form_Count::testAction(const QString &action)
{
    if (m_open < 0)
        return;
    const int Index = m_open;
    if (!ask(QStringLiteral("Apply the test action %1 to the particle-count test of work order %2?")
                 .arg(action, m_count.workOrder(Index))))
        return;
    showAnswer(m_count.act(Index, action));
    m_work.journalSample(Index);
    redrawSlot(Index);
}

bool Form_Count::ask(const QString &question)
{
    // The dialog is made on first use. QPointer turns null if it is deleted, so it is then made
    // again.
    if (!m_question)
        m_question = new MessageDialog(m_station, &m_windows.stationWindow());
    return m_question->askText(question);
}

void Form_Count::showAnswer(const CountWork::Answer &answer)
{
    lbl_Answer->setStyleSheet(answerStyle(answer.taken));
    lbl_Answer->setProperty("Failure", !answer.taken);
    lbl_Answer->setText(answer.text);
    // A taken save empties what is typed, so Results_Saved and the panel are brought up to date.
    noteUnsaved();
    refresh();
}

void Form_Count::redrawSlot(int Index)
{
    Form_Rack &rack = m_windows.rack();
    rack.Init_Rack_Position(Index);
    // Redrawing a slot loses its highlight, so the selected one is activated again.
    if (Index == m_station.Selected_Position)
        rack.Rack_Pos_Activate(Index);
}

qint16 Form_Count::Save_Results()
{
    // Each typed slot that is not taken counts as a failure. Example: slots 2, 5 and 9 are typed
    // and slot 2's save finds the database unreachable. Slots 5 and 9 are then not sent, and 3 is
    // returned.
    qint16 failures = 0;
    bool unreachable = false;
    // The reasons describe only this call.
    m_unsavedWhy.clear();
    for (int Index = 0; Index < Rack::SlotsPerRack; ++Index) {
        const CountEntry &entry = m_count.entry(Index);
        if (entry.isBlank())
            continue;
        // Counts that are not complete, or rise and are not agreed to, stay
        // typed; once the database cannot be reached the rest waits.
        QString why;
        if (unreachable)
            why = QStringLiteral("Work order %1: not sent, the database could not be reached.")
                      .arg(m_count.workOrder(Index));
        else if (const QString notReady = entry.notReady(); !notReady.isEmpty())
            why = QStringLiteral("Work order %1: %2").arg(m_count.workOrder(Index), notReady);
        else if (!entry.rising().isEmpty()
                 && !ask(QStringLiteral("Work order %1: the counts rise with particle size. Save anyway?")
                             .arg(m_count.workOrder(Index))))
            why = notConfirmed(Index);
        if (!why.isEmpty()) {
            ++failures;
            m_unsavedWhy << why;
            continue;
        }
        const CountWork::Answer answer = m_count.save(Index);
        // Once true this stays true, because no later slot calls save again.
        unreachable = answer.unreachable;
        if (!answer.taken) {
            ++failures;
            m_unsavedWhy << answer.text;
        }
        // The panel shows an answer only for the slot that is open.
        if (Index == m_open)
            showAnswer(answer);
        redrawSlot(Index);
    }
    noteUnsaved();
    refresh();
    return failures;
}

void Form_Count::Rack_Restored()
{
    for (int Index = 0; Index < Rack::SlotsPerRack; ++Index)
        redrawSlot(Index);
    noteUnsaved();
    refresh();
}

QString Form_Count::Unsaved_Reasons()
{
    // One reason per line, in slot order.
    return m_unsavedWhy.join(u'\n');
}

QString Form_Count::notConfirmed(int Index) const
{
    return QStringLiteral("Work order %1: nothing was saved. The counts rise with particle size and the save was "
                          "not confirmed.")
        .arg(m_count.workOrder(Index));
}

bool Form_Count::AllSaved()
{
    return m_work.allSaved();
}

qint16 Form_Count::Unsaved_Samples()
{
    return m_count.unsaved();
}

void Form_Count::refresh()
{
    // The panel is open only on a sample with a record; typing also needs its test READY.
    const bool open = m_open >= 0 && m_count.hasSample(m_open);
    const QString status = openStatus();
    const bool counting = open && status == Ready;
    // With no sample open, the entry asked for is that of Index -1, and every field below is
    // disabled.
    const CountEntry &entry = m_count.entry(open ? m_open : -1);
    const QList<int> rising = entry.rising();

    if (open) {
        const RackPositions *slot = m_work.Current_Rack.Pos(m_open + 1);
        lbl_WorkOrder->setText(QStringLiteral("Work order %1").arg(trimBlanks(slot->Sample_Desc())));
        lbl_TestState->setText(QStringLiteral("Particle count, run %1: %2").arg(slot->Run_no()).arg(status));
    } else {
        lbl_WorkOrder->setText(QStringLiteral("Touch a sample on the rack"));
        lbl_TestState->clear();
    }
    // Once a count is saved, what is typed is gone: the code shown is the
    // stored one until something new is typed.
    const QString saved = open ? m_count.savedCode(m_open) : QString();
    // Closed: no code. Nothing typed but a count saved: the stored code. Otherwise: the code of
    // what is typed.
    lbl_Code->setText(!open ? QString() : entry.isBlank() && !saved.isEmpty() ? saved : entry.code());
    lbl_Rising->setText(rising.isEmpty() ? QString() : risingWords(rising));

    for (int field = 0; field < Fields; ++field) {
        // The volume field has no particle size; channel field f matches ChannelMicrometres[f -
        // 1], the unit rising() reports in.
        const int micrometres = field == 0 ? 0 : iso4406::ChannelMicrometres[size_t(field - 1)];
        const bool risen = field > 0 && rising.contains(micrometres);
        // The selection is drawn only while typing is possible.
        const bool selected = counting && field == m_field;
        ui::TouchArea *box = lbl_Field[size_t(field)];
        box->setText(entry.text(field));
        box->setEnabled(counting);
        box->setStyleSheet(fieldStyle(selected, risen));
    }
    for (ui::TouchArea *key : lbl_Pad)
        key->setEnabled(counting);
    lbl_SaveCount->setEnabled(counting);
    // A new test is added to a sample whose test is over; a test action
    // applies to the open test.
    lbl_Redo->setEnabled(open && status != Ready);
    for (ui::TouchArea *action : std::as_const(lbl_Action))
        action->setEnabled(counting);
}

} // namespace sd
