/*
 * Measures how long each touch on the real station windows takes, with the time spent in the
 * database taken out. printTouchFigures creates a lab database file and builds a station whose
 * connections are TimedConnection wrappers. Each wrapper, and each TimedCursor it hands out, adds
 * the duration of every database call to one shared DbClock. After a keyboard login through the
 * TouchDriver, every round plays five touches in a fixed order; each touch zeroes the clock, is
 * drained with settle(), and records wall time, database time, their difference, and that
 * difference plus a full window grab. Warm-up rounds are dropped, and p50/p95 per touch are
 * printed against FrameMs.
 */
#include "TouchFigures.h"

#include "Rounds.h"

#include "app/StationWindow.h"
#include "app/TouchDriver.h"
#include "app/WindowRegistry.h"
#include "camera/SamplePictures.h"
#include "db/Connection.h"
#include "db/Settings.h"
#include "labdb/EmbeddedConnection.h"
#include "labdb/LabEngine.h"
#include "shell/Form_Login.h"
#include "shell/Look.h"
#include "station/StationContext.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <QWidget>

#include <functional>
#include <memory>

namespace bench {

namespace {

// One frame at 60 Hz, in milliseconds; a touch whose p95 is at or under it prints "yes".
constexpr double FrameMs = 16.0;

// Nanoseconds spent inside the database since the last reset.
struct DbClock
{
    // The caller resets this before each touch. Every TimedConnection and TimedCursor holds a raw
    // pointer to the same clock, so the clock must outlive them all.
    qint64 ns = 0;
    // Runs `work` and adds its time.
    template<typename Work>
    auto time(Work &&work)
    {
        QElapsedTimer timer;
        timer.start();
        // The guard adds the elapsed time in its destructor, which runs after work() has produced
        // its value. This lets one template time void and value-returning work alike, with the
        // return type deduced from work.
        struct Add
        {
            QElapsedTimer &timer;
            qint64 &ns;
            ~Add() { ns += timer.nsecsElapsed(); }
        } add{timer, ns};
        return work();
    }
};

// A result's rows; moving on, reading a value and letting go count as time
// in the database.
class TimedCursor final : public sd::Cursor
{
public:
    // Takes ownership of the inner cursor; clock must not be null, since every timed call
    // dereferences it.
    TimedCursor(std::unique_ptr<sd::Cursor> inner, DbClock *clock)
        : m_inner(std::move(inner))
        , m_clock(clock)
    {
    }
    ~TimedCursor() override
    {
        // Releasing the inner cursor can free engine resources, so the release is counted too.
        m_clock->time([this] { m_inner.reset(); });
    }
    int columnCount() const override { return m_inner->columnCount(); }
    QString columnName(int column) const override { return m_inner->columnName(column); }
    bool fetch() override
    {
        return m_clock->time([this] { return m_inner->fetch(); });
    }
    QVariant value(int column) const override
    {
        return m_clock->time([this, column] { return m_inner->value(column); });
    }
    // The column metadata calls are passed straight through and not timed.
    std::shared_ptr<const sd::ColumnIndex> columnIndex() const override { return m_inner->columnIndex(); }

private:
    std::unique_ptr<sd::Cursor> m_inner;
    DbClock *m_clock;
};

// The station's connection, with opening, running, reading and closing
// counted as time in the database.
class TimedConnection final : public sd::Connection
{
public:
    TimedConnection(const QString &connectionString, DbClock *clock)
        : m_clock(clock)
    {
        // Creating the back end is counted as database time; m_clock is already set by the
        // initializer list when this runs.
        m_inner = m_clock->time([&] { return sd::makeConnection(connectionString); });
    }
    ~TimedConnection() override
    {
        m_clock->time([this] { m_inner.reset(); });
    }
    bool open(const QString &cs, const sd::Timeouts &t) override
    {
        return m_clock->time([&] { return m_inner->open(cs, t); });
    }
    sd::ExecOutcome execute(const QString &sql, std::unique_ptr<sd::Cursor> *rows) override
    {
        // The execution is timed first, and then a returned cursor is wrapped so its later fetch
        // and value calls count too. A caller passing null rows gets no wrapping.
        const sd::ExecOutcome outcome = m_clock->time([&] { return m_inner->execute(sql, rows); });
        if (rows && *rows)
            *rows = std::make_unique<TimedCursor>(std::move(*rows), m_clock);
        return outcome;
    }
    const sd::ProviderMessages &errors() const override { return m_inner->errors(); }
    QString openFailureReason() const override { return m_inner->openFailureReason(); }

private:
    DbClock *m_clock;
    std::unique_ptr<sd::Connection> m_inner;
};

// Handles every pending event (deferred deletions included) until none is
// left. The windows paint what the touch changed on the update request
// among them, so the painting is counted.
void settle()
{
    // At most 100 passes, so a touch that keeps posting events cannot loop forever. Deferred
    // deletions are sent by a separate call naming their type. processEvents returning false means
    // nothing was left, which ends the loop early.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int pass = 0; pass < 100; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
}

// The name of the n-th shown slot of the rack screen (counting round),
// or empty when no slot is shown.
QString shownSlot(int n)
{
    // Only the fixed names lbl_sample_0 to lbl_sample_19 are checked. For example, with slots 2, 5
    // and 9 shown and n = 4, 4 % 3 = 1 picks lbl_sample_5.
    QStringList shown;
    for (int k = 0; k < 20; ++k) {
        const QString name = QStringLiteral("lbl_sample_%1").arg(k);
        if (sd::TouchDriver::find(name))
            shown.append(name);
    }
    return shown.isEmpty() ? QString() : shown.at(n % shown.size());
}

} // namespace

bool printTouchFigures(const QString &folder, int rounds)
{
    QTextStream out(stdout);
    // A fresh touch.db in folder; if it cannot be created, nothing else has been built yet and the
    // bench reports false.
    const QString path = QDir(folder).filePath(QStringLiteral("touch.db"));
    QString error;
    if (!sd::labdb::LabEngine::create(path, &error)) {
        out << "warning: touches: cannot create the lab database: " << error << Qt::endl;
        return false;
    }
    // SamplePictures below looks in this folder, which is left empty.
    QDir(folder).mkpath(QStringLiteral("share"));

    // Declared before station so it is destroyed after it; the factory captures it by reference,
    // making every station connection a TimedConnection on this clock.
    DbClock db;
    sd::StationContext station(
        [&db](const QString &cs) -> std::unique_ptr<sd::Connection> { return std::make_unique<TimedConnection>(cs, &db); });
    station.db.setConnection_String(sd::embeddedConnectionString(path));
    station.Images_Path = QCoreApplication::applicationDirPath() + QStringLiteral("/images/");
    // A screening station shows every panel of the test screen; the sample
    // pictures are looked for on an empty share, and no camera runs (its
    // frames would be painted between the touches).
    station.Station_Type = sd::StationType::ofName(QStringLiteral("SCREENING"));
    sd::SamplePictures share(QDir(folder).filePath(QStringLiteral("share")));
    station.samplePictures = &share;

    sd::ui::installFontSubstitutes();
    // Held in unique_ptrs so they can be released explicitly at the end; the registry is built on
    // a reference to the window.
    auto window = std::make_unique<sd::StationWindow>(true);
    auto windows = std::make_unique<sd::WindowRegistry>(station, *window);
    sd::TouchDriver driver;
    window->show();
    windows->login().show();
    // Lets the login window paint before the first touch.
    settle();

    QString why;
    // Registered before the login touch: when Form_KeyInput opens, the password is typed and the
    // key touched. A failure here only warns; the Form_Rack check below ends the run if the login
    // did not go through.
    driver.whenModal(QStringLiteral("Form_KeyInput"), [&] {
        if (!driver.typeOnKeyboard(QStringLiteral("bench1"), &why) || !driver.touch(QStringLiteral("lbl_Key_52"), &why))
            out << "warning: touches: the password could not be typed: " << why << Qt::endl;
    });
    // why holds the driver's reason, or stays empty when the touch worked but the rack screen is
    // missing.
    if (!driver.touch(QStringLiteral("cmd_Login"), &why) || !sd::TouchDriver::find(QStringLiteral("Form_Rack"))) {
        out << "warning: touches: the rack screen did not open " << why << Qt::endl;
        return false;
    }
    settle();

    struct Touch
    {
        QString name;
        std::function<QString(int round)> control;
        // What the station shows after the touch; false is reported.
        std::function<bool()> done;
        // Each list gets one value per measured round, appended together, so index i of wall and
        // database belong to the same touch.
        Times own = {}, wall = {}, database = {}, withFrame = {};
    };
    // The order matters: each touch acts on the screen the previous one left. next rack must leave
    // Selected_Position at -1 so the next round's first touch opens a slot again. The controls
    // rotate with the round: round 13 touches img_opt_3 and lbl_pic_3.
    Touch touches[] = {
        {QStringLiteral("open a slot"), [](int round) { return shownSlot(round); },
         [&] { return station.Selected_Position >= 0; }},
        {QStringLiteral("touch a field"), [](int round) { return QStringLiteral("img_opt_%1").arg(round % 10); },
         [] { return sd::TouchDriver::find(QStringLiteral("frame_cat_pics")) != nullptr; }},
        // Every field's scale has at least five pictures.
        {QStringLiteral("touch a reference picture"), [](int round) { return QStringLiteral("lbl_pic_%1").arg(round % 5); },
         [&] { return !station.Results_Saved; }},
        {QStringLiteral("save"), [](int) { return QStringLiteral("img_save"); }, [&] { return station.Results_Saved; }},
        {QStringLiteral("next rack"), [](int) { return QStringLiteral("bttn_Nav_1"); },
         [&] { return station.Selected_Position == -1; }},
    };
    // The first rounds warm fonts, pictures and the database's pages.
    const int warmup = 5;
    // One timer, restarted for the touch and again for the grab.
    QElapsedTimer timer;
    QStringList wrong;
    for (int round = 0; round < warmup + rounds; ++round) {
        for (Touch &touch : touches) {
            // Chosen before the clock and timer start, so scanning for shown slots stays out of
            // the figures.
            const QString control = touch.control(round);
            // Zeroing just before the touch leaves db.ns holding only this touch's database time,
            // including what happens during settle().
            db.ns = 0;
            timer.start();
            const bool touched = driver.touch(control, &why);
            settle();
            const qint64 wall = timer.nsecsElapsed();
            // A touch that cannot be delivered ends the whole measurement. A failed result check
            // is only collected, once per name, and reported after the table.
            if (!touched) {
                out << "warning: touches: " << touch.name << ": " << why << Qt::endl;
                return false;
            }
            if (!touch.done() && !wrong.contains(touch.name))
                wrong.append(touch.name);
            // The whole station window painted once more: every control,
            // not only what the touch changed.
            timer.start();
            (void)window->grab();
            // The grab also runs in warm-up rounds so its painting warms up too; only the
            // recording is skipped.
            const qint64 frame = timer.nsecsElapsed();
            if (round < warmup)
                continue;
            touch.wall.ms.append(double(wall) / 1e6);
            touch.database.ms.append(double(db.ns) / 1e6);
            // own is wall less database time. For example, wall 12.4 ms with 3.1 ms in the
            // database gives own 9.3 ms, and with a 5.0 ms grab, + frame is 14.3 ms.
            touch.own.ms.append(double(wall - db.ns) / 1e6);
            touch.withFrame.ms.append(double(wall - db.ns + frame) / 1e6);
        }
    }

    out << "touches on the real windows (offscreen, 1024 x 768, screening station), " << rounds
        << " rounds; each until its events are handled and what it changed is painted; own = less the "
           "time in the database; + frame = own and a full repaint of the station window"
        << Qt::endl;
    out << qSetFieldWidth(28) << Qt::left << "touch" << qSetFieldWidth(22) << "own p50/p95" << "wall p50/p95"
        << qSetFieldWidth(10) << "DB share" << qSetFieldWidth(22) << "+ frame p50/p95" << qSetFieldWidth(0)
        << "p95 <= 16 ms (own, + frame)" << Qt::endl;
    const auto yesNo = [](const Times &t) { return t.p95() <= FrameMs ? QStringLiteral("yes") : QStringLiteral("NO"); };
    for (const Touch &touch : touches) {
        double wallSum = 0, dbSum = 0;
        // The DB share comes from sums over all rounds, not medians: 30 ms in the database out of
        // 120 ms wall prints 25%, and no wall time prints 0%.
        for (qsizetype i = 0; i < touch.wall.ms.size(); ++i)
            wallSum += touch.wall.ms[i], dbSum += touch.database.ms[i];
        const auto pair = [](const Times &t) {
            return QStringLiteral("%1 / %2 ms").arg(t.median(), 0, 'f', 2).arg(t.p95(), 0, 'f', 2);
        };
        out << qSetFieldWidth(28) << touch.name << qSetFieldWidth(22) << pair(touch.own) << pair(touch.wall)
            << qSetFieldWidth(10) << QStringLiteral("%1%").arg(wallSum > 0 ? 100 * dbSum / wallSum : 0, 0, 'f', 0)
            << qSetFieldWidth(22) << pair(touch.withFrame) << qSetFieldWidth(0) << yesNo(touch.own) << ", "
            << yesNo(touch.withFrame) << Qt::endl;
    }
    if (!wrong.isEmpty())
        out << "warning: touches: the station did not do what was touched: " << wrong.join(QStringLiteral(", "))
            << Qt::endl;
    if (!driver.unexpected().isEmpty())
        out << "warning: touches: dialogs nobody expected: " << driver.unexpected().join(u' ') << Qt::endl;

    // The registry is released before the window it refers to, while the QApplication still
    // exists.
    windows.reset();
    window.reset();
    return true;
}

} // namespace bench
