#pragma once

#include "db/Connection.h"
#include "db/DatabaseThread.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <deque>
#include <memory>

namespace sd::test {

// A scripted database for tests that need answers the real databases cannot
// be made to give (a failure without messages, an out-of-range number).
// Each execute() takes the next scripted answer; without one it completes
// with no rows. Everything sent is recorded.
struct FakeAnswer
{
    ExecOutcome outcome = ExecOutcome::Completed;
    bool hasResult = false;
    QStringList columns;
    QList<QVariantList> rows;
    ProviderMessages messages;
    // The rows end in an error, as a failing fetch or a failing later result
    // of a real driver; its messages are `lateMessages`.
    bool failsAfterRows = false;
    ProviderMessages lateMessages;

    static FakeAnswer rowsOf(QStringList columns, QList<QVariantList> rows)
    {
        FakeAnswer answer;
        answer.hasResult = true;
        answer.columns = std::move(columns);
        answer.rows = std::move(rows);
        return answer;
    }
    static FakeAnswer failure(ProviderMessages messages = {})
    {
        FakeAnswer answer;
        answer.outcome = ExecOutcome::Failed;
        answer.messages = std::move(messages);
        return answer;
    }
};

class FakeDatabase
{
public:
    std::deque<FakeAnswer> answers;
    QStringList sent;               // every statement executed
    QStringList connectionStrings;  // every connection string opened
    QList<Timeouts> timeouts;       // the time-outs of every open
    QList<Qt::HANDLE> threads;      // the thread of every open
    bool reachable = true;
    // execute() waits until the connection is cancelled, then fails: a
    // server that never answers. `cancelled` tells that it was.
    bool stall = false;
    std::atomic<bool> cancelled{false};

    // A factory to hand to StationContext / Database.
    ConnectionFactory factory();
};

// Stands in for the window's waiting notice: records what it was told and,
// when `cancelWhenShown`, touches CANCEL as soon as the notice shows.
struct NoticeProbe : WaitNotice
{
    NoticeProbe() { clock.start(); }
    void begin(std::function<void()> cancel) override
    {
        ++begun;
        m_cancel = std::move(cancel);
    }
    void waiting(int seconds) override
    {
        shownAfter = shownAfter < 0 ? clock.elapsed() : shownAfter;
        lastSeconds = seconds;
        if (cancelWhenShown && m_cancel)
            m_cancel();
    }
    void end() override
    {
        ++ended;
        m_cancel = nullptr;
    }

    bool cancelWhenShown = false;
    int begun = 0;
    int ended = 0;
    int lastSeconds = -1;
    qint64 shownAfter = -1; // ms after the probe was made
    QElapsedTimer clock;

private:
    std::function<void()> m_cancel;
};

} // namespace sd::test
