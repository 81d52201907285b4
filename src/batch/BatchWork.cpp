/*
 * Keeps the batch a batch station builds and passes between the batch screen and Batch, which
 * talks to the database. open() finds the instrument's open batch in the log, and readPositions()
 * loads its positions, drops gap entries, sorts them by number and records in m_stored what the
 * database holds. add, setWeight, remove and closeUp then change the in-memory list and set
 * m_changed. save() and exportAndClose() send the list and read it back. The journal functions
 * compare the list on screen with m_stored, so unsaved changes are put back only onto the same
 * stored batch. Closed batches of the last ClosedBatchDays days are read once on first use, to
 * spot work orders already taken to the instrument.
 */
#include "BatchWork.h"

#include "db/Values.h"
#include "rack/ColumnValues.h"
#include "rack/Rack.h"
#include "rack/RackPositions.h"
#include "station/StationContext.h"

#include <QLocale>

#include <algorithm>

namespace sd {

namespace {

// The type each position made by add() carries; a position read back keeps whatever type the log
// stored.
const QString SampleType = QStringLiteral("SAMPLE");

// A work order as the batch compares it: without its leading zeros.
QString plainWorkOrder(const QString &workOrder)
{
    // Trims, then strips leading zeros but keeps at least one character: "000123" gives "123" and
    // "000" gives "0", so an all-zero order never becomes empty.
    QString plain = workOrder.trimmed();
    while (plain.size() > 1 && plain.startsWith(u'0'))
        plain.remove(0, 1);
    return plain;
}

// A position holds a sample when its id, as text, is not blank; blanks and standards are stored
// without one.
bool hasSample(const Samples &position)
{
    return !textOf(position.Sample_ID()).trimmed().isEmpty();
}

// An entry the save sent for a number no position held: neither sample nor
// type. It keeps the numbers after it and is no position of the batch.
bool isGap(const Samples &position)
{
    return !hasSample(position) && position.Sample_Type().trimmed().isEmpty();
}

// A position as the work journal keeps it: sample, type, weight in grams
// with a decimal point, who weighed it; tab-separated.
const QString BatchKey = QStringLiteral("batch");

// The journal key of a position: 7 gives "position 7". restore() reads the number back from after
// the first space.
QString positionKey(int number)
{
    return QStringLiteral("position %1").arg(number);
}

QString journalled(const Samples &position)
{
    // The weight uses 'g' with 12 significant digits, so 1.0137 stays "1.0137" and trailing zeros
    // vanish. A null weight or employee gives an empty field, which restore() turns back into null
    // because the number conversion fails on empty text.
    return QStringList{textOf(position.Sample_ID()).trimmed(), position.Sample_Type(),
                       isNull(position.Weight()) ? QString() : QString::number(position.Weight().toDouble(), 'g', 12),
                       isNull(position.Emp_Num()) ? QString() : textOf(position.Emp_Num()).trimmed()}
        .join(u'\t');
}

} // namespace

bool BatchWork::isBatchTestGroup(const QString &testGroup)
{
    // Compared exactly, case and spaces included: "kf" or "KF " is no batch group.
    return testGroup == QLatin1String("KF") || testGroup == QLatin1String("TAN Auto");
}

QString BatchWork::testGroupNames()
{
    return QStringLiteral("KF or TAN Auto");
}

BatchWork::BatchWork(StationContext &station)
    : m_station(station)
    , m_batch(station)
{
}

void BatchWork::open()
{
    // Every batch field is reset before the search, so when no open entry matches the instrument
    // the batch stays new, with no id, no name and no positions. The closed batches are also
    // marked to be read again on the next closedBatchOf().
    const QString instrument = m_station.Batch_Instrument;
    const QString group = m_station.Station_Test_Group;
    m_batch.sample().clear();
    m_batch.setBatch_Id(QVariant());
    m_batch.setBatch(QString());
    m_batch.setInstrument_Id(instrument);
    m_batch.setTest_Group(group);
    m_batch.setLab_Code(m_station.employee.Lab_Code());
    m_batch.setExport_Dir(m_station.Batch_Export_Dir);
    m_closedRead = false;
    // The log lists the open batches of the test group on every
    // instrument: this station's is the one of its instrument.
    for (RecordSet rs = m_batch.get_active_batch(group); !rs.eof(); rs.moveNext()) {
        // Instrument ids are compared trimmed and without case; the first matching entry is taken.
        if (textOf(rs.value(QStringLiteral("INSTRUMENT_ID"))).trimmed().compare(instrument, Qt::CaseInsensitive) != 0)
            continue;
        m_batch.setBatch_Id(rs.value(QStringLiteral("BATCH_ID")));
        m_batch.setBatch(textOf(rs.value(QStringLiteral("BATCH_NAME"))).trimmed());
        m_batch.setDate_Created(rs.value(QStringLiteral("DATE_CREATED")).toDateTime());
        m_batch.setDate_Updated(rs.value(QStringLiteral("DATE_UPDATED")).toDateTime());
        break;
    }
    // Runs even when no batch was found: it clears the lists and the changed flag.
    readPositions();
}

void BatchWork::readPositions()
{
    // With no batch id nothing is queried and the batch reads as empty. Gap entries are dropped so
    // that they neither show nor count, and the stable sort keeps rows with equal numbers in read
    // order. m_stored becomes the journal's record of what the database holds, and m_changed is
    // cleared because screen and database now agree.
    m_batch.sample().clear();
    m_stored.clear();
    if (!isNull(m_batch.Batch_Id()))
        m_batch.Get_Batch_Samples(m_batch.Batch_Id(), m_station.Batch_Instrument, m_station.employee.Lab_Code(),
                                  m_station.Station_Test_Group);
    QList<Samples> &list = m_batch.sample();
    list.removeIf(isGap);
    std::stable_sort(list.begin(), list.end(),
                     [](const Samples &a, const Samples &b) { return a.Position() < b.Position(); });
    for (const Samples &position : std::as_const(list))
        m_stored.insert(position.Position(), journalled(position));
    m_batch.setSample_Count(qint16(list.size()));
    m_changed = false;
}

int BatchWork::samplesCount() const
{
    return int(std::count_if(positions().begin(), positions().end(), hasSample));
}

int BatchWork::withoutSampleCount() const
{
    return int(positions().size()) - samplesCount();
}

int BatchWork::nextFreePosition() const
{
    // Counts up from 1 through the sorted positions and stops at the first missing number: 1, 2, 4
    // give 3; 1, 2, 3 give 4; no positions give 1. It relies on the list being in position order.
    int next = 1;
    for (const Samples &position : positions()) {
        if (position.Position() == next)
            ++next;
        else if (position.Position() > next)
            break;
    }
    return next;
}

QList<int> BatchWork::gaps() const
{
    // Collects every missing number below the highest position: 2, 5 give 1, 3, 4. max() keeps a
    // repeated number from moving expected back, and numbers after the last position are never
    // gaps.
    QList<int> numbers;
    int expected = 1;
    for (const Samples &position : positions()) {
        for (; expected < position.Position(); ++expected)
            numbers.append(expected);
        expected = std::max(expected, position.Position() + 1);
    }
    return numbers;
}

void BatchWork::closeUp()
{
    // Renumbers by list order, so the list must already be sorted: 1, 3, 4 become 1, 2, 3. Only a
    // position whose number changes marks the batch changed. The database holds the old numbers
    // until the next save.
    QList<Samples> &list = m_batch.sample();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].Position() != i + 1) {
            list[i].setPosition(qint16(i + 1));
            m_changed = true;
        }
    }
}

std::optional<BatchWork::ClosedBatch> BatchWork::closedBatchOf(const QString &workOrder)
{
    // Read on first use only; open() and a successful close reset the flag.
    if (!m_closedRead) {
        readClosedBatches();
        m_closedRead = true;
    }
    const auto found = m_closed.constFind(plainWorkOrder(workOrder));
    return found == m_closed.constEnd() ? std::nullopt : std::optional<ClosedBatch>(*found);
}

void BatchWork::readClosedBatches()
{
    m_closed.clear();
    const QDateTime since = QDateTime::currentDateTime().addDays(-ClosedBatchDays);
    QList<std::pair<QVariant, ClosedBatch>> batches;
    // Newest first: the reading stops at the first batch closed before the
    // window.
    for (RecordSet rs = m_batch.get_closed_batches(m_station.Station_Test_Group); !rs.eof(); rs.moveNext()) {
        // A completion date that cannot be read counts as inside the window and does not stop the
        // scan.
        const QDateTime closed = columnDateTime(rs.value(QStringLiteral("DATE_COMPLETED"))).value_or(QDateTime());
        if (closed.isValid() && closed < since)
            break;
        batches.append(std::pair(rs.value(QStringLiteral("BATCH_ID")),
                                 ClosedBatch{textOf(rs.value(QStringLiteral("BATCH_NAME"))).trimmed(), closed}));
    }
    for (const auto &[batchId, closed] : std::as_const(batches)) {
        // Read into a batch of its own: the open batch's positions stay.
        Batch read(m_station);
        read.Get_Batch_Samples(batchId, m_station.Batch_Instrument, m_station.employee.Lab_Code(), m_station.Station_Test_Group);
        for (const Samples &position : read.sample()) {
            const QString plain = plainWorkOrder(textOf(position.Sample_ID()));
            // Batches come newest first and an existing entry is not replaced, so a work order
            // found in several closed batches maps to the most recent one.
            if (hasSample(position) && !m_closed.contains(plain))
                m_closed.insert(plain, closed);
        }
    }
}

QStringList BatchWork::availableRacks()
{
    QStringList racks;
    for (RecordSet rs = m_batch.Get_Available_Racks(m_station.Batch_Instrument, m_station.Station_Test_Group);
         !rs.eof(); rs.moveNext())
        racks.append(textOf(rs.value(QStringLiteral("RACK_DESC"))).trimmed());
    return racks;
}

QList<BatchWork::RackSample> BatchWork::rackSamples(const QString &rackDesc)
{
    Rack rack(m_station);
    rack.Rack_Load(rackDesc, m_station.Station_Test_Group);
    QList<RackSample> samples;
    // Slots 1 to PosCount() are read. A missing slot, or one without a description, is skipped, so
    // a list index is not a slot number.
    for (int i = 1; i <= rack.PosCount(); ++i) {
        const RackPositions *slot = rack.Pos(i);
        if (slot && !slot->Sample_Desc().trimmed().isEmpty())
            samples.append({slot->Sample_Desc().trimmed(), slot->Status()});
    }
    return samples;
}

QString BatchWork::rackOfSample(const QString &workOrder)
{
    Rack rack(m_station);
    return rack.Sample_Found(workOrder, m_station.Station_Test_Group).trimmed();
}

int BatchWork::indexOf(const QString &workOrder) const
{
    // Compared without leading zeros, so "0042" finds "42"; positions without a sample never
    // match. The result is the list index, not the position number.
    const QString plain = plainWorkOrder(workOrder);
    for (qsizetype i = 0; i < positions().size(); ++i) {
        if (hasSample(positions()[i]) && plainWorkOrder(textOf(positions()[i].Sample_ID())) == plain)
            return int(i);
    }
    return -1;
}

BatchWork::Added BatchWork::add(const RackSample &sample)
{
    // Duplicates are checked before the status, so a sample already in the batch reports AlreadyIn
    // even when its test is no longer open.
    if (indexOf(sample.workOrder) >= 0)
        return Added::AlreadyIn;
    if (!sample.open())
        return Added::NotOpen;
    const int position = nextFreePosition();
    m_batch.Add_New_Batch_Sample(m_batch.Batch_Id(), position, sample.workOrder, SampleType, QVariant(), QVariant());
    // Appended last: moved to its place in position order.
    QList<Samples> &list = m_batch.sample();
    // Add_New_Batch_Sample appends; the rotate moves that last element in front of the first
    // position with a higher number. With 1, 2, 4 the new 3 goes before 4.
    const auto at = std::find_if(list.begin(), list.end() - 1,
                                 [position](const Samples &s) { return s.Position() > position; });
    std::rotate(at, list.end() - 1, list.end());
    m_changed = true;
    return Added::Added;
}

void BatchWork::setWeight(int index, const QString &weight)
{
    if (index < 0 || index >= positions().size())
        return;
    Samples &position = m_batch.sample()[index];
    bool number = false;
    // Parsed in the station's locale. Text that is no number, an empty string included, clears
    // both the weight and the employee, which undoes a weighing.
    const double grams = QLocale().toDouble(weight.trimmed(), &number);
    // A number goes to the batch, so that it is sent and exported with a
    // decimal point whatever the station's number format.
    position.setWeight(number ? QVariant(grams) : QVariant());
    position.setEmp_Num(number ? QVariant(m_station.employee.Emp_Num()) : QVariant());
    m_changed = true;
}

bool BatchWork::remove(int index)
{
    if (index < 0 || index >= positions().size())
        return false;
    const int number = m_batch.sample()[index].Position();
    // The database is asked to delete only a stored position of a batch with an id. If the delete
    // fails, the position stays on screen and in m_stored. A stored delete takes effect at once
    // and leaves m_changed as it was; removing a position that was never saved changes only the
    // screen, so it marks the batch changed.
    if (m_stored.contains(number) && !isNull(m_batch.Batch_Id())) {
        if (!m_batch.Del_Sample_Position(m_batch.Batch_Id(), number))
            return false;
        m_stored.remove(number);
    } else {
        m_changed = true;
    }
    m_batch.sample().removeAt(index);
    return true;
}

Outcome BatchWork::save()
{
    // An empty batch is refused before Save_Batch is called. On success the positions are read
    // back, which drops the gap entries and clears m_changed; on failure the unsaved list stays on
    // screen.
    if (positions().isEmpty()) {
        m_station.messageBox.show(QStringLiteral("The batch has no positions to save: add its samples first."));
        return Outcome::no();
    }
    const Outcome saved = m_batch.Save_Batch(m_batch.Batch_Id(), m_batch.Batch_(), m_station.Batch_Instrument,
                                             m_station.Station_Test_Group);
    if (saved)
        readPositions();
    return saved;
}

BatchWork::Exported BatchWork::exportAndClose()
{
    Exported result;
    // The order matters: save when something is unsaved or the batch has no id yet, then write the
    // file, then close the log entry. A failed save returns NotSaved with no file written, and a
    // failed write leaves the batch open. A written file whose close fails gives NotClosed; a
    // second call skips the save when nothing has changed.
    if ((m_changed || isNull(m_batch.Batch_Id())) && !save())
        return result;
    result.file = sequencefile::write(m_station.Batch_Export_Dir, name(), positions());
    if (!result.file) {
        result.kind = Exported::Kind::NotWritten;
        return result;
    }
    result.kind = m_batch.Set_Batch_Closed(m_batch.Batch_Id(), result.file.fileName) ? Exported::Kind::Closed
                                                                                     : Exported::Kind::NotClosed;
    // The batch just closed is one of the last days' now.
    if (result.kind == Exported::Kind::Closed)
        m_closedRead = false;
    return result;
}

QMap<QString, QString> BatchWork::storedSnapshot() const
{
    // The name is kept under "batch" and each stored position under "position N". restore()
    // compares this map with the entry's stored map.
    QMap<QString, QString> stored{{BatchKey, name()}};
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
        stored.insert(positionKey(it.key()), it.value());
    return stored;
}

JournalSample BatchWork::journalEntry() const
{
    JournalSample entry;
    // sampleId and work name the instrument and test group, not the batch, so a new unsaved batch
    // and the same batch once saved share one journal entry.
    entry.sampleId = QStringLiteral("batch ") + m_station.Batch_Instrument;
    entry.rackId = m_station.Batch_Instrument;
    entry.rackName = name().isEmpty() ? QStringLiteral("the new batch of %1").arg(m_station.Batch_Instrument)
                                      : QStringLiteral("batch ") + name();
    entry.work = QStringLiteral("batch %1 %2").arg(m_station.Batch_Instrument, m_station.Station_Test_Group);
    entry.stored = storedSnapshot();
    // A batch with nothing unsaved leaves the journal.
    if (!m_changed)
        return entry;
    entry.changes.insert(BatchKey, name());
    for (const Samples &position : positions())
        entry.changes.insert(positionKey(position.Position()), journalled(position));
    return entry;
}

int BatchWork::changedPositions(const JournalSample &entry)
{
    // Counts positions in changes whose text differs from stored or is missing there (added or
    // weighed), then stored positions absent from changes (deleted). The batch key is skipped in
    // both passes. Example: stored 1 and 2; changes hold 1 weighed and 3 added. That gives 1 + 1 +
    // 1 = 3.
    int changed = 0;
    for (auto it = entry.changes.cbegin(); it != entry.changes.cend(); ++it)
        changed += it.key() != BatchKey && entry.stored.value(it.key()) != it.value();
    for (auto it = entry.stored.cbegin(); it != entry.stored.cend(); ++it)
        changed += it.key() != BatchKey && !entry.changes.contains(it.key());
    return changed;
}

bool BatchWork::restore(const JournalSample &entry)
{
    // Refused when the entry holds no changes or the stored record differs, for example after a
    // save, a close or a database delete since the entry was written.
    if (entry.changes.isEmpty() || entry.stored != storedSnapshot())
        return false;
    QList<Samples> &list = m_batch.sample();
    list.clear();
    for (auto it = entry.changes.cbegin(); it != entry.changes.cend(); ++it) {
        if (it.key() == BatchKey)
            continue;
        const QStringList f = it.value().split(u'\t');
        bool number = false;
        // QString conversions use the C locale, matching the decimal point journalled() writes; a
        // missing or empty field comes back as null.
        const double grams = f.value(2).toDouble(&number);
        bool weigher = false;
        const int empNum = f.value(3).toInt(&weigher);
        m_batch.Add_New_Batch_Sample(m_batch.Batch_Id(), it.key().section(u' ', 1).toInt(),
                                     f.value(0).isEmpty() ? QVariant() : QVariant(f.value(0)), f.value(1),
                                     number ? QVariant(grams) : QVariant(), weigher ? QVariant(empNum) : QVariant());
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const Samples &a, const Samples &b) { return a.Position() < b.Position(); });
    m_changed = true;
    return true;
}

} // namespace sd
