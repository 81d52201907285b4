/*
 * The batch station's screen: racks and their samples to pick from, the batch positions, the
 * weight panel, and buttons to delete, save, close up and export. Each action goes to BatchWork,
 * then the screen is redrawn from it through openPosition() and showBatch(). Each change of
 * positions or weights is written to the work journal by journalBatch(), so unsaved work survives
 * a stop, and Offer_Restore() brings it back. m_selected is the list index of the open position,
 * or -1 for none; the weight panel fills a Weights object made for that position only. Init()
 * starts the balance, opens the batch and picks the first rack.
 */
#include "Form_Batch.h"

#include "balance/NoBalance.h"
#include "balance/SimulatedBalance.h"
#include "db/StationLog.h"
#include "db/Values.h"
#include "rack/RackQueue.h"
#include "rack/RackWork.h"
#include "shell/Form_Alert.h"
#include "shell/Look.h"
#include "shell/MessageDialog.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"
#include "station/WorkJournal.h"
#include "weights/Form_Weight.h"
#include "weights/Weights.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace sd {

Form_Batch::Form_Batch(StationContext &station, StationWindows &windows, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_windows(windows)
    , m_work(station)
{
    setObjectName(QStringLiteral("Form_Batch"));
    // m_balance points at the station's balance or at a NoBalance this form owns, so it is never
    // null.
    if (!station.balance)
        m_noBalance = std::make_unique<NoBalance>();
    m_balance = station.balance ? station.balance : m_noBalance.get();
    m_panel = new Form_Weight(station, *m_balance, this);
    createControls();
    connect(m_panel, &Form_Weight::weightKept, this, &Form_Batch::weightKept);
    // After takenWeightKept, the next position with a sample and no weight opens.
    connect(m_panel, &Form_Weight::takenWeightKept, this, &Form_Batch::openNextUnweighed);
}

Form_Batch::~Form_Batch() = default;

void Form_Batch::Init()
{
    placeInScreen();
    m_balance->start();
    m_work.open();
    // Draws the batch with nothing selected before a rack is chosen; the first rack is then opened
    // so that its samples show.
    openPosition(-1);
    showRacks();
    if (!m_racks.isEmpty())
        lbl_rack_Click(0);
}

QString Form_Batch::batchTitle() const
{
    return m_work.name().isEmpty() ? QStringLiteral("the new batch") : QStringLiteral("batch ") + m_work.name();
}

void Form_Batch::showBatch()
{
    const QString name = m_work.name().isEmpty() ? QStringLiteral("New batch (not saved yet)")
                                                 : QStringLiteral("Batch ") + m_work.name();
    lbl_Batch->setText(QStringLiteral("%1 · %2 · %3%4")
                           .arg(name, m_station.Batch_Instrument, m_station.Station_Test_Group,
                                m_work.isChanged() ? QStringLiteral(" · not saved") : QString()));
    const QList<int> gaps = m_work.gaps();
    lbl_Count->setText(QStringLiteral("%1 positions filled: %2 with a sample, %3 without (blank or standard). "
                                      "Next free position: %4%5.")
                           .arg(m_work.positions().size())
                           .arg(m_work.samplesCount())
                           .arg(m_work.withoutSampleCount())
                           .arg(m_work.nextFreePosition())
                           .arg(gaps.isEmpty() ? QString() : QStringLiteral(" (empty, between vials)")));
    showPositions();
    // The Close up button shows only when there are gaps. Save needs any position; Export needs at
    // least one position with a sample.
    cmd_CloseUp->setVisible(!gaps.isEmpty());
    cmd_Delete->setEnabled(m_selected >= 0);
    cmd_Save->setEnabled(!m_work.positions().isEmpty());
    cmd_Export->setEnabled(m_work.samplesCount() > 0);
}

void Form_Batch::lbl_rack_Click(int index)
{
    m_station.recordActivity();
    if (index < 0 || index >= m_racks.size())
        return;
    m_rack = m_racks[index];
    // The rack's samples are read again on every click, so their statuses are current.
    m_rackSamples = m_work.rackSamples(m_rack);
    showRacks();
    showRackSamples();
}

void Form_Batch::lbl_rackSample_Click(int index)
{
    m_station.recordActivity();
    if (index >= 0 && index < m_rackSamples.size())
        addSample(m_rackSamples[index]);
}

void Form_Batch::addSample(const BatchWork::RackSample &sample)
{
    // A sample a batch of the last days already took to the instrument goes
    // in again only when the technician says so.
    if (m_work.indexOf(sample.workOrder) < 0 && sample.open()) {
        if (const std::optional<BatchWork::ClosedBatch> closed = m_work.closedBatchOf(sample.workOrder)) {
            if (!ask(QStringLiteral("Work order %1 was exported in batch %2, closed %3. Put it into %4 again?")
                         .arg(sample.workOrder, closed->name,
                              QLocale().toString(closed->closed, QLocale::ShortFormat), batchTitle())))
                return;
        }
    }
    // add() checks for a duplicate and the status again. For AlreadyIn, indexOf finds the work
    // order, so the position lookup is in range.
    switch (m_work.add(sample)) {
    case BatchWork::Added::AlreadyIn:
        say(QStringLiteral("Work order %1 is already in the batch, at position %2; it is not added twice.")
                .arg(sample.workOrder)
                .arg(m_work.positions()[m_work.indexOf(sample.workOrder)].Position()));
        return;
    case BatchWork::Added::NotOpen:
        say(QStringLiteral("Work order %1 has no open %2 test (its test is %3): it cannot go into the batch.")
                .arg(sample.workOrder, m_station.Station_Test_Group, sample.status));
        return;
    case BatchWork::Added::Added:
        break;
    }
    journalBatch();
    // The sample just added opens on the weight panel.
    openPosition(m_work.indexOf(sample.workOrder));
    // The rack list is redrawn after the batch changed.
    showRackSamples();
}

void Form_Batch::Scan_Work_Order(const QString &text)
{
    m_station.recordActivity();
    // A text that is no work order is refused, and the label shown is cut to 40 characters.
    const std::optional<QString> workOrder = RackQueue::workOrderNumber(text.trimmed());
    if (!workOrder) {
        say(QStringLiteral("The scanned label reads \"%1\", which is no work order: a bottle's work order is up to "
                           "eight digits.")
                .arg(text.trimmed().left(40)));
        return;
    }
    const auto onRack = [this, &workOrder]() -> const BatchWork::RackSample * {
        for (const BatchWork::RackSample &sample : std::as_const(m_rackSamples)) {
            // Only the last WorkOrderDigits characters of each rack entry are compared with the
            // scanned number.
            if (sample.workOrder.right(RackQueue::WorkOrderDigits) == *workOrder)
                return &sample;
        }
        return nullptr;
    };
    if (!onRack()) {
        // The bottle stands on another rack: that rack is chosen.
        const QString rack = m_work.rackOfSample(*workOrder);
        const qsizetype at = m_racks.indexOf(rack);
        if (!rack.isEmpty() && at >= 0)
            lbl_rack_Click(int(at));
    }
    // Searched again, because choosing a rack replaced m_rackSamples.
    if (const BatchWork::RackSample *sample = onRack())
        addSample(*sample);
    else if (m_work.indexOf(*workOrder) >= 0)
        addSample({*workOrder, QString()});
    else
        say(QStringLiteral("Work order %1 is on no rack that can go on %2.").arg(*workOrder, m_station.Batch_Instrument));
}

void Form_Batch::lbl_position_Click(int index)
{
    m_station.recordActivity();
    openPosition(index);
}

void Form_Batch::openPosition(int index)
{
    // Any out-of-range index becomes -1.
    m_selected = index >= 0 && index < m_work.positions().size() ? index : -1;
    const Samples *position = m_selected >= 0 ? &m_work.positions()[m_selected] : nullptr;
    const QString id = position ? textOf(position->Sample_ID()).trimmed() : QString();
    // Only a position with a sample is weighed; the panel keeps its weight
    // as the weighing station keeps a bottle's.
    m_weight.reset();
    if (!id.isEmpty()) {
        m_weight = std::make_unique<Weights>(m_station);
        const QString held = weightText(position->Weight());
        m_weight->setWeight(held);
        m_weight->setdflt_Weight(held);
    }
    // With no position selected, or one without a sample, the panel gets an empty id and no
    // Weights object.
    m_panel->showSample(m_weight.get(), id, m_station.Station_Test_Group, {});
    // The demo's simulated balance: the bottle goes on its pan.
    if (auto *simulated = qobject_cast<SimulatedBalance *>(m_balance); simulated && m_weight)
        simulated->placeBottle(1.0 + 0.0137 * ((index % 5) - 2));
    showBatch();
}

void Form_Batch::weightKept()
{
    if (m_selected < 0 || !m_weight)
        return;
    // The held text is turned into stored text before setWeight parses it; an empty hold clears
    // the weight.
    const QString held = m_weight->heldWeight();
    m_work.setWeight(m_selected, held.isEmpty() ? QString() : Weights::storedText(held));
    journalBatch();
    showBatch();
}

void Form_Batch::openNextUnweighed()
{
    const qsizetype count = m_work.positions().size();
    // Searches in a circle from the position after the selected one for at most count − 1 steps,
    // so the selected position is never chosen: with 5 positions and index 3 selected it tries 4,
    // 0, 1, 2. When none qualifies, nothing changes.
    for (qsizetype step = 1; step < count; ++step) {
        const int k = int((m_selected + step) % count);
        const Samples &position = m_work.positions()[k];
        if (!textOf(position.Sample_ID()).trimmed().isEmpty() && isNull(position.Weight())) {
            openPosition(k);
            return;
        }
    }
}

void Form_Batch::cmd_Delete_Click()
{
    m_station.recordActivity();
    if (m_selected < 0)
        return;
    const Samples &position = m_work.positions()[m_selected];
    const QString id = textOf(position.Sample_ID()).trimmed();
    // The question names the sample, or the type for a position without one.
    if (!ask(QStringLiteral("Delete position %1 (%2) from %3?")
                 .arg(position.Position())
                 .arg(id.isEmpty() ? position.Sample_Type() : QStringLiteral("work order ") + id, batchTitle())))
        return;
    // On success the journal is updated and nothing stays selected. On a refused delete the
    // message has been shown and the selection stays.
    if (m_work.remove(m_selected)) {
        journalBatch();
        openPosition(-1);
    }
    showRackSamples();
}

void Form_Batch::cmd_Save_Click()
{
    m_station.recordActivity();
    const bool saved = bool(m_work.save());
    // Written whether or not the save worked: after a save the entry carries no changes; after a
    // failed save it keeps the unsaved list.
    journalBatch();
    // The screen shows the batch as stored before the answer comes.
    openPosition(m_selected);
    if (saved) {
        qCInfo(lcStation, "batch %s saved with %d positions", qUtf8Printable(m_work.name()),
               int(m_work.positions().size()));
        say(QStringLiteral("The batch is saved as %1.").arg(m_work.name()));
    }
}

void Form_Batch::cmd_CloseUp_Click()
{
    m_station.recordActivity();
    const QList<int> gaps = m_work.gaps();
    if (gaps.isEmpty())
        return;
    QStringList numbers;
    for (int gap : gaps)
        numbers << QString::number(gap);
    // The question lists every gap number, for example "the empty positions 2, 5".
    if (!ask(QStringLiteral("Close up %1 of %2? The positions after %3 take new numbers: move their vials up "
                            "the same way.")
                 .arg(gaps.size() == 1 ? QStringLiteral("the empty position ") + numbers.first()
                                       : QStringLiteral("the empty positions ") + numbers.join(QStringLiteral(", ")),
                      batchTitle(), gaps.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"))))
        return;
    m_work.closeUp();
    openPosition(m_selected);
    showRackSamples();
}

void Form_Batch::cmd_Export_Click()
{
    m_station.recordActivity();
    const QString folder = QDir::toNativeSeparators(m_station.Batch_Export_Dir);
    const int samples = m_work.samplesCount();
    if (!ask(QStringLiteral("Export %1 (%2) to %3 and close it?")
                 .arg(m_work.name().isEmpty() ? QStringLiteral("the new batch") : m_work.name(),
                      samples == 1 ? QStringLiteral("1 sample") : QStringLiteral("%1 samples").arg(samples),
                      folder)))
        return;
    const BatchWork::Exported done = m_work.exportAndClose();
    // Taken after exportAndClose, so a batch first saved during the export shows its new name, and
    // before open(), which clears the name for the next batch.
    const QString name = m_work.name();
    if (done.kind == BatchWork::Exported::Kind::Closed) {
        // The next batch starts empty.
        m_work.open();
        journalBatch();
        // The racks are read again and the first one is chosen, as in Init().
        m_rack.clear();
        m_rackSamples.clear();
        showRacks();
        if (!m_racks.isEmpty())
            lbl_rack_Click(0);
        showRackSamples();
    }
    // A failed export keeps the selected position.
    openPosition(done.kind == BatchWork::Exported::Kind::Closed ? -1 : m_selected);
    switch (done.kind) {
    case BatchWork::Exported::Kind::NotSaved:
        // Nothing is said here: the failed save has already shown its message.
        break;
    case BatchWork::Exported::Kind::NotWritten:
        say(QStringLiteral("Batch %1 was not closed: %2").arg(name, done.file.why));
        break;
    case BatchWork::Exported::Kind::NotClosed:
        qCWarning(lcStation, "batch %s: sequence file %s written, the batch log did not close it",
                  qUtf8Printable(name), qUtf8Printable(done.file.fileName));
        say(QStringLiteral("The sequence file %1 is in %2, but the batch log did not close batch %3: it stays "
                           "open. EXPORT AND CLOSE again closes it; the file is not written twice.")
                .arg(done.file.fileName, folder, name));
        break;
    case BatchWork::Exported::Kind::Closed:
        qCInfo(lcStation, "batch %s closed with %s", qUtf8Printable(name),
               qUtf8Printable(done.file.fileName));
        say(QStringLiteral("Batch %1 is closed; the instrument's sequence file is %2 in %3.")
                .arg(name, done.file.fileName, folder));
        break;
    }
}

bool Form_Batch::Leave_Batch()
{
    // True lets the screen go. A failed save, or refusing both questions, keeps the technician on
    // the batch.
    if (!m_work.isChanged())
        return true;
    if (ask(QStringLiteral("The changes to %1 are not saved. Save them now?").arg(batchTitle()))) {
        const bool saved = bool(m_work.save());
        journalBatch();
        return saved;
    }
    if (!ask(QStringLiteral("Leave without saving? The changes to %1 are lost.").arg(batchTitle())))
        return false;
    // Let go: the journal forgets them too.
    if (WorkJournal *journal = m_windows.work().journal())
        journal->clearSample(m_station.employee.Emp_Num(), m_work.journalEntry().sampleId);
    return true;
}

void Form_Batch::journalBatch()
{
    WorkJournal *journal = m_windows.work().journal();
    // Without a journal nothing is kept, and a failed write is only logged.
    if (!journal)
        return;
    JournalSample entry = m_work.journalEntry();
    entry.empNum = m_station.employee.Emp_Num();
    entry.empName = m_station.employee.Full_name();
    if (!journal->keepChanges(entry))
        qCWarning(lcStation, "work journal: %s", qUtf8Printable(journal->errorString()));
}

void Form_Batch::Stop_Batch()
{
    // Writes the journal even with nothing unsaved, so the entry matches the stored batch.
    journalBatch();
    if (m_work.isChanged())
        qCInfo(lcStation, "stop: the unsaved changes to %s are kept in the work journal", qUtf8Printable(batchTitle()));
}

void Form_Batch::Offer_Restore()
{
    WorkJournal *journal = m_windows.work().journal();
    if (!journal)
        return;
    const qint32 empNum = m_station.employee.Emp_Num();
    const JournalSample here = m_work.journalEntry();
    // The batch's latest change the journal could not write before the
    // station stopped: what it offers is older than what was on screen.
    bool older = false;
    // Gaps are read and then forgotten, so the warning about older changes is given once.
    for (const JournalGap &gap : journal->gapsOf(empNum))
        older = older || (gap.work == here.work && gap.sampleId == here.sampleId);
    journal->forgetGaps(empNum);
    bool offered = false;
    for (const JournalSample &entry : journal->samplesOf(empNum)) {
        // Entries are matched by work and sampleId, which name instrument and test group; the
        // first match is handled and every answer ends the method.
        if (entry.work != here.work || entry.sampleId != here.sampleId)
            continue;
        offered = true;
        const int changed = BatchWork::changedPositions(entry);
        const QString what = QStringLiteral("%1 %2 of %3")
                                 .arg(changed)
                                 .arg(changed == 1 ? QStringLiteral("position") : QStringLiteral("positions"),
                                      entry.rackName);
        const qint16 answer = m_windows.alertYesNo().ask(
            QStringLiteral("Unsaved changes to %1 from %2 by %3: restore?")
                    .arg(what, entry.time.toLocalTime().toString(QStringLiteral("HH:mm")), entry.empName)
                + (older ? QStringLiteral(" The journal could not keep the latest changes: what comes back is older "
                                          "than what was last on screen.")
                         : QString()),
            {QStringLiteral("YES \u2013 RESTORE"), QStringLiteral("NO \u2013 DISCARD"),
             QStringLiteral("CANCEL \u2013 LATER"), Form_AlertYesNo::Yes});
        // Discarding needs a second confirmation whose default is No; keeping leaves the entry for
        // a later offer.
        if (answer == Form_AlertYesNo::No) {
            const qint16 sure = m_windows.alertYesNo().ask(
                QStringLiteral("Discard the unsaved changes to %1? They cannot be restored afterwards.").arg(what),
                {QStringLiteral("YES \u2013 DISCARD"), QStringLiteral("NO \u2013 KEEP"),
                 QStringLiteral("CANCEL \u2013 KEEP"), Form_AlertYesNo::No});
            if (sure == Form_AlertYesNo::Yes)
                journal->clearSample(empNum, entry.sampleId);
            return;
        }
        // Cancel also leaves the entry for later.
        if (answer != Form_AlertYesNo::Yes)
            return;
        // Only into the batch they were made on, as it was saved then.
        if (!m_work.restore(entry)) {
            // An entry that cannot go back is cleared, so it is not offered again.
            journal->clearSample(empNum, entry.sampleId);
            qCInfo(lcStation, "journal: unsaved changes to %s left: the batch changed since", qUtf8Printable(what));
            say(QStringLiteral("The unsaved changes to %1 are not restored: the batch was saved, closed or changed "
                               "since they were made, so it is left as stored.")
                    .arg(entry.rackName));
            return;
        }
        qCInfo(lcStation, "journal: unsaved changes to %s restored", qUtf8Printable(what));
        journalBatch();
        openPosition(-1);
        showRackSamples();
        return;
    }
    // A lost change is reported only when no entry was offered for this batch.
    if (older && !offered)
        say(QStringLiteral("The work journal could not keep the unsaved changes to the batch of %1 when the station "
                           "stopped: they are lost.")
                .arg(m_station.Batch_Instrument));
}

bool Form_Batch::ask(const QString &question)
{
    // The dialog is made on the first question, as a child of the station window, and reused
    // afterwards.
    if (!m_question)
        m_question = new MessageDialog(m_station, &m_windows.stationWindow());
    return m_question->askText(question);
}

void Form_Batch::say(const QString &text)
{
    m_station.messageBox.show(text);
}

} // namespace sd
