/*
 * Keeps one rack's slots and holder in memory and builds the text of every statement it sends to
 * the lab's rack database. Rack_Load runs the rack statement and takes identity, status and holder
 * from the first row. It turns each row into a slot through readSlot and appendSlot, padding gaps
 * and the tail with empty slots, and each slot gets a test record from the RecordMaker.
 * Rack_Status_Update and Give_Back send the acquisition statement and read its ERROR column, where
 * 0 means accepted. The queue queries only build their statement and pass the record set on.
 */
#include "Rack.h"

#include "db/StationLog.h"

#include "ColumnValues.h"

#include "station/StationContext.h"
#include "db/SqlText.h"

#include <limits>

namespace sd {

namespace {

// A slot whose status reads exactly PENDING is shown and recorded as DONE (see appendSlot); the
// comparison is case-sensitive, so other spellings stay as they are.
const QString Pending = QStringLiteral("PENDING");
const QString Done = QStringLiteral("DONE");

} // namespace

// What a result row of the rack statement gives one slot.
struct Rack::SlotValues
{
    QString targetWeight;
    QString status;
    QString priority;
    QString sampleDesc;
    QString componentCode;
    QString labCode;
    // These defaults are what an empty slot gets: lab id "0", run number 0, no status (so the slot
    // is inactive), no picture, isEmpty true and no received time.
    QString labId = QStringLiteral("0");
    qint16 runNo = 0;
    bool doPicture = false;
    bool isEmpty = true;
    std::optional<QDateTime> received;
};

// The lab code is copied from the employee once, here; later it changes only through setLab_Code.
// The rack starts with no slots until Rack_Load or Rack_Set adds them.
Rack::Rack(StationContext &station, RecordMaker records)
    : m_station(station)
    , m_records(std::move(records))
    , m_labCode(station.employee.Lab_Code())
    , m_currUser(QString())
{
    // The connection string is set once at start-up, before any rack is
    // used; creating the rack leaves it alone.
    Initialize_pos();
}

RackPositions *Rack::Pos(int index) const
{
    // Pos(1) is m_pos[0] and Pos(PosCount()) the last slot; 0, negatives and PosCount() + 1 give
    // nullptr, so a loop over 1..PosCount() never meets null.
    return index >= 1 && index <= PosCount() ? m_pos[size_t(index - 1)].get() : nullptr;
}

void Rack::Initialize_pos()
{
    m_rackId.clear();
    m_rackDesc.clear();
    Pos_Release();
}

void Rack::Pos_Release()
{
    m_pos.clear();
}

bool Rack::isRackLoggedOut(bool) const
{
    return true;
}

// ---- loading --------------------------------------------------------------

QString Rack::rackStatement(const QString &sId, const QString &sTestGroup) const
{
    // sId goes in untrimmed while the test group is trimmed. The weighing pair is appended only
    // for station types that queue for weighing.
    QString sql = QStringLiteral("exec labrack.dbo.outstanding_rackTests ") + QStringLiteral("@rack_desc = ")
                  + sqlTextLiteral(sId) + QStringLiteral(", ") + QStringLiteral("@test_group = ")
                  + sqlTextLiteral(trimBlanks(sTestGroup));
    if (m_station.employee.stationType().queuesForWeighing())
        sql += QStringLiteral(", @weight_required = 1, @showWeighed = 0 ");
    return sql;
}

// Reads the slot of the current row. A null where a value is expected
// reads as the empty value of its type; a run number or picture flag that
// is no 16-bit number makes the row faulty (nullopt).
std::optional<Rack::SlotValues> Rack::readSlot(const RecordSet &row)
{
    const auto int16Of = [&row](const QString &column) -> std::optional<qint16> {
        const QVariant value = row.value(column);
        return value.isValid() ? columnInt16(value) : std::optional<qint16>(0);
    };
    // Both numbers are read before anything else, so a faulty row builds no slot at all; Rack_Set
    // and Rack_Load then append an empty slot in its place.
    const std::optional<qint16> runNo = int16Of(QStringLiteral("RUN_NO"));
    const std::optional<qint16> doPicture = int16Of(QStringLiteral("DOPICTURE"));
    if (!runNo || !doPicture)
        return std::nullopt;

    SlotValues slot;
    // A null weight leaves the target weight empty. Status, priority and component code are
    // trimmed, while work order, lab id and lab code are kept as the server sent them.
    const QVariant weight = row.value(QStringLiteral("DESIRED_WEIGHT"));
    if (weight.isValid())
        slot.targetWeight = trimBlanks(weight.toString());
    slot.status = trimBlanks(textOf(row.value(QStringLiteral("STATUS"))));
    slot.priority = trimBlanks(textOf(row.value(QStringLiteral("PRIORITY"))));
    slot.runNo = *runNo;
    slot.sampleDesc = textOf(row.value(QStringLiteral("WORK_ORDER_NO")));
    slot.labId = textOf(row.value(QStringLiteral("LAB_ID")));
    slot.labCode = textOf(row.value(QStringLiteral("LAB_CODE")));
    slot.componentCode = trimBlanks(textOf(row.value(QStringLiteral("COMPONENT_CODE"))));
    // Only exactly 1 asks for a picture; 0, 2 or -1 all read as no picture.
    slot.doPicture = *doPicture == 1;
    slot.isEmpty = false;
    // When columnDateTime gives no time, the slot plays no part in the rack date (see Rack_Load).
    slot.received = columnDateTime(row.value(QStringLiteral("RECEIVED_DATETIME")));
    return slot;
}

// The record's kind follows the employee's station type at the time of the call; the maker may
// give none.
std::unique_ptr<TestRecord> Rack::newTestRecord() const
{
    return m_records.make(m_station.employee.stationType());
}

void Rack::appendSlot(const SlotValues *row, qint16 vPosition)
{
    // A null row builds the slot from the SlotValues defaults.
    const SlotValues empty;
    const SlotValues &values = row ? *row : empty;
    // Status and Init_Status both get the mapped value, so a PENDING row starts as a DONE slot
    // whose status equals its initial status.
    const QString status = values.status == Pending ? Done : values.status;

    auto slot = std::make_unique<RackPositions>();
    slot->setPos(vPosition);
    slot->setStatus(status);
    slot->setInit_Status(status);
    slot->setRun_no(values.runNo);
    slot->setPriority(values.priority);
    // A slot is active exactly when it has a status; empty slots and rows whose STATUS is empty
    // after trimming are inactive.
    slot->setActive(!status.isEmpty());
    slot->setSample_Desc(values.sampleDesc);
    slot->setLab_Id(values.labId);
    slot->setComponent_Code(values.componentCode);
    slot->setdoPicture(values.doPicture);
    slot->setTargetWeight(values.targetWeight);
    slot->setisSaved(false);

    // Without a record from the maker the slot is appended with none. The record repeats the
    // slot's lab id, run number, priority and mapped status, and adds lab code and emptiness.
    if (std::unique_ptr<TestRecord> record = newTestRecord()) {
        record->setLab_Id(values.labId);
        record->setLab_Code(values.labCode);
        record->setRun_no(values.runNo);
        record->setPriority(values.priority);
        record->setStatus(status);
        record->setisEmpty(values.isEmpty);
        slot->setRec(std::move(record));
    }
    // vPosition is stored as given; Rack_Load passes a counter that rises with every append from
    // 0, so there a slot's Pos equals its 0-based index.
    m_pos.push_back(std::move(slot));
}

void Rack::Rack_Set(const RecordSet *rRS, qint16 vPosition)
{
    std::optional<SlotValues> row;
    // Without a record set, or with a faulty row, the appended slot is empty.
    if (rRS)
        row = readSlot(*rRS);
    appendSlot(row ? &*row : nullptr, vPosition);
}

Outcome Rack::Rack_Load(const QString &sId, const QString &sTestGroup)
{
    // Caps the slots at 32767 so every slot index fits the qint16 vPosition.
    constexpr int MaxSlots = std::numeric_limits<qint16>::max();

    RecordSet rs = m_station.db.Get_Recordset(rackStatement(sId, sTestGroup), true);
    m_station.db.reportFailure(rs.failure(), QStringLiteral("the loading of the rack"));
    // A load the technician cancelled while it waited leaves the rack as it was.
    if (rs.failed() && m_station.db.lastCancelled())
        return Outcome::failure();
    // The old slots are released only after the cancel check; from here every path rebuilds the
    // rack.
    Pos_Release();
    // A statement that ran gives yes with at least one row and no with none. The fields below are
    // cleared first, so a rack without rows keeps none of the previous rack's holder or status.
    Outcome outcome = rs.failed() ? Outcome::failure() : Outcome::of(!rs.eof());

    int slotCounter = 0;
    QDateTime rackDate = QDateTime::currentDateTime();
    m_rackStatus.clear();
    m_currUser = QString();
    m_currStation.clear();
    m_rackId.clear();

    // A failed statement reads as a rack without rows: 20 empty slots.
    if (!rs.eof()) {
        // Identity, status and holder come from the first row only; a null column leaves its field
        // cleared.
        m_rackId = textOf(rs.value(QStringLiteral("RACK_ID")));
        const QVariant status = rs.value(QStringLiteral("CURRENT_RACK_STATUS"));
        if (status.isValid())
            m_rackStatus = status.toString();
        const QVariant user = rs.value(QStringLiteral("CURR_USER"));
        if (user.isValid())
            m_currUser = user;
        const QVariant station = rs.value(QStringLiteral("CURR_STATION"));
        if (station.isValid())
            m_currStation = station.toString();
    }

    for (; !rs.eof() && PosCount() < MaxSlots; rs.moveNext()) {
        // A null position reads as 0 and so takes the next slot; a position
        // that is no 16-bit number makes the row faulty: it gets an empty
        // slot at the next place and the load goes on.
        const QVariant positionValue = rs.value(QStringLiteral("POSITION"));
        const std::optional<qint16> position =
            positionValue.isValid() ? columnInt16(positionValue) : std::optional<qint16>(0);

        std::optional<SlotValues> row;
        if (position) {
            // POSITION is 1-based. On an empty rack, a row at position 4 gives p = 3, so empty
            // slots with counters 0, 1 and 2 are appended first and the row lands at index 3,
            // Pos(4). A null or non-positive position, or one already passed such as a second row
            // at 4, gets no padding and takes the next slot.
            const int p = *position - 1;
            while (PosCount() < p && PosCount() < MaxSlots)
                appendSlot(nullptr, qint16(slotCounter++));
            if (PosCount() >= MaxSlots)
                break;
            row = readSlot(rs);
        }
        appendSlot(row ? &*row : nullptr, qint16(slotCounter++));
        // The rack date is the earliest received time among the placed rows; with none it stays at
        // the moment the load began.
        if (row && row->received && *row->received < rackDate)
            rackDate = *row->received;
    }

    // Pads to 20 slots. Rows past 20 are all kept: a last row at position 24 leaves 24 slots.
    while (PosCount() < SlotsPerRack)
        appendSlot(nullptr, qint16(slotCounter++));

    // A statement that fails after some rows leaves a rack with rows
    // missing: it is a failed load, not a smaller rack.
    rs.close();
    // This second check catches a failure met while moving through the rows. A statement that
    // failed at the start was reported above and already holds failure.
    if (!outcome.failed() && rs.failed()) {
        m_station.db.reportFailure(rs.failure(), QStringLiteral("the loading of the rack"));
        outcome = Outcome::failure();
    }
    // Rack_Desc is not read from the rows and keeps the value the caller set.
    m_rackDate = rackDate;
    return outcome;
}

// ---- acquisition ----------------------------------------------------------

std::optional<QString> Rack::acquisitionStatement(const QString &sAction) const
{
    // Sends the loaded rack's id with the logged-in employee's number and station.
    return acquisitionStatement(sAction, m_rackId, m_station.employee.Emp_Num(), m_station.employee.Station());
}

std::optional<QString> Rack::acquisitionStatement(const QString &sAction, const QString &rackId, qint32 empNum,
                                                  const QString &station)
{
    // Only exact upper-case GET and PUT are sent; "get" gives nullopt.
    if (sAction != u"GET" && sAction != u"PUT")
        return std::nullopt;
    // The rack id goes in unquoted, as a number; a rack without one, or
    // with anything but a plain integer, is not sent.
    if (!isPlainInteger(trimBlanks(rackId)))
        return std::nullopt;
    // The employee number goes in as a number; the trimmed station and the action go in as text
    // literals.
    return QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = ") + rackId + QStringLiteral(", ")
           + QStringLiteral("@emp_num = ") + QString::number(empNum) + QStringLiteral(", ")
           + QStringLiteral("@station = ") + sqlTextLiteral(trimBlanks(station))
           + QStringLiteral(", ") + QStringLiteral("@action = ") + sqlTextLiteral(sAction);
}

Outcome Rack::Give_Back(const QString &rackId, qint32 empNum, const QString &station)
{
    const std::optional<QString> sql = acquisitionStatement(QStringLiteral("PUT"), rackId, empNum, station);
    if (!sql)
        return Outcome::no();
    RecordSet rs = m_station.db.Get_Recordset(*sql, true);
    if (rs.failed()) {
        m_station.db.reportFailure(rs.failure(), QStringLiteral("the giving back of the rack"));
        return Outcome::failure();
    }
    bool numeric = false;
    // No row gives -1, and a null or non-numeric ERROR leaves numeric false, so only a row whose
    // ERROR reads as 0 counts as accepted. The loaded rack's fields are not touched.
    const double error = rs.eof() ? -1 : rs.value(QStringLiteral("ERROR")).toDouble(&numeric);
    rs.close();
    return Outcome::of(numeric && error == 0);
}

std::optional<QString> Rack::lastGrantStatement(const QString &rackId)
{
    if (!isPlainInteger(trimBlanks(rackId)))
        return std::nullopt;
    // The trimmed id goes in unquoted. Only GET entries with error 0 count, with the action
    // compared case-insensitively, and max picks the latest log id.
    return QStringLiteral("select max(log_id) as LOG_ID from labrack.dbo.rack_log where rack_id = ") + trimBlanks(rackId)
           + QStringLiteral(" and upper(action) = 'GET' and error = 0");
}

QString Rack::Last_Grant(const QString &rackId)
{
    const std::optional<QString> sql = lastGrantStatement(rackId);
    if (!sql)
        return {};
    // false is the showErrors argument, and no reportFailure follows, so a failed read is not
    // shown.
    RecordSet rs = m_station.db.Get_Recordset(*sql, false);
    const QString grant = rs.eof() ? QString() : textOf(rs.value(QStringLiteral("LOG_ID")));
    rs.close();
    return grant;
}

Outcome Rack::Rack_Status_Update(const QString &sAction)
{
    const std::optional<QString> sql = acquisitionStatement(sAction);
    // Without a statement nothing is sent, and holder, station and status stay as they were.
    if (!sql)
        return Outcome::no();

    RecordSet rs = m_station.db.Get_Recordset(*sql, true);
    if (rs.failed()) {
        m_station.db.reportFailure(rs.failure(), sAction == u"GET" ? QStringLiteral("the taking of the rack")
                                                                   : QStringLiteral("the giving back of the rack"));
        return Outcome::failure();
    }
    // An answer without rows counts as a refusal and also leaves those fields untouched.
    if (rs.eof()) {
        rs.close();
        return Outcome::no();
    }

    // From here the server's answer replaces holder, station and status, even when it refuses.
    m_currUser = QString();
    m_currStation.clear();
    m_rackStatus.clear();

    bool accepted = false;
    const QVariant error = rs.value(QStringLiteral("ERROR"));
    bool numeric = false;
    // A null ERROR leaves numeric false, so it counts as a refusal rather than as 0.
    const double errorNumber = error.isValid() ? error.toDouble(&numeric) : 0;
    if (numeric && errorNumber == 0) {
        // On acceptance, for GET and PUT alike, the holder becomes this employee (as a number) at
        // the employee's trimmed station; the row's CURR_USER is not read.
        m_currUser = m_station.employee.Emp_Num();
        m_currStation = trimBlanks(m_station.employee.Station());
        accepted = true;
    } else {
        // On refusal the row names the current holder; null columns leave holder and station
        // empty.
        const QVariant user = rs.value(QStringLiteral("CURR_USER"));
        if (user.isValid())
            m_currUser = user;
        const QVariant station = rs.value(QStringLiteral("CURR_STATION"));
        if (station.isValid())
            m_currStation = trimBlanks(station.toString());
    }
    const QVariant message = rs.value(QStringLiteral("MESSAGE"));
    // MESSAGE becomes Rack_Status whether the request was accepted or not; a null leaves it empty.
    if (message.isValid())
        m_rackStatus = message.toString();
    rs.close();
    if (accepted)
        qCInfo(lcStation, "rack %s: %s by employee %d", qUtf8Printable(trimBlanks(m_rackDesc)),
               sAction == u"GET" ? "taken" : "given back", m_station.employee.Emp_Num());
    else
        qCInfo(lcStation, "rack %s: %s refused, held by employee %s", qUtf8Printable(trimBlanks(m_rackDesc)),
               qUtf8Printable(sAction), qUtf8Printable(m_currUser.toString()));
    return Outcome::of(accepted);
}

// ---- queue queries --------------------------------------------------------

RecordSet Rack::queueQuery(const QString &sql)
{
    RecordSet rs = m_station.db.Get_Recordset(sql, true);
    m_station.db.reportFailure(rs.failure(), QStringLiteral("the search of the rack queue"));
    return rs;
}

QString Rack::rackPriorityStatement(const QString &sLabCode, const QString &sTestGroup) const
{
    // The procedure takes positional arguments: lab code, test group or null, 0, 0, then 1, 0 for
    // weighing stations only, then a final 0. A weighing station sends seven arguments and any
    // other station five, so any argument added here shifts the ones after it.
    QString sql = QStringLiteral("labrack.dbo.get_rack_priority ") + sqlTextLiteral(trimBlanks(sLabCode))
                  + QStringLiteral(" ");
    sql += sTestGroup.isEmpty() ? QStringLiteral(", null") : QStringLiteral(", ") + sqlTextLiteral(sTestGroup)
                                                                 + QStringLiteral(" ");
    sql += QStringLiteral(", 0") + QStringLiteral(", 0");
    if (m_station.employee.stationType().queuesForWeighing())
        sql += QStringLiteral(", 1, 0 ");
    sql += QStringLiteral(", 0");
    return sql;
}

RecordSet Rack::Get_Rack_Priority(const QString &sLabCode, const QString &sTestGroup)
{
    return queueQuery(rackPriorityStatement(sLabCode, sTestGroup));
}

QString Rack::samplesStatement(const QString &sTestGroup, const QString &sPriority) const
{
    // The lab code is the employee's, not Lab_Code(). An empty test group omits that parameter,
    // while an empty priority sends null.
    QString sql = QStringLiteral("labrack.dbo.outstanding_racks ") + QStringLiteral(" @lab_code = ")
                  + sqlTextLiteral(trimBlanks(m_station.employee.Lab_Code())) + QStringLiteral(" ");
    if (!sTestGroup.isEmpty())
        sql += QStringLiteral(", @test_group = ") + sqlTextLiteral(sTestGroup) + QStringLiteral(" ");
    sql += sPriority.isEmpty() ? QStringLiteral(", @priority = null")
                               : QStringLiteral(", @priority = ") + sqlTextLiteral(trimBlanks(sPriority));
    const StationType type = m_station.employee.stationType();
    // Weighing takes precedence. A station rating only water sends @spat = -1, one rating only
    // visuals sends @visual = -1, and one rating both or neither adds nothing.
    if (type.queuesForWeighing())
        sql += QStringLiteral(", @weight_required = 1, @isWeighed = 0 ");
    else if (type.ratesWater() && !type.ratesVisual())
        sql += QStringLiteral(", @spat = -1, @visual = null ");
    else if (type.ratesVisual() && !type.ratesWater())
        sql += QStringLiteral(", @spat = null, @visual = -1 ");
    return sql;
}

RecordSet Rack::Get_Samples(const QString &sTestGroup, const QString &sPriority)
{
    return queueQuery(samplesStatement(sTestGroup, sPriority));
}

QString Rack::outstandingTestsStatement(bool isWeighed) const
{
    // Uses Lab_Code(), which starts as the employee's and can be changed by setLab_Code; the
    // function's second argument is always null.
    QString sql = QStringLiteral("select * from labrack.dbo.TBL_TestGroup_Count(")
                  + sqlTextLiteral(trimBlanks(m_labCode)) + QStringLiteral(",null) ");
    if (isWeighed)
        sql += QStringLiteral("where isWeighed = 1 ");
    return sql;
}

RecordSet Rack::Rack_Outstanding_Tests(bool isWeighed)
{
    return queueQuery(outstandingTestsStatement(isWeighed));
}

QString Rack::sampleFoundStatement(const QVariant &Lab_Number, const QVariant &Test_Group) const
{
    // The search is fixed to READY status with no weight requirement; the lab number and test
    // group go in as trimmed text.
    return QStringLiteral("exec labrack.dbo.Get_RackSample  ") + QStringLiteral("@lab_number = ")
           + sqlTextLiteral(trimBlanks(textOf(Lab_Number))) + QStringLiteral(", ")
           + QStringLiteral("@lab_code = ") + sqlTextLiteral(trimBlanks(m_labCode)) + QStringLiteral(", ")
           + QStringLiteral("@lab_id = null, ") + QStringLiteral("@test_group = ")
           + sqlTextLiteral(trimBlanks(textOf(Test_Group))) + QStringLiteral(", ")
           + QStringLiteral("@weight_required = 0, ") + QStringLiteral("@showWeighed = 0, ")
           + QStringLiteral("@status = 'READY', ") + QStringLiteral("@test = 'n' ");
}

QString Rack::Sample_Found(const QVariant &Lab_Number, const QVariant &Test_Group)
{
    // Only the first row's RACK_DESC is used. With no row, including a failed search reported by
    // queueQuery, the loaded rack's description is returned.
    QString answer = m_rackDesc;
    RecordSet rs = queueQuery(sampleFoundStatement(Lab_Number, Test_Group));
    if (!rs.eof())
        answer = trimBlanks(textOf(rs.value(QStringLiteral("RACK_DESC"))));
    rs.close();
    return answer;
}

bool Rack::holdsWorkOrder(const QString &workOrder) const
{
    // A rack without a description, or an empty work order, never matches.
    if (m_rackDesc.isEmpty() || workOrder.isEmpty())
        return false;
    for (int i = 1; i <= PosCount(); ++i) {
        // Compares the first eight characters of each Sample_Desc exactly, case included; a
        // description shorter than eight characters is compared whole.
        if (Pos(i)->Sample_Desc().left(8) == workOrder)
            return true;
    }
    return false;
}

} // namespace sd
