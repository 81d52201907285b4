#pragma once

#include "rack/RackHolds.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace sd {

class Database;

// What the lab's board shows, as read at one moment: the held racks, the
// depth of every queue by priority, and the racks given back today.
struct BoardSnapshot
{
    // The priority classes the board counts by, in this order; every code
    // but the first four counts as OTHER.
    static constexpr std::array<const char *, 5> Priorities{"CRITICAL", "URGENT", "RUSH", "RETEST", "OTHER"};
    static int priorityClass(const QString &code);

    struct Queue
    {
        QString testGroup;
        std::array<int, 5> racks{};   // waiting racks by their most pressing priority
        std::array<int, 5> samples{}; // waiting samples by their own priority
        int heldRacks = 0;            // racks with open tests of the group that a station holds
        QDateTime oldestWaiting;      // the oldest receipt among the waiting samples
    };
    struct Finished
    {
        int hour = 0;
        QString station;
        int racks = 0;
    };

    QDateTime readAt;
    QList<RackHold> holds;
    QList<Queue> queues;
    QList<Finished> finishedToday;
};

// Reads the board's data through the station's database access with three
// read procedures, and writes the board's JSON document.
class BoardData
{
public:
    BoardData(Database &db, QString labCode);

    // The statements of one reading.
    static QString queueStatement(const QString &labCode);
    static QString finishedStatement(const QString &labCode, const QDateTime &dayStart);

    // Reads everything as of `now`; nullopt with *reason (words for the
    // supervisor, never the connection string) when the database could not
    // be reached or answer.
    std::optional<BoardSnapshot> read(const QDateTime &now, QString *reason);

    // The last message the database access would have shown.
    void noteMessage(const QString &text) { m_lastMessage = text; }

    // The board's JSON document: the last snapshot read (none: empty lists),
    // whether the last reading reached the database and why not, and the
    // ages as of `now`.
    struct State
    {
        std::optional<BoardSnapshot> last;
        bool reachable = false;
        QString reason;
        QString labCode;
        int staleMinutes = 120;
        int refreshSeconds = 5;
    };
    static QJsonObject toJson(const State &state, const QDateTime &now);

private:
    std::optional<QList<BoardSnapshot::Queue>> readQueues();
    std::optional<QList<BoardSnapshot::Finished>> readFinished(const QDateTime &now);
    QString failureReason() const;

    Database &m_db;
    QString m_labCode;
    QString m_lastMessage;
};

} // namespace sd
