#include "DatabaseThread.h"

#include "Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

namespace sd {

bool StatementStop::stopped() const
{
    const std::lock_guard lock(m_mutex);
    return m_stopped;
}

bool StatementStop::attach(Connection *connection)
{
    const std::lock_guard lock(m_mutex);
    m_connection = m_stopped ? nullptr : connection;
    return !m_stopped;
}

void StatementStop::detach()
{
    const std::lock_guard lock(m_mutex);
    m_connection = nullptr;
}

void StatementStop::stop()
{
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    // The connection stays alive while attached: the work detaches it
    // under this lock before letting it go.
    if (m_connection)
        m_connection->cancel();
}

namespace {

// One piece of work and how its waiter learns that it ended.
struct Job
{
    std::function<void(StatementStop &)> work;
    StatementStop stop;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    QEventLoop *waiter = nullptr; // the waiting loop, while it waits
};

class Worker
{
public:
    static Worker &instance()
    {
        // Never destroyed: a statement abandoned at the exit may still be
        // running on the thread when the process ends.
        static Worker *worker = new Worker;
        return *worker;
    }

    void post(std::shared_ptr<Job> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    bool isCurrent() const { return std::this_thread::get_id() == m_id; }

private:
    Worker()
        : m_thread([this] { loop(); })
    {
        m_id = m_thread.get_id();
        m_thread.detach();
    }

    void loop()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_queue.empty(); });
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            job->work(job->stop);
            job->work = nullptr; // what the work held goes here, on this thread
            const std::lock_guard lock(job->mutex);
            job->done = true;
            if (job->waiter)
                QMetaObject::invokeMethod(job->waiter, &QEventLoop::quit, Qt::QueuedConnection);
            job->ended.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::thread m_thread;
    std::thread::id m_id;
};

bool onEventLoopThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

bool DatabaseThread::isCurrent()
{
    return Worker::instance().isCurrent();
}

DatabaseThread::Ending DatabaseThread::run(std::function<void(StatementStop &)> work, int limitMs, WaitNotice *notice)
{
    Worker &worker = Worker::instance();
    // Work that the database thread itself asks for runs at once.
    if (worker.isCurrent()) {
        StatementStop stop;
        work(stop);
        return Ending::Done;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    worker.post(job);

    if (!onEventLoopThread()) {
        std::unique_lock lock(job->mutex);
        if (limitMs <= 0)
            job->ended.wait(lock, [&] { return job->done; });
        else if (!job->ended.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return job->done; })) {
            lock.unlock();
            job->stop.stop();
            return Ending::TimedOut;
        }
        return Ending::Done;
    }

    QEventLoop loop;
    {
        const std::lock_guard lock(job->mutex);
        if (job->done)
            return Ending::Done;
        job->waiter = &loop;
    }
    Ending ending = Ending::Done;
    const std::function<void()> cancel = [&] {
        ending = Ending::Cancelled;
        job->stop.stop();
        loop.quit();
    };
    QElapsedTimer elapsed;
    elapsed.start();
    int shownSeconds = -1;
    QTimer clock;
    clock.setInterval(50);
    QObject::connect(&clock, &QTimer::timeout, &loop, [&] {
        const qint64 ms = elapsed.elapsed();
        if (limitMs > 0 && ms >= limitMs) {
            ending = Ending::TimedOut;
            job->stop.stop();
            loop.quit();
            return;
        }
        if (notice && ms >= NoticeDelayMs && int(ms / 1000) != shownSeconds) {
            shownSeconds = int(ms / 1000);
            notice->waiting(shownSeconds);
        }
    });
    clock.start();
    if (notice)
        notice->begin(cancel);
    loop.exec();
    clock.stop();
    if (notice)
        notice->end();
    std::unique_lock lock(job->mutex);
    job->waiter = nullptr;
    // A loop that would not run (the application quitting) waits plainly.
    if (ending == Ending::Done && !job->done) {
        const auto left = std::chrono::milliseconds(qMax<qint64>(1, limitMs - elapsed.elapsed()));
        if (limitMs <= 0)
            job->ended.wait(lock, [&] { return job->done; });
        else if (!job->ended.wait_for(lock, left, [&] { return job->done; })) {
            lock.unlock();
            job->stop.stop();
            return Ending::TimedOut;
        }
    }
    // Once stopped, the work's answer is not used, however it ended.
    return ending;
}

} // namespace sd
