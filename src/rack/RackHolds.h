#pragma once

#include "db/Outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sd {

class Database;
class StationType;

// A rack a station holds: who holds it, where and since when, and how far
// its samples are by the rules of the holder's station type.
struct RackHold
{
    qint32 rackId = 0;
    QString rackDesc;
    qint32 holder = -1;
    QString holderName;
    QString station;
    QDateTime since; // invalid when the database has no time for the hold
    QStringList testGroups;
    int filled = 0; // slots holding a sample with a test the station works
    int done = 0;   // of those, the slots the station counts as done
};

// The racks held at the stations of a lab, read with the held racks
// procedure, and an administrator's release of one on its holder's
// behalf. The lab's board and the search window of an administrator read
// them; statements are built here and nowhere else.
class RackHolds
{
public:
    static QString holdsStatement(const QString &labCode);
    // The held racks in the order they were taken; nullopt when the
    // statement failed (shown to the technician when `showErrors`).
    static std::optional<QList<RackHold>> read(Database &db, const QString &labCode, bool showErrors);

    // One test of a slot as the held racks procedure answers it.
    struct SlotTest
    {
        QString testGroup;
        QString status;
        bool weighedGroup = false;
        bool waterDone = false;
        bool visualDone = false;
        bool picturesDone = false;
        bool weighed = false;
    };
    // Whether a station of `type` works this test, and whether it counts
    // it done: a closed run (DONE, PENDING), else the station's own rule
    // for a slot (the rating categories, a weight taken).
    static bool works(const StationType &type, const SlotTest &test);
    static bool isDone(const StationType &type, const SlotTest &test);

    // The release of `hold` by administrator `admin` at `adminStation`;
    // nullopt when the hold's numbers cannot go into a statement.
    static std::optional<QString> releaseStatement(const RackHold &hold, qint32 admin, const QString &adminStation);
    // Gives the rack back on the holder's behalf: yes when the database
    // released it, no when it refused (the rack held by someone else by
    // now, the employee no administrator), with its words in *message; a
    // failed statement is shown to the technician and gives failed().
    static Outcome release(Database &db, const RackHold &hold, qint32 admin, const QString &adminStation,
                           QString *message);

    // The question an administrator is asked before a release, with the
    // hold's time and age as of `now`.
    static QString releaseQuestion(const RackHold &hold, const QDateTime &now);
    // A hold's age in words: "25 min", "9 h", "3 d".
    static QString ageText(qint64 seconds);
    // When a hold was taken: its time of day when it is of `now`'s day,
    // else its date and time.
    static QString sinceText(const QDateTime &since, const QDateTime &now);
};

} // namespace sd
