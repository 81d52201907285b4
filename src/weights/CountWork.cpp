/*
 * Ties each rack slot to its PrtCount record and to the entry typed for it. It runs the record's
 * three database operations: saving a count, adding a redo test and applying a test action. Slot
 * Index is 0-based and maps to the rack's position Index + 1, whose record must be a PrtCount.
 * After each operation that succeeds, setState writes the new status and run to both the slot and
 * the record. Redo and act then reread the rack statement for the database's view. m_savedCodes
 * keeps per slot the code of the last count saved, and the test action list is read from the
 * database once and cached.
 */
#include "CountWork.h"

#include "PrtCount.h"

#include "db/SqlText.h"
#include "db/StationLog.h"
#include "db/Values.h"
#include "rack/ColumnValues.h"
#include "rack/RackWork.h"
#include "station/StationContext.h"

#include <QRegularExpression>

namespace sd {

namespace {

const QString Done = QStringLiteral("DONE");
const QString Ready = QStringLiteral("READY");

} // namespace

CountWork::CountWork(StationContext &station, RackWork &work)
    : m_station(station)
    , m_work(work)
{
}

CountEntry &CountWork::entry(int Index)
{
    // What is typed belongs to the slot's record, so the work journal keeps
    // it as it keeps any record's changes.
    static CountEntry outside;
    if (PrtCount *count = record(Index))
        return count->typed();
    // Any slot without a PrtCount record gets this shared entry, blanked on every call. Anything
    // typed into it does not survive the next call.
    outside.clearAll();
    return outside;
}

void CountWork::clear()
{
    for (int Index = 0; Index < Rack::SlotsPerRack; ++Index)
        entry(Index).clearAll();
    // The stored codes belong to the old rack, so they go with the typed values.
    for (QString &code : m_savedCodes)
        code.clear();
}

QString CountWork::savedCode(int Index) const
{
    return Index >= 0 && Index < int(m_savedCodes.size()) ? m_savedCodes[size_t(Index)] : QString();
}

qint16 CountWork::unsaved() const
{
    qint16 typed = 0;
    for (int Index = 0; Index < Rack::SlotsPerRack; ++Index) {
        const PrtCount *count = record(Index);
        // The bool adds 0 or 1; only slots with a record and some typed text count.
        typed += count && !count->typed().isBlank();
    }
    return typed;
}

RackPositions *CountWork::slot(int Index) const
{
    // Rack positions are numbered from 1.
    return m_work.Current_Rack.Pos(Index + 1);
}

PrtCount *CountWork::record(int Index) const
{
    const RackPositions *position = slot(Index);
    // Null when the position is missing or its record is not a PrtCount.
    return position ? dynamic_cast<PrtCount *>(position->Rec()) : nullptr;
}

bool CountWork::hasSample(int Index) const
{
    const PrtCount *count = record(Index);
    // A non-null record implies the position exists, so slot(Index) is not null here.
    return count && !count->isEmpty() && !slot(Index)->Sample_Desc().isEmpty();
}

QString CountWork::workOrder(int Index) const
{
    return hasSample(Index) ? slot(Index)->Sample_Desc() : QString();
}

void CountWork::setState(int Index, const QString &status, qint16 runNo)
{
    // Both the position and the record are dereferenced unchecked: callers first make sure
    // hasSample holds.
    RackPositions *position = slot(Index);
    PrtCount *count = record(Index);
    position->setStatus(status);
    position->setRun_no(runNo);
    count->setStatus(status);
    count->setRun_no(runNo);
}

void CountWork::reread(int Index)
{
    Rack &rack = m_work.Current_Rack;
    RackPositions *position = slot(Index);
    // The whole rack statement for the station's test group is read, and the first row with this
    // slot's work order is used.
    RecordSet rows = m_station.db.Get_Recordset(rack.rackStatement(rack.Rack_Desc(), m_station.Current_Test_Group),
                                                false);
    for (; !rows.eof(); rows.moveNext()) {
        if (textOf(rows.value(QStringLiteral("WORK_ORDER_NO"))) != position->Sample_Desc())
            continue;
        const std::optional<qint16> runNo = columnInt16(rows.value(QStringLiteral("RUN_NO")));
        QString status = trimBlanks(textOf(rows.value(QStringLiteral("STATUS"))));
        // A PENDING status is shown as DONE.
        if (status == u"PENDING")
            status = Done;
        // The row is applied only when it has both a run number and a status; otherwise the state
        // set just before stays.
        if (runNo && !status.isEmpty()) {
            setState(Index, status, *runNo);
            const QString priority = trimBlanks(textOf(rows.value(QStringLiteral("PRIORITY"))));
            position->setPriority(priority);
            record(Index)->setPriority(priority);
        }
        // The search stops at the first matching row, whether or not it was applied.
        break;
    }
    rows.close();
}

CountWork::Answer CountWork::save(int Index)
{
    Answer answer;
    PrtCount *count = record(Index);
    // No sample: the default answer, not taken and with no text.
    if (!hasSample(Index))
        return answer;
    const QString workOrder = slot(Index)->Sample_Desc();
    CountEntry &typed = entry(Index);
    // Readiness is checked again here, so an incomplete entry is never sent whoever calls save.
    answer.text = typed.notReady();
    if (!answer.text.isEmpty())
        return answer;

    using iso4406::ChannelCount;
    std::array<QVariant, ChannelCount> counts;
    for (int channel = 0; channel < ChannelCount; ++channel)
        counts[size_t(channel)] = typed.sentCount(channel);
    count->Save_Results(workOrder, m_station.employee.Emp_Num(), typed.sentVolume(), counts[0], counts[1],
                        counts[2], counts[3], counts[4], counts[5], counts[6]);
    answer.taken = count->saveOk();
    // This only tells the reason for a failure: the database connection itself failed on the last
    // open.
    answer.unreachable = !answer.taken && m_station.db.lastOpenFailed();
    qCInfo(lcStation, "particle count of %s: %s", qUtf8Printable(trimBlanks(workOrder)),
           answer.taken ? "DONE" : "not taken");
    if (answer.taken) {
        // The run stays the same; only the status becomes DONE.
        setState(Index, Done, slot(Index)->Run_no());
        answer.text = QStringLiteral("Work order %1: the count was saved, ISO 4406 %2; the test is DONE.")
                          .arg(workOrder, typed.code());
        // Both the message and the stored code come from the typed texts, so they must be built
        // before clearAll empties them.
        m_savedCodes[size_t(Index)] = typed.code();
        typed.clearAll();
    } else if (answer.unreachable) {
        answer.text = QStringLiteral("Work order %1: the count was not taken, the database could not be reached. "
                                     "What you typed is kept.")
                          .arg(workOrder);
    } else {
        answer.text = QStringLiteral("Work order %1: the count was not taken. What you typed is kept.").arg(workOrder);
    }
    return answer;
}

CountWork::Answer CountWork::redo(int Index)
{
    Answer answer;
    if (!hasSample(Index))
        return answer;
    const QString workOrder = slot(Index)->Sample_Desc();
    // Redo is recorded under the employee's full name, while save and act use the employee number.
    answer.taken = record(Index)->Redo_Sample(workOrder, m_station.employee.Full_name());
    answer.unreachable = !answer.taken && m_station.db.lastOpenFailed();
    qCInfo(lcStation, "redo test for %s: %s", qUtf8Printable(trimBlanks(workOrder)),
           answer.taken ? "added" : "not added");
    if (answer.taken) {
        // The new test is the next run, open; the database's own answer
        // follows when the rack statement can be read.
        setState(Index, Ready, qint16(slot(Index)->Run_no() + 1));
        // The new test has no saved count, so the panel shows the live code again.
        m_savedCodes[size_t(Index)].clear();
        reread(Index);
        answer.text = QStringLiteral("Work order %1: a new particle-count test (REDO) was added.").arg(workOrder);
    } else {
        answer.text = QStringLiteral("Work order %1: the database did not add a new test.").arg(workOrder);
    }
    return answer;
}

CountWork::Answer CountWork::act(int Index, const QString &action)
{
    Answer answer;
    if (!hasSample(Index))
        return answer;
    const QString workOrder = slot(Index)->Sample_Desc();
    answer.taken = record(Index)->Remove_Sample(workOrder, action, int(m_station.employee.Emp_Num()));
    answer.unreachable = !answer.taken && m_station.db.lastOpenFailed();
    qCInfo(lcStation, "test action %s on %s: %s", qUtf8Printable(action), qUtf8Printable(trimBlanks(workOrder)),
           answer.taken ? "applied" : "not applied");
    if (answer.taken) {
        // The run acted on is DONE; an action that adds a run shows it once
        // the rack statement is read again.
        setState(Index, Done, slot(Index)->Run_no());
        // The test acted on is over, so its typed values are dropped.
        entry(Index).clearAll();
        m_savedCodes[size_t(Index)].clear();
        reread(Index);
        answer.text = QStringLiteral("Work order %1: %2 was applied to the particle-count test.").arg(workOrder, action);
    } else {
        answer.text = QStringLiteral("Work order %1: the database did not apply %2.").arg(workOrder, action);
    }
    return answer;
}

QString CountWork::testActionsStatement()
{
    return QStringLiteral("select action from lab.dbo.test_action_codes (nolock) order by action");
}

QStringList CountWork::testActions()
{
    // Once a read succeeds the list is never read again. A failed read leaves m_actionsRead false,
    // so the next call tries again.
    if (m_actionsRead)
        return m_actions;
    // A database without the list shows no action: nothing to tell the
    // technician about.
    RecordSet rows = m_station.db.Get_Recordset(testActionsStatement(), false);
    if (rows.failed())
        return {};
    // An action is kept only if, after trimming and upper-casing, it has 1 to 16 capitals, digits
    // or underscores. For example " redo_1 " becomes "REDO_1", while "RE-DO" is dropped, as is a
    // repeat.
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9_]{1,16}$"));
    m_actions.clear();
    // Reading stops once MaxActions (4) have been kept, so later rows are not looked at.
    for (; !rows.eof() && m_actions.size() < MaxActions; rows.moveNext()) {
        const QString action = trimBlanks(textOf(rows.value(QStringLiteral("ACTION")))).toUpper();
        if (code.match(action).hasMatch() && !m_actions.contains(action))
            m_actions << action;
    }
    rows.close();
    m_actionsRead = true;
    return m_actions;
}

} // namespace sd
