/*
 * Lists the racks that technicians of a lab hold and lets an administrator release one. read runs
 * the held_racks statement, whose rows each give one test of one slot, and groups consecutive rows
 * with the same RACK_ID into a RackHold. The holder's station name picks a StationType, and works
 * and isDone use it to decide which tests count and whether each slot is finished.
 * releaseStatement and release send the release for one hold, while ageText, sinceText and
 * releaseQuestion build the confirmation text.
 */
#include "RackHolds.h"

#include "ColumnValues.h"

#include "db/Database.h"
#include "db/SqlText.h"
#include "db/Values.h"
#include "station/StationType.h"

#include <QHash>

#include <algorithm>

namespace sd {

namespace {

bool isZero(const QVariant &value)
{
    // Null is not zero. A non-null value that does not read as a number converts to 0 and so
    // counts as zero.
    return !isNull(value) && value.toInt() == 0;
}

} // namespace

QString RackHolds::holdsStatement(const QString &labCode)
{
    return QStringLiteral("exec labrack.dbo.held_racks @lab_code = ") + sqlTextLiteral(trimBlanks(labCode));
}

bool RackHolds::works(const StationType &type, const SlotTest &test)
{
    // Each station kind counts only its own tests: Screen only SCREEN and PrtCount only PrtCount,
    // both case-insensitive, and Weights only groups flagged IS_WEIGHED. None falls through to any
    // non-empty group.
    switch (type.record()) {
    case RecordKind::Screen:
        return test.testGroup.compare(QLatin1String("SCREEN"), Qt::CaseInsensitive) == 0;
    case RecordKind::PrtCount:
        return test.testGroup.compare(QLatin1String("PrtCount"), Qt::CaseInsensitive) == 0;
    case RecordKind::Weights:
        return test.weighedGroup;
    case RecordKind::None:
        break;
    }
    return !test.testGroup.isEmpty();
}

bool RackHolds::isDone(const StationType &type, const SlotTest &test)
{
    // A DONE or PENDING status finishes the test for every kind. Otherwise Screen asks
    // slotComplete with the visual, water and picture flags and Weights needs a weight, while
    // other kinds are never done without that status.
    if (test.status == u"DONE" || test.status == u"PENDING")
        return true;
    if (type.record() == RecordKind::Screen)
        return type.slotComplete(test.visualDone, test.waterDone, test.picturesDone);
    if (type.record() == RecordKind::Weights)
        return test.weighed;
    return false;
}

std::optional<QList<RackHold>> RackHolds::read(Database &db, const QString &labCode, bool showErrors)
{
    RecordSet rs = db.Get_Recordset(holdsStatement(labCode), showErrors);
    if (rs.failed())
        return std::nullopt;
    QList<RackHold> holds;
    // Per rack: each slot's position and whether every test of it the
    // holder's station works is done.
    QHash<int, bool> slotsDone;
    // Set anew from the holder's station name each time a new rack starts.
    StationType type;
    // Closes the last rack: filled counts the distinct positions with a counted test, and done
    // counts those whose every counted test is done. Rows at slot 1 done, slot 1 not done and slot
    // 2 done give filled 2 and done 1.
    const auto finish = [&] {
        if (holds.isEmpty())
            return;
        holds.last().filled = int(slotsDone.size());
        holds.last().done = int(std::count(slotsDone.cbegin(), slotsDone.cend(), true));
        slotsDone.clear();
    };
    for (; !rs.eof(); rs.moveNext()) {
        const qint32 rackId = rs.value(QStringLiteral("RACK_ID")).toInt();
        // Rows of one rack must come one after another; a rack id seen again after another rack
        // has started makes a second entry. A null RACK_ID reads as 0.
        if (holds.isEmpty() || holds.last().rackId != rackId) {
            finish();
            // The hold is added before the row's tests are checked, so a rack with no counted test
            // still appears, with filled and done 0.
            RackHold hold;
            hold.rackId = rackId;
            hold.rackDesc = trimBlanks(textOf(rs.value(QStringLiteral("RACK_DESC"))));
            hold.holder = rs.value(QStringLiteral("CURR_USER")).toInt();
            hold.holderName = trimBlanks(textOf(rs.value(QStringLiteral("HOLDER_NAME"))));
            hold.station = trimBlanks(textOf(rs.value(QStringLiteral("CURR_STATION"))));
            hold.since = columnDateTime(rs.value(QStringLiteral("DATE_TAKEN"))).value_or(QDateTime());
            holds.append(hold);
            type = StationType::ofName(hold.station);
        }
        const QVariant position = rs.value(QStringLiteral("POSITION"));
        const QString group = trimBlanks(textOf(rs.value(QStringLiteral("TEST_GROUP"))));
        // Rows without a position or test group count toward no slot.
        if (isNull(position) || group.isEmpty())
            continue;
        SlotTest test;
        test.testGroup = group;
        test.status = trimBlanks(textOf(rs.value(QStringLiteral("STATUS")))).toUpper();
        test.weighedGroup = rs.value(QStringLiteral("IS_WEIGHED")).toInt() == 1;
        test.waterDone = isZero(rs.value(QStringLiteral("STATUS_SPAT")));
        test.visualDone = isZero(rs.value(QStringLiteral("STATUS_VISUAL")));
        // No picture wanted: the pictures are done.
        test.picturesDone = isZero(rs.value(QStringLiteral("STATUS_IMAGE")))
                            || isZero(rs.value(QStringLiteral("DOPICTURE")));
        test.weighed = !isNull(rs.value(QStringLiteral("WEIGHT")));
        if (!works(type, test))
            continue;
        RackHold &hold = holds.last();
        if (!hold.testGroups.contains(group, Qt::CaseInsensitive))
            hold.testGroups.append(group);
        const int slot = position.toInt();
        const bool done = isDone(type, test);
        // A slot starts as done and stays so only while each of its counted tests is done.
        slotsDone[slot] = slotsDone.value(slot, true) && done;
    }
    finish();
    rs.close();
    // A failure met while reading the rows discards the holds gathered so far.
    if (rs.failed())
        return std::nullopt;
    return holds;
}

std::optional<QString> RackHolds::releaseStatement(const RackHold &hold, qint32 admin, const QString &adminStation)
{
    // A rack id of 0 or less, or a negative holder, sends nothing and gives no.
    if (hold.rackId <= 0 || hold.holder < 0)
        return std::nullopt;
    return QStringLiteral("exec labrack.dbo.rack_release_upd @rack_id = ") + QString::number(hold.rackId)
           + QStringLiteral(", @emp_num = ") + QString::number(admin) + QStringLiteral(", @station = ")
           + sqlTextLiteral(trimBlanks(adminStation)) + QStringLiteral(", @holder = ") + QString::number(hold.holder)
           + QStringLiteral(", @holder_station = ") + sqlTextLiteral(trimBlanks(hold.station));
}

Outcome RackHolds::release(Database &db, const RackHold &hold, qint32 admin, const QString &adminStation,
                           QString *message)
{
    const std::optional<QString> sql = releaseStatement(hold, admin, adminStation);
    if (!sql)
        return Outcome::no();
    RecordSet rs = db.Get_Recordset(*sql, true);
    if (rs.failed()) {
        db.reportFailure(rs.failure(), QStringLiteral("the release of the rack"));
        return Outcome::failure();
    }
    bool numeric = false;
    // Only a row whose ERROR reads as 0 is accepted. message gets MESSAGE, or empty text when no
    // row came back.
    const double error = rs.eof() ? -1 : rs.value(QStringLiteral("ERROR")).toDouble(&numeric);
    if (message)
        *message = rs.eof() ? QString() : textOf(rs.value(QStringLiteral("MESSAGE")));
    rs.close();
    return Outcome::of(numeric && error == 0);
}

QString RackHolds::ageText(qint64 seconds)
{
    // Negative ages count as 0, and every step truncates: 7000 s is 116 min, shown as 1 h. Up to
    // 47 h stays in hours, and 200000 s is 3333 min, shown as 2 d.
    const qint64 minutes = qMax<qint64>(0, seconds) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    if (minutes < 48 * 60)
        return QStringLiteral("%1 h").arg(minutes / 60);
    return QStringLiteral("%1 d").arg(minutes / (24 * 60));
}

QString RackHolds::sinceText(const QDateTime &since, const QDateTime &now)
{
    if (!since.isValid())
        return QStringLiteral("an unknown time");
    // A hold taken today shows only the time; one from an earlier day adds the date.
    return since.date() == now.date() ? since.toString(QStringLiteral("HH:mm"))
                                      : since.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString RackHolds::releaseQuestion(const RackHold &hold, const QDateTime &now)
{
    // Without a holder name the employee number is shown. The age in brackets follows only a known
    // time, as in "since 09:15 (2 h)".
    const QString holder = hold.holderName.isEmpty() ? QStringLiteral("employee %1").arg(hold.holder)
                                                     : hold.holderName;
    QString when = sinceText(hold.since, now);
    if (hold.since.isValid())
        when += QStringLiteral(" (%1)").arg(ageText(hold.since.secsTo(now)));
    return QStringLiteral("Release %1, held by %2 at %3 since %4? Their unsaved ratings stay in their station's "
                          "journal.")
        .arg(hold.rackDesc, holder, hold.station, when);
}

} // namespace sd
