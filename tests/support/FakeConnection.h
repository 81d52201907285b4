#pragma once

#include "db/Connection.h"

#include <QList>
#include <QStringList>
#include <QVariant>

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
    bool reachable = true;

    // A factory to hand to StationContext / Database.
    ConnectionFactory factory();
};

} // namespace sd::test
