/*
 * Reads the board's data in three steps (rack holds, queue depths, racks finished today) and turns
 * a snapshot plus reachability into the board's JSON document. Each step runs only when the one
 * before it succeeded, so read() returns everything or nothing. On a failure it builds a reason
 * from the message last passed to noteMessage, falling back to the database's own failure cause.
 * toJson works from a kept State and computes every age against the `now` it is given rather than
 * against the reading time, so ages keep growing between readings.
 */
#include "BoardData.h"

#include "db/Database.h"
#include "db/SqlText.h"
#include "db/Values.h"
#include "rack/ColumnValues.h"

#include <QJsonArray>

namespace sd {

namespace {

// An invalid time becomes JSON null, not an empty string.
QJsonValue isoTime(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(time.toString(Qt::ISODate)) : QJsonValue();
}

// Whole minutes, rounded down: 150 seconds gives 2. A time after `now` gives 0 rather than a
// negative age, and an invalid time gives null.
QJsonValue minutesSince(const QDateTime &time, const QDateTime &now)
{
    return time.isValid() ? QJsonValue(qMax<qint64>(0, time.secsTo(now)) / 60) : QJsonValue();
}

// The database's words as lines, without the line breaks' carriage returns.
QString plainLines(const QString &text)
{
    // Removing CR first lets CR LF line breaks count as plain "\n" in the collapsing below.
    QString lines = text;
    lines.remove(u'\r');
    // Each pass shortens a run of newlines by one, so the loop repeats until at most one blank
    // line is left between paragraphs: four newlines become three, then two.
    while (lines.contains(QLatin1String("\n\n\n")))
        lines.replace(QLatin1String("\n\n\n"), QLatin1String("\n\n"));
    return lines.trimmed();
}

} // namespace

// Trims and upper-cases the code, then matches it against the first four class names only, giving
// 0 to 3; " rush " gives 2, and anything else, "OTHER" included, gives 4.
int BoardSnapshot::priorityClass(const QString &code)
{
    const QString upper = trimBlanks(code).toUpper();
    for (int i = 0; i < 4; ++i)
        if (upper == QLatin1String(Priorities[size_t(i)]))
            return i;
    return 4;
}

BoardData::BoardData(Database &db, QString labCode)
    : m_db(db)
    , m_labCode(std::move(labCode))
{
}

QString BoardData::queueStatement(const QString &labCode)
{
    // The lab code goes through sqlTextLiteral, so its quotes cannot end the literal.
    return QStringLiteral("exec labrack.dbo.queue_depth @lab_code = ") + sqlTextLiteral(trimBlanks(labCode));
}

QString BoardData::finishedStatement(const QString &labCode, const QDateTime &dayStart)
{
    // The day start is written without time zone or fractions, as local wall-clock time.
    return QStringLiteral("exec labrack.dbo.racks_finished @lab_code = ") + sqlTextLiteral(trimBlanks(labCode))
           + QStringLiteral(", @since = ") + sqlTextLiteral(dayStart.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString BoardData::failureReason() const
{
    if (!m_lastMessage.isEmpty())
        return plainLines(m_lastMessage);
    return plainLines(Database::failureMessage(QStringLiteral("the board's reading"), m_db.lastFailureCause()));
}

std::optional<BoardSnapshot> BoardData::read(const QDateTime &now, QString *reason)
{
    // Cleared so that a message from an earlier reading is never given as this reading's reason.
    m_lastMessage.clear();
    BoardSnapshot snapshot;
    snapshot.readAt = now;
    std::optional<QList<RackHold>> holds = RackHolds::read(m_db, m_labCode, true);
    // A failed earlier step yields nullopt here without querying, so `finished` alone says whether
    // all three steps succeeded.
    std::optional<QList<BoardSnapshot::Queue>> queues = holds ? readQueues() : std::nullopt;
    std::optional<QList<BoardSnapshot::Finished>> finished = queues ? readFinished(now) : std::nullopt;
    if (!finished) {
        if (reason)
            *reason = failureReason();
        return std::nullopt;
    }
    snapshot.holds = *holds;
    snapshot.queues = *queues;
    snapshot.finishedToday = *finished;
    return snapshot;
}

std::optional<QList<BoardSnapshot::Queue>> BoardData::readQueues()
{
    RecordSet rs = m_db.Get_Recordset(queueStatement(m_labCode), true);
    // Failure is checked before the rows and again after close(), so a failure that shows only
    // while reading or closing also refuses the whole list.
    if (rs.failed())
        return std::nullopt;
    QList<BoardSnapshot::Queue> queues;
    for (; !rs.eof(); rs.moveNext()) {
        const QString group = trimBlanks(textOf(rs.value(QStringLiteral("TEST_GROUP"))));
        // Rows are folded into one queue only while rows of the same group follow one another. The
        // group name is compared without case, and the first row's spelling is kept.
        if (queues.isEmpty() || queues.last().testGroup.compare(group, Qt::CaseInsensitive) != 0)
            queues.append({group, {}, {}, 0, {}});
        BoardSnapshot::Queue &queue = queues.last();
        // A row without a priority carries only the group's held-rack count.
        if (rs.isNull(QStringLiteral("PRIORITY"))) {
            queue.heldRacks += rs.value(QStringLiteral("HELD")).toInt();
            continue;
        }
        // priorityClass returns 0 to 4, always inside the five-element arrays.
        const auto k = size_t(BoardSnapshot::priorityClass(textOf(rs.value(QStringLiteral("PRIORITY")))));
        queue.racks[k] += rs.value(QStringLiteral("RACKS")).toInt();
        queue.samples[k] += rs.value(QStringLiteral("SAMPLES")).toInt();
        const std::optional<QDateTime> oldest = columnDateTime(rs.value(QStringLiteral("OLDEST_RECEIVED")));
        // Keeps the earliest receipt over all of the group's rows. A row whose time cannot be read
        // leaves the value unchanged.
        if (oldest && (!queue.oldestWaiting.isValid() || *oldest < queue.oldestWaiting))
            queue.oldestWaiting = *oldest;
    }
    rs.close();
    if (rs.failed())
        return std::nullopt;
    return queues;
}

std::optional<QList<BoardSnapshot::Finished>> BoardData::readFinished(const QDateTime &now)
{
    // The day starts at local midnight of `now`'s date.
    RecordSet rs = m_db.Get_Recordset(finishedStatement(m_labCode, now.date().startOfDay()), true);
    if (rs.failed())
        return std::nullopt;
    QList<BoardSnapshot::Finished> finished;
    for (; !rs.eof(); rs.moveNext()) {
        // HOUR is "yyyy-MM-dd HH".
        const QString hour = textOf(rs.value(QStringLiteral("HOUR")));
        // Characters 11 and 12 hold the hour. Text too short or not numeric gives hour 0.
        finished.append({hour.mid(11, 2).toInt(), trimBlanks(textOf(rs.value(QStringLiteral("STATION")))),
                         rs.value(QStringLiteral("RACKS")).toInt()});
    }
    rs.close();
    if (rs.failed())
        return std::nullopt;
    return finished;
}

QJsonObject BoardData::toJson(const State &state, const QDateTime &now)
{
    QJsonArray holds;
    QJsonArray queues;
    QJsonArray finished;
    // With no snapshot yet, all three lists stay empty.
    if (state.last) {
        for (const RackHold &hold : state.last->holds) {
            const QJsonValue age = minutesSince(hold.since, now);
            holds.append(QJsonObject{
                {QStringLiteral("rack"), hold.rackDesc},
                {QStringLiteral("rack_id"), hold.rackId},
                {QStringLiteral("test_groups"), QJsonArray::fromStringList(hold.testGroups)},
                {QStringLiteral("station"), hold.station},
                {QStringLiteral("holder"), hold.holderName},
                {QStringLiteral("holder_emp_num"), hold.holder},
                {QStringLiteral("since"), isoTime(hold.since)},
                {QStringLiteral("age_minutes"), age},
                {QStringLiteral("done"), hold.done},
                {QStringLiteral("filled"), hold.filled},
                {QStringLiteral("stale"), age.isDouble() && age.toInteger() >= state.staleMinutes},
            });
        }
        for (const BoardSnapshot::Queue &queue : state.last->queues) {
            QJsonObject byPriority;
            int racks = 0;
            int samples = 0;
            // The totals add all five classes, OTHER included.
            for (size_t k = 0; k < BoardSnapshot::Priorities.size(); ++k) {
                byPriority.insert(QLatin1String(BoardSnapshot::Priorities[k]),
                                  QJsonObject{{QStringLiteral("racks"), queue.racks[k]},
                                              {QStringLiteral("samples"), queue.samples[k]}});
                racks += queue.racks[k];
                samples += queue.samples[k];
            }
            queues.append(QJsonObject{
                {QStringLiteral("test_group"), queue.testGroup},
                {QStringLiteral("waiting_racks"), racks},
                {QStringLiteral("waiting_samples"), samples},
                {QStringLiteral("held_racks"), queue.heldRacks},
                {QStringLiteral("by_priority"), byPriority},
                {QStringLiteral("oldest_waiting"), isoTime(queue.oldestWaiting)},
                {QStringLiteral("oldest_waiting_minutes"), minutesSince(queue.oldestWaiting, now)},
            });
        }
        for (const BoardSnapshot::Finished &row : state.last->finishedToday)
            finished.append(QJsonObject{{QStringLiteral("hour"), row.hour},
                                        {QStringLiteral("station"), row.station},
                                        {QStringLiteral("racks"), row.racks}});
    }
    // data_time is null until a reading succeeds. After a failed reading, reachable is false and
    // the error is set while the earlier lists are still sent.
    return QJsonObject{
        {QStringLiteral("lab_code"), state.labCode},
        {QStringLiteral("generated_at"), isoTime(now)},
        {QStringLiteral("data_time"), state.last ? isoTime(state.last->readAt) : QJsonValue()},
        {QStringLiteral("reachable"), state.reachable},
        {QStringLiteral("error"), state.reachable ? QJsonValue() : QJsonValue(state.reason)},
        {QStringLiteral("refresh_seconds"), state.refreshSeconds},
        {QStringLiteral("stale_minutes"), state.staleMinutes},
        {QStringLiteral("holds"), holds},
        {QStringLiteral("queues"), queues},
        {QStringLiteral("finished_today"), finished},
    };
}

} // namespace sd
