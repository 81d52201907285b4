// The history generator behind `sampledesk-labdb grow`.

#include "LabGrowth.h"

#include "LabEngine.h"
#include "SqlFunctions.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>

#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

namespace sd::labdb {

namespace {

constexpr qint64 FirstRackId = 10001; // above the demo's racks and samples
constexpr qint64 FirstLabId = 100001;
constexpr int RacksPerDay = 5;
constexpr int SamplesPerRack = 20;
constexpr int ScreenRacks = 3; // racks 0-2 of a day; 3 weighed, 4 particle counts
constexpr int LastDoneSlot = 16; // on the newest day the slots after it wait

const char *const Components[] = {"ENG", "HYD", "GBX", "CMP", "TRN", "TRB"};
const char *const WeighedGroups[] = {"KF", "TBN", "TAN MAN", "TAN AUTO", "SpecGravity"};
const char *const WeighedTables[] = {"kf", "tbn", "tanman", "tanauto", "SpecGravity"};

QString stamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A statement prepared once and run with a row of values at a time.
class Rows
{
public:
    virtual ~Rows() = default;
    virtual bool operator()(std::initializer_list<QVariant> values) = 0;
};

// The statements of the generator are written with the server's table names
// (labrack.racks) and `?` for each value; the embedded file's tables are
// the same names with `_` for the dot.
QByteArray embeddedSql(const char *sql)
{
    static const QRegularExpression table(QStringLiteral("\\b(lab|labrack)\\.(\\w)"));
    return QString::fromLatin1(sql).replace(table, QStringLiteral("\\1_\\2")).toUtf8();
}

class FileRows : public Rows
{
public:
    FileRows(sqlite3 *db, const char *sql)
    {
        const QByteArray text = embeddedSql(sql);
        sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr);
    }
    ~FileRows() override { sqlite3_finalize(m_stmt); }
    FileRows(const FileRows &) = delete;
    FileRows &operator=(const FileRows &) = delete;

    bool operator()(std::initializer_list<QVariant> values) override
    {
        if (!m_stmt)
            return false;
        int index = 1;
        for (const QVariant &value : values)
            bindValue(m_stmt, index++, value);
        const bool done = sqlite3_step(m_stmt) == SQLITE_DONE;
        sqlite3_reset(m_stmt);
        return done;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// A small deterministic generator, so that a factor always gives the same file.
class Dice
{
public:
    explicit Dice(quint64 seed)
        : m_state(seed * 6364136223846793005ULL + 1442695040888963407ULL)
    {
    }
    int roll(int sides)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(sides));
    }

private:
    quint64 m_state;
};

using MakeRows = std::function<std::unique_ptr<Rows>(const char *sql)>;

class Grower
{
public:
    explicit Grower(const MakeRows &make)
        : rack(make("insert into labrack.racks (rack_id, rack_desc, lab_code) values (?, ?, 'ZLVMIS')"))
        , position(make("insert into labrack.rack_positions (rack_id, position, lab_id) values (?, ?, ?)"))
        , sample(make("insert into lab.samples (lab_id, work_order_no, lab_code, component_code, "
                      "received_datetime, priority, do_picture, desired_weight) "
                      "values (?, ?, 'ZLVMIS', ?, ?, ?, ?, ?)"))
        , test(make("insert into lab.lab_tracking (lab_id, test_group, run_no, status, class, weight, date_added, "
                    "date_completed, completed_by) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        , screen(make("insert into lab.testgroup_screen (lab_id, run_no, white_metal, babbitt, precipitate, silt, "
                      "debris, dirt, appearance, odor, h2o_emul, h2o_free, status_visual, status_spat, status_image, "
                      "date_updated) values (?, ?, ?, 'NONE', 'NONE', ?, ?, 'NONE', ?, 'NORML', ?, ?, ?, ?, ?, ?)"))
        , count(make("insert into lab.testgroup_prtcount (lab_id, run_no, instrument_id, file_name, method, "
                     "sample_volume, factor_volume, pc2m, pc5m, pc15m, pc25m, pc50m, pc100m, pc200m, emp_num, "
                     "date_imported) values (?, 1, 'PC002', ?, 'ISO4406', 10, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        , log(make("insert into labrack.rack_log (rack_id, emp_num, station, action, error, logged_at) "
                   "values (?, ?, ?, ?, 0, ?)"))
    {
        for (int g = 0; g < 5; ++g)
            weighed[g] = make(QStringLiteral("update lab.testgroup_%1 set weight = ?, result = ?, date_completed = ?, "
                                             "completed_by = ? where lab_id = ? and run_no = 1")
                                  .arg(QLatin1String(WeighedTables[g]))
                                  .toUtf8()
                                  .constData());
    }

    // Day 0 is the newest, whose last samples of each rack still wait; older
    // days are finished.
    bool addDay(int day);

private:
    bool addSample(qint64 labId, const QDateTime &received, int rackIndex, int slot, bool newestDay);
    bool addScreenRun(qint64 labId, int run, const QDateTime &added, bool open, int slot, int rackIndex);

    std::unique_ptr<Rows> rack, position, sample, test, screen, count, log;
    std::unique_ptr<Rows> weighed[5];
    Dice dice{0};
};

bool Grower::addDay(int day)
{
    dice = Dice(quint64(day) + 1);
    const bool newest = day == 0;
    // The demo's samples arrive in March 2024; history reaches back from there.
    const QDateTime start = newest ? QDateTime(QDate(2024, 3, 12), QTime(6, 30), Qt::UTC)
                                 : QDateTime(QDate(2024, 3, 10), QTime(7, 0), Qt::UTC).addSecs(-qint64(day) * 36 * 3600);
    for (int r = 0; r < RacksPerDay; ++r) {
        const qint64 rackId = FirstRackId + qint64(day) * RacksPerDay + r;
        const QString desc = r < ScreenRacks ? QStringLiteral("SCR-%1").arg(1001 + day * ScreenRacks + r)
                             : r == ScreenRacks ? QStringLiteral("WGT-%1").arg(2001 + day)
                                                : QStringLiteral("PC-%1").arg(3001 + day);
        if (!(*rack)({rackId, desc}))
            return false;
        const QDateTime received = start.addSecs(r * 40 * 60);
        for (int slot = 1; slot <= SamplesPerRack; ++slot) {
            const qint64 labId = FirstLabId + (qint64(day) * RacksPerDay + r) * SamplesPerRack + slot - 1;
            if (!addSample(labId, received.addSecs(slot * 90), r, slot, newest) || !(*position)({rackId, slot, labId}))
                return false;
        }
        if (!newest) { // the newest day's racks are still being worked on
            const char *station = r < ScreenRacks ? "SPAT" : r == ScreenRacks ? "SCALE" : "PC";
            const qint64 emp = 1001 + (day + r) % 3;
            if (!(*log)({rackId, emp, station, "GET", stamp(received.addSecs(2 * 3600))})
                || !(*log)({rackId, emp, station, "PUT", stamp(received.addSecs(3 * 3600))}))
                return false;
        }
    }
    return true;
}

bool Grower::addSample(qint64 labId, const QDateTime &received, int rackIndex, int slot, bool newestDay)
{
    const bool open = newestDay && slot > LastDoneSlot;
    const int p = dice.roll(100);
    const char *priority = p < 2 ? "CRITICAL" : p < 4 ? "URGENT" : p < 10 ? "RUSH" : "NORMAL";
    const bool weighedRack = rackIndex == ScreenRacks;
    const bool picture = rackIndex < ScreenRacks && slot % 4 == 1;
    const QVariant desired = weighedRack ? QVariant(1.0 + dice.roll(40) / 10.0) : QVariant();
    if (!(*sample)({labId, QStringLiteral("%1").arg(labId, 8, 10, QLatin1Char('0')), Components[dice.roll(6)],
                 stamp(received), priority, picture ? 1 : 0, desired}))
        return false;
    const QDateTime done = received.addSecs(3 * 3600 + slot * 60);
    const QVariant doneAt = open ? QVariant() : QVariant(stamp(done));
    const QVariant doneBy = open ? QVariant() : QVariant(qint64(1001 + dice.roll(3)));
    const char *status = open ? "READY" : "DONE";

    if (rackIndex < ScreenRacks) {
        // Three reruns a day; a run before the last is always finished.
        const bool rerun = rackIndex == 0 && slot % 7 == 4;
        if (!addScreenRun(labId, 1, received, open && !rerun, slot, rackIndex))
            return false;
        if (rerun && !addScreenRun(labId, 2, done, open, slot, rackIndex))
            return false;
        // Ten screening samples a day also have their water measured.
        if (rackIndex > 0 && slot > 15) {
            if (!(*test)({labId, "KF", 1, status, "ROUTINE", QVariant(), stamp(received), doneAt, doneBy}))
                return false;
            if (!open && !(*weighed[0])({0.9 + dice.roll(30) / 100.0, 40 + dice.roll(400), doneAt, doneBy, labId}))
                return false;
        }
        return true;
    }
    if (weighedRack) {
        const int g = (slot - 1) % 5;
        // Of the open tests the first two are weighed already.
        const bool weighedAlready = !open || slot <= LastDoneSlot + 2;
        const QVariant weight = weighedAlready ? QVariant(0.8 + dice.roll(50) / 100.0) : QVariant();
        return (*test)({labId, WeighedGroups[g], 1, status, "ROUTINE", weight, stamp(received), doneAt, doneBy})
               && (!weighedAlready
                   || (*weighed[g])({weight, open ? QVariant() : QVariant(dice.roll(1000) / 10.0), doneAt, doneBy,
                                     labId}));
    }
    if (!(*test)({labId, "PrtCount", 1, status, "ROUTINE", QVariant(), stamp(received), doneAt, doneBy}))
        return false;
    if (open)
        return true;
    const int base = 2000 + dice.roll(20000);
    return (*count)({labId, QStringLiteral("PC002_%1.csv").arg(labId), base, base / 4, base / 16, base / 40, base / 90,
                  base / 200, base / 500, doneBy, doneAt});
}

bool Grower::addScreenRun(qint64 labId, int run, const QDateTime &added, bool open, int slot, int rackIndex)
{
    const QDateTime done = added.addSecs(3 * 3600);
    if (!(*test)({labId, "SCREEN", run, open ? "READY" : "DONE", run > 1 ? "RERUN" : "ROUTINE", QVariant(), stamp(added),
               open ? QVariant() : QVariant(stamp(done)), open ? QVariant() : QVariant(qint64(1001 + slot % 2))}))
        return false;
    const int r = dice.roll(100);
    const char *amount = r < 80 ? "NONE" : r < 95 ? "VLITE" : "LIGHT";
    const char *appearance = r < 90 ? "NORML" : "HAZY";
    const char *water = r < 85 ? "NEG" : "0.1%";
    if (!open)
        return (*screen)({labId, run, amount, amount, amount, appearance, water, "NEG", 0, 0, 0, stamp(done)});
    // Open runs: water screened on the second rack, visual on half the third.
    if (rackIndex == 1)
        return (*screen)({labId, run, QVariant(), QVariant(), QVariant(), QVariant(), water, "NEG", -1, 0,
                       slot % 4 == 1 ? -1 : 0, stamp(added.addSecs(3600))});
    if (rackIndex == 2 && slot % 2 == 0)
        return (*screen)({labId, run, amount, amount, amount, appearance, QVariant(), QVariant(), 0, -1,
                       slot % 4 == 1 ? -1 : 0, stamp(added.addSecs(3600))});
    return true;
}

// A statement of the generator prepared once on the server; each run is
// sent into the connection's pipeline, its answer read at the day's end.
class ServerRows : public Rows
{
public:
    ServerRows(PGconn *conn, const char *sql, int number)
        : m_conn(conn)
        , m_name("grow_" + QByteArray::number(number))
    {
        QByteArray text;
        int values = 0;
        for (const char *c = sql; *c; ++c)
            text += *c == '?' ? "$" + QByteArray::number(++values) : QByteArray(1, *c);
        const std::unique_ptr<PGresult, decltype(&PQclear)> prepared(
            PQprepare(conn, m_name.constData(), text.constData(), 0, nullptr), &PQclear);
        m_prepared = PQresultStatus(prepared.get()) == PGRES_COMMAND_OK;
    }

    bool operator()(std::initializer_list<QVariant> values) override
    {
        QList<QByteArray> texts;
        QList<const char *> pointers;
        for (const QVariant &value : values)
            texts.append(value.typeId() == QMetaType::Double
                             ? QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                             : value.toString().toUtf8());
        qsizetype i = 0;
        for (const QVariant &value : values)
            pointers.append(value.isValid() ? texts[i++].constData() : (++i, nullptr));
        return m_prepared
               && PQsendQueryPrepared(m_conn, m_name.constData(), int(pointers.size()), pointers.constData(), nullptr,
                                      nullptr, 0)
                      == 1;
    }

private:
    PGconn *m_conn;
    QByteArray m_name;
    bool m_prepared = false;
};

// Ends a day's transaction and reads its answers; false with `error` set
// when a statement failed (the whole day is then rolled back).
bool endOfDay(PGconn *conn, QString *error)
{
    if (PQpipelineSync(conn) != 1)
        return false;
    bool good = true;
    while (PQstatus(conn) == CONNECTION_OK) {
        PGresult *result = PQgetResult(conn);
        if (!result)
            continue; // the end of one statement's answer
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_FATAL_ERROR && good) {
            *error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            good = false;
        }
        PQclear(result);
        if (status == PGRES_PIPELINE_SYNC)
            return good;
    }
    return false;
}

qint64 scalar(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

bool validFactor(int factor, QString *error)
{
    if (factor >= 1 && factor <= MaxGrowthFactor)
        return true;
    *error = QStringLiteral("the factor is a whole number from 1 to %1").arg(MaxGrowthFactor);
    return false;
}

} // namespace

bool growDatabase(const QString &path, int factor, QString *error)
{
    if (!validFactor(factor, error))
        return false;
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("%1 does not exist").arg(path);
        return false;
    }
    // Each row's insert takes and frees a few pages' worth of memory at the
    // top of the heap; by default the C library hands that back to the
    // kernel at every free and faults it in again at the next row (about
    // 550 page faults and 90 brk calls a day of history, more time than the
    // rows themselves). Freed memory is kept for the next row instead.
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    LabEngine functions; // the schema's triggers call its functions
    sqlite3 *db = nullptr;
    bool grown = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (grown) {
        registerFunctions(db, &functions);
        sqlite3_busy_timeout(db, LabEngine::BusyTimeoutMs);
        grown = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (grown && scalar(db, "select version from labdb_meta") < 1) {
        *error = QStringLiteral("%1 is not a lab database").arg(path);
        grown = false;
    }
    if (grown) {
        const qint64 days =
            scalar(db, "select count(*) from labrack_racks where rack_id >= 10001") / RacksPerDay;
        {
            Grower grower([db](const char *sql) { return std::make_unique<FileRows>(db, sql); });
            for (qint64 day = days; grown && day < factor - 1; ++day)
                grown = grower.addDay(int(day));
        }
        grown = grown && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!grown && error->isEmpty())
        *error = QStringLiteral("cannot grow %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_close_v2(db);
    return grown;
}

bool growServerDatabase(const QString &conninfo, int factor, QString *error)
{
    if (!validFactor(factor, error))
        return false;
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    const auto finish = qScopeGuard([conn] { PQfinish(conn); });
    if (PQstatus(conn) != CONNECTION_OK) {
        *error = QStringLiteral("cannot connect: %1").arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        return false;
    }
    const auto scalar = [conn](const char *sql) {
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn, sql), &PQclear);
        return PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) == 1
                   ? QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong()
                   : -1;
    };
    if (scalar("select version from lab.labdb_meta") < 1) {
        *error = QStringLiteral("%1 holds no lab database").arg(QString::fromUtf8(PQdb(conn)));
        return false;
    }
    // Each day is committed on its own, so a day lost to a crash is
    // simply grown again by the next run; nothing waits for the disk.
    PQclear(PQexec(conn, "set synchronous_commit = off"));
    const qint64 days = scalar("select count(*) from labrack.racks where rack_id >= 10001") / RacksPerDay;
    bool grown = true;
    {
        int statements = 0;
        Grower grower([conn, &statements](const char *sql) {
            return std::make_unique<ServerRows>(conn, sql, ++statements);
        });
        // A day's statements go out without waiting for their answers and
        // run as one transaction (the pipeline's implicit one, up to its
        // sync); the answers are read at the day's end.
        grown = PQenterPipelineMode(conn) == 1;
        for (qint64 day = days; grown && day < factor - 1; ++day)
            grown = grower.addDay(int(day)) && endOfDay(conn, error);
        PQexitPipelineMode(conn);
    }
    // The planner learns the new sizes now rather than when autovacuum
    // comes round to it.
    if (grown) {
        const std::unique_ptr<PGresult, decltype(&PQclear)> analyzed(PQexec(conn, "analyze"), &PQclear);
        grown = PQresultStatus(analyzed.get()) == PGRES_COMMAND_OK;
    }
    if (!grown && error->isEmpty())
        *error = QStringLiteral("cannot grow %1: %2")
                     .arg(QString::fromUtf8(PQdb(conn)), QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    return grown;
}

} // namespace sd::labdb
