#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace sd {

class Connection;

// How a statement's work on the database thread is stopped from the
// window: CANCEL on the waiting notice, or the wait running past its
// limit. The work attaches the connection it uses, so that a stop reaches
// the client (Connection::cancel) while it waits for the server.
class StatementStop
{
public:
    bool stopped() const;
    // While attached, stop() cancels `connection`; false when the work was
    // stopped already and is to go no further.
    bool attach(Connection *connection);
    void detach();
    void stop();

private:
    mutable std::mutex m_mutex;
    bool m_stopped = false;
    Connection *m_connection = nullptr;
};

// What the technician sees while the window waits for a statement; the
// window layer implements it. begin() comes when the wait starts (from
// then until end() the window takes no touch but the notice's CANCEL,
// which calls `cancel`), waiting() after about 300 ms and then every
// second with the seconds waited so far.
class WaitNotice
{
public:
    virtual ~WaitNotice() = default;
    virtual void begin(std::function<void()> cancel) = 0;
    virtual void waiting(int seconds) = 0;
    virtual void end() = 0;
};

// The one thread that owns every connection and runs every statement of
// the process, one after the other. Callers stay synchronous: run()
// returns when the work is done. On the application's main thread it waits
// in a local event loop, so the screen paints and timers and devices keep
// running; anywhere else it blocks.
class DatabaseThread
{
public:
    enum class Ending { Done, Cancelled, TimedOut };

    // The milliseconds a wait lasts before the notice shows.
    static constexpr int NoticeDelayMs = 300;

    // Runs `work` on the database thread. Cancelled: CANCEL was touched;
    // TimedOut: `limitMs` passed (0: no limit). In both the work is
    // stopped and left to end on its own: it must hold everything it
    // touches (shared, not the caller's stack).
    static Ending run(std::function<void(StatementStop &)> work, int limitMs, WaitNotice *notice);

    // Whether the calling thread is the database thread.
    static bool isCurrent();
};

} // namespace sd
