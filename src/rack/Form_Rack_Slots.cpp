// Opening a slot of the rack screen, its highlight and progress colour, the
// save icon and the question about unsaved results.

#include "Form_Rack.h"

#include "RackWork.h"
#include "WorkPanel.h"

#include "db/SqlText.h"
#include "db/StationLog.h"
#include "shell/Form_Alert.h"
#include "shell/Look.h"
#include "shell/Shape.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"
#include "station/WorkJournal.h"

#include <QLabel>

#include <algorithm>

namespace sd {

void Form_Rack::lbl_sample_Click(int Index)
{
    // A slot drawn empty opens nothing.
    const RackPositions *drawn = drawnSlot(Index);
    if (m_stopped || Index < 0 || Index >= Slots || m_drawnStatus[size_t(Index)].isEmpty() || !drawn)
        return;
    // Only a rack this station holds is worked on; a rack another station
    // holds says so again.
    if (m_hold != Hold::Taken) {
        if (m_hold == Hold::Refused)
            showHolder();
        return;
    }
    // Nor one another bench took over under the same name meanwhile.
    if (!holdStillOwn())
        return;
    const StationType type = m_station.employee.stationType();
    // A visual station without water ratings retrieves the sample's pictures.
    const bool picturesOnly = type.ratesVisual() && !type.ratesWater();
    const QString before = m_windows.Set_Status(picturesOnly ? QStringLiteral("RETRIEVING SCREEN IMAGES")
                                                       : QStringLiteral("RETRIEVING SAMPLE TESTING DETAILS"));
    Rack &rack = m_work.Current_Rack;
    if (rack.isRackLoggedOut(true)) {
        lbl_RackStatus->setText(rack.Rack_Status());
        workPanel().Quick_Hide();
        // The work order comes from the slot's record.
        const QString workOrder = drawn->Sample_Desc();
        m_station.Active_Work_Order = workOrder;
        RackPositions *slot = rack.Pos(Index + 1);
        if (workPanel().Process_Sample(qint16(Index), m_station.Active_Work_Order,
                                        slot ? slot->Status() : QString())) {
            lbl_ActiveWo->setText(m_station.Active_Work_Order);
            lbl_ActiveWo->show();
            if (slot)
                slot->setisSaved(false);
            m_station.Results_Saved = false;
            const qsizetype zero = workOrder.indexOf(u'0');
            m_station.Active_Sample_Key = zero < 0 ? QString() : workOrder.mid(zero);
            m_station.Active_Work_Order = m_station.Active_Sample_Key;
            Rack_Pos_DeActivate(m_station.Selected_Position);
            m_station.Selected_Position = Index;
            Rack_Pos_Activate(Index);
            m_slotOpened = true;
            Save_bttn_toggle(true);
            workPanel().Quick_Show(qint16(Index));
            // Opening may set what the station records by itself.
            refreshSave();
        } else {
            m_station.Active_Sample_Key.clear();
            m_station.Active_Work_Order.clear();
            // The slot open before is no longer open: it loses its highlight.
            Rack_Pos_DeActivate(m_station.Selected_Position);
            lbl_ActiveWo->hide();
            m_station.Selected_Position = -1;
        }
    }
    m_windows.Set_Status(before);
}

void Form_Rack::Open_Work_Order(const QString &workOrder)
{
    // The first eight characters of each slot's work order, from slot 0 on.
    for (int k = 0; k < Slots; ++k) {
        const RackPositions *slot = drawnSlot(k);
        if (slot && slot->Sample_Desc().left(8) == workOrder) {
            lbl_sample_Click(k);
            return;
        }
    }
}

void Form_Rack::Rack_Pos_Activate(int Index)
{
    if (Index < 0 || Index >= Slots)
        return;
    const auto k = size_t(Index);
    const Palette &p = m_station.palette;
    Selected_Back_Color = shp_sample[k]->BackColor();
    shp_sample[k]->setBackColor(ui::color(p.clr_Text));
    for (QWidget *text : {static_cast<QWidget *>(lbl_sample[k]), static_cast<QWidget *>(lbl_Info[k]),
                          static_cast<QWidget *>(lbl_Result[k])})
        setForeColor(text, p.clr_Frame);
}

void Form_Rack::Rack_Pos_DeActivate(int Index)
{
    if (Index < 0 || Index >= Slots)
        return;
    const auto k = size_t(Index);
    const Palette &p = m_station.palette;
    shp_sample[k]->setBackColor(Selected_Back_Color);
    setForeColor(lbl_sample[k], p.clr_Text);
    setForeColor(lbl_Info[k], p.clr_Accent);
    setForeColor(lbl_Result[k], p.clr_Text);
}

void Form_Rack::lbl_status_update()
{
    showProgressColor(m_station.Selected_Position);
}

void Form_Rack::showProgressColor(int Index)
{
    if (Index < 0 || Index >= Slots || m_drawnStatus[size_t(Index)].isEmpty())
        return;
    const auto k = size_t(Index);
    const RackWork::SlotProgress progress = m_work.progress(Index);
    const bool s = progress.done[RackWork::Visual];
    const bool w = progress.done[RackWork::Water];
    const bool p = progress.done[RackWork::Pictures];
    const bool complete = m_station.employee.stationType().slotComplete(s, w, p);
    const RackPositions *slot = m_work.Current_Rack.Pos(Index + 1);
    const Rgb border = complete || !slot
                           ? Position_Color(Index, true, QStringLiteral("DONE"), QString(), 1)
                           : Position_Color(Index, true, slot->Status(), slot->Priority(), slot->Run_no());
    shp_sample[k]->setBorderColor(ui::color(border));
}

bool Form_Rack::Requires_saving()
{
    // Asked only while a slot opened on this rack has results not saved,
    // and only about the technician's own changes: what the station set by
    // itself when it opened a sample goes with the next save, unasked.
    // A rack this station no longer holds is not saved from here: what is
    // unsaved stays in the work journal for the technician's next login.
    if (!m_slotOpened || m_station.Results_Saved || m_hold != Hold::Taken || workPanel().Edited_Samples() == 0)
        return false;
    // The question stands on the status line and on the dialog.
    const QString question = QStringLiteral("SAVE EDITED RESULTS?");
    const QString before = m_windows.Set_Status(question);
    const qint16 answer = m_windows.alertYesNo().ask(question, Form_AlertYesNo::saveAnswers());
    m_windows.Set_Status(before);
    if (answer == Form_AlertYesNo::Yes)
        return !saveResults();
    // The technician let the changes go: the journal forgets them too.
    if (answer == Form_AlertYesNo::No)
        m_work.discardJournalSamples();
    return answer != Form_AlertYesNo::No;
}

void Form_Rack::img_save_Click()
{
    if (!m_slotOpened)
        return;
    saveResults();
}

bool Form_Rack::saveResults()
{
    // Another bench took the rack over under the same name: its work is
    // never saved over.
    if (m_stopped || !holdStillOwn())
        return false;
    const QString before = m_windows.Set_Status(QStringLiteral("SAVING RESULTS"));
    const qint16 toSave = workPanel().Unsaved_Samples();
    workPanel().Save_Results();
    // What was saved leaves the journal; what failed stays.
    m_work.journalSamples();
    const qint16 unsaved = workPanel().Unsaved_Samples();
    refreshSave();
    m_station.Results_Saved = unsaved == 0;
    if (unsaved == 0)
        m_work.clearLastEdit();
    // A sample saved done is no longer open.
    lbl_ActiveWo->setVisible(m_station.Selected_Position != -1);
    qCInfo(lcStation, "rack %s saved: %d sample(s) left unsaved", qUtf8Printable(trimBlanks(m_work.Current_Rack.Rack_Desc())),
           int(unsaved));
    m_windows.Set_Status(before);
    // The technician is told what the save did.
    const int saved = std::max(0, toSave - unsaved);
    m_windows.Show_Answer(saved == 0 && unsaved == 0 ? QStringLiteral("Nothing to save: every result is saved")
                          : saved == 1                ? QStringLiteral("1 sample saved")
                                                      : QStringLiteral("%1 samples saved").arg(saved));
    if (unsaved > 0) {
        Form_Alert &alert = m_windows.alert();
        alert.Message = unsaved == 1 ? QStringLiteral("1 sample could not be saved.")
                                     : QStringLiteral("%1 samples could not be saved.").arg(unsaved);
        if (const QString why = workPanel().Unsaved_Reasons(); !why.isEmpty())
            alert.Message += u'\n' + why;
        alert.showModal();
    }
    return unsaved == 0;
}

void Form_Rack::Save_bttn_toggle(bool isOn)
{
    img_save->setVisible(isOn);
}

void Form_Rack::refreshSave()
{
    WorkPanel *panel = m_windows.existingWorkPanel();
    const bool toSave = panel && !m_work.Current_Rack.Rack_Desc().isEmpty() && panel->Unsaved_Samples() > 0;
    const QString picture = toSave ? QStringLiteral("bttn_save_on.jpg") : QStringLiteral("bttn_save_idle.jpg");
    if (ui::pictureOf(img_save) != picture)
        setPicture(img_save, picture);
}

bool Form_Rack::Leave_Rack()
{
    if (Requires_saving())
        return false;
    // A failed giving back is said once; the racks left behind are tried
    // again at the next chance.
    if (giveBackRack())
        giveBackEarlierRacks();
    return true;
}

void Form_Rack::Stop_Rack()
{
    Rack &rack = m_work.Current_Rack;
    const QString rackName = trimBlanks(rack.Rack_Desc());
    m_work.journalSamples();
    const int kept = m_work.unsavedSamples();
    // A rack taken over on another bench is that bench's: not given back.
    // Nothing is asked or shown: the station is on its way out.
    const QString latest = m_hold == Hold::Taken && !m_work.holdMark().isEmpty() ? rack.Last_Grant(rack.Rack_id())
                                                                                 : QString();
    const bool held = m_hold == Hold::Taken && (latest.isEmpty() || latest == m_work.holdMark());
    const bool givenBack = held && giveBackRack();
    if (givenBack)
        giveBackEarlierRacks();
    qCInfo(lcStation, "stop: rack %s %s; %d sample(s) with unsaved ratings kept in the work journal",
           qUtf8Printable(rackName.isEmpty() ? QStringLiteral("-") : rackName),
           givenBack ? "given back" : held ? "not given back (it is given back at the next start)" : "not held",
           kept);
    m_slotOpened = false;
    m_station.Results_Saved = true;
    m_stopped = true;
}

void Form_Rack::Offer_Restore()
{
    WorkJournal *journal = m_work.journal();
    if (!journal)
        return;
    const qint32 empNum = m_station.employee.Emp_Num();
    const QString work = m_station.employee.stationType().unsavedWork();
    const QList<JournalSample> kept = m_work.journalledFor(empNum);
    // Samples whose latest change the journal could not write before the
    // station stopped: what it offers of them is older than what was last
    // on screen, and the technician is told before choosing.
    QList<JournalGap> gaps = journal->gapsOf(empNum);
    gaps.removeIf([&](const JournalGap &gap) { return gap.work != m_work.journalWork(); });
    journal->forgetGaps(empNum);
    const auto workOrderOf = [](const JournalGap &gap) {
        return gap.workOrder.isEmpty() ? QStringLiteral("lab id %1").arg(gap.sampleId) : gap.workOrder;
    };
    // One offer per rack, the racks in the order their changes were kept.
    QStringList rackIds;
    for (const JournalSample &sample : kept) {
        if (!rackIds.contains(sample.rackId))
            rackIds << sample.rackId;
    }
    for (const QString &rackId : std::as_const(rackIds)) {
        QList<JournalSample> samples;
        QDateTime last;
        QStringList older;
        for (const JournalSample &sample : kept) {
            if (sample.rackId == rackId) {
                samples << sample;
                last = std::max(last, sample.time);
                for (const JournalGap &gap : std::as_const(gaps)) {
                    if (gap.sampleId == sample.sampleId)
                        older << workOrderOf(gap);
                }
            }
        }
        gaps.removeIf([&](const JournalGap &gap) {
            return std::any_of(samples.cbegin(), samples.cend(),
                               [&](const JournalSample &s) { return s.sampleId == gap.sampleId; });
        });
        const JournalSample &first = samples.first();
        const QString what = QStringLiteral("%1 %2 of %3")
                                 .arg(samples.size())
                                 .arg(samples.size() == 1 ? QStringLiteral("sample") : QStringLiteral("samples"),
                                      first.rackName);
        const QString olderNote =
            older.isEmpty() ? QString()
                            : QStringLiteral(" The journal could not keep the latest changes of %1: what comes back "
                                             "of %2 is older than what was last on screen.")
                                  .arg(older.join(QStringLiteral(", ")),
                                       older.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
        const qint16 answer =
            m_windows.alertYesNo().ask(QStringLiteral("Unsaved %1 of %2 from %3 by %4: restore?")
                                               .arg(work, what, last.toLocalTime().toString(QStringLiteral("HH:mm")),
                                                    first.empName)
                                           + olderNote,
                                       {QStringLiteral("YES \u2013 RESTORE"), QStringLiteral("NO \u2013 DISCARD"),
                                        QStringLiteral("CANCEL \u2013 LATER"), Form_AlertYesNo::Yes});
        if (answer == Form_AlertYesNo::No) {
            const qint16 sure = m_windows.alertYesNo().ask(
                QStringLiteral("Discard the unsaved %1 of %2? They cannot be restored afterwards.").arg(work, what),
                {QStringLiteral("YES \u2013 DISCARD"), QStringLiteral("NO \u2013 KEEP"), QStringLiteral("CANCEL \u2013 KEEP"),
                 Form_AlertYesNo::No});
            if (sure == Form_AlertYesNo::Yes) {
                for (const JournalSample &sample : std::as_const(samples))
                    journal->clearSample(empNum, sample.sampleId);
                qCInfo(lcStation, "journal: unsaved %s of %s discarded by employee %d", qUtf8Printable(work),
                       qUtf8Printable(what), int(empNum));
            }
            continue;
        }
        if (answer != Form_AlertYesNo::Yes)
            continue;
        // The rack is taken again (the one on screen goes back first); the
        // changes go onto it as unsaved changes.
        if (m_work.Current_Rack.Rack_id() != rackId || m_hold != Hold::Taken) {
            if (Requires_saving())
                return;
            const bool givenBack = giveBackRack();
            loadRack(first.rackName, givenBack);
        }
        if (m_hold != Hold::Taken) {
            m_station.messageBox.show(
                QStringLiteral("Rack %1 could not be taken: the unsaved %2 stay kept for your next login.")
                    .arg(first.rackName, work));
            continue;
        }
        const QStringList changedSince = m_work.restoreSamples(samples);
        m_slotOpened = true;
        m_station.Results_Saved = false;
        Save_bttn_toggle(true);
        workPanel().Rack_Restored();
        refreshSave();
        qCInfo(lcStation, "journal: unsaved %s of %s restored, %d left as stored", qUtf8Printable(work),
               qUtf8Printable(what), int(changedSince.size()));
        if (!changedSince.isEmpty())
            m_station.messageBox.show(QStringLiteral("The stored results of %1 changed since the %2 were made: "
                                                     "%3 left as stored.")
                                          .arg(changedSince.join(QStringLiteral(", ")), work,
                                               changedSince.size() == 1 ? QStringLiteral("it is")
                                                                        : QStringLiteral("they are")));
    }
    // Changes the journal lost whole: nothing of them can come back.
    if (!gaps.isEmpty()) {
        QStringList lost;
        for (const JournalGap &gap : std::as_const(gaps))
            lost << workOrderOf(gap);
        m_station.messageBox.show(QStringLiteral("The work journal could not keep the unsaved %1 of %2 when the "
                                                 "station stopped: they are lost.")
                                      .arg(work, lost.join(QStringLiteral(", "))));
    }
}

bool Form_Rack::Hand_Over()
{
    if (m_slotOpened && !m_station.Results_Saved && m_hold == Hold::Taken && workPanel().Edited_Samples() > 0) {
        // The employee is still the one who left: the save is theirs.
        const RackWork::LastEdit last = m_work.lastEdit();
        const QString rater = last.rater.isEmpty() ? m_station.employee.Full_name().trimmed() : last.rater.trimmed();
        const QDateTime at = last.at.isValid() ? last.at : m_station.Last_Activity;
        const int ratings = m_work.unsavedRatings();
        const int samples = workPanel().Edited_Samples();
        const QString what = ratings == 1 ? QStringLiteral("1 unsaved rating")
                             : ratings > 1 ? QStringLiteral("%1 unsaved ratings").arg(ratings)
                             : samples == 1 ? QStringLiteral("unsaved results of 1 sample")
                                            : QStringLiteral("unsaved results of %1 samples").arg(samples);
        const qint16 answer = m_windows.alertYesNo().ask(
            QStringLiteral("%1 left %2 on %3 at %4. Save %5 under their name?")
                .arg(rater, what, trimBlanks(m_work.Current_Rack.Rack_Desc()),
                     at.toString(QStringLiteral("HH:mm")), ratings == 1 || (ratings == 0 && samples == 1)
                                                                ? QStringLiteral("it")
                                                                : QStringLiteral("them")),
            {QStringLiteral("YES – SAVE"), QStringLiteral("NO – DISCARD"), QStringLiteral("CANCEL"),
             Form_AlertYesNo::Yes});
        if (answer == Form_AlertYesNo::Cancel)
            return false;
        if (answer == Form_AlertYesNo::Yes) {
            qCInfo(lcStation, "takeover: rack %s saved under employee %d",
                   qUtf8Printable(trimBlanks(m_work.Current_Rack.Rack_Desc())), int(m_station.employee.Emp_Num()));
            if (!saveResults())
                return false;
        } else {
            m_work.discardJournalSamples();
        }
    }
    if (giveBackRack())
        giveBackEarlierRacks();
    return true;
}

void Form_Rack::Take_Over()
{
    const QString rackDesc = m_work.Current_Rack.Rack_Desc();
    if (!rackDesc.isEmpty())
        loadRack(rackDesc);
}

} // namespace sd

