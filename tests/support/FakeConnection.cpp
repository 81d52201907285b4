/*
 * Implements the scripted connection that FakeDatabase::factory hands out: each connection records
 * its opens and statements into the shared FakeDatabase, takes the next FakeAnswer on every
 * execute, and returns a FakeCursor over that answer's rows. The cursor appends its late messages
 * to the connection's own message list, so errors() also shows a failure that only appears after
 * the rows are read. When stall is set, execute blocks on a condition variable until cancel() is
 * called from another thread, then fails.
 */
#include "FakeConnection.h"

#include <QThread>

#include <condition_variable>
#include <mutex>

namespace sd::test {

namespace {

class FakeCursor final : public Cursor
{
public:
    // m_errors refers to the connection's message list, so a cursor must not outlive the
    // connection that made it.
    FakeCursor(const FakeAnswer &answer, ProviderMessages &errors)
        : m_columns(answer.columns)
        , m_rows(answer.rows)
        , m_failsAfterRows(answer.failsAfterRows)
        , m_lateMessages(answer.lateMessages)
        , m_errors(errors)
    {
    }
    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int column) const override { return m_columns.value(column); }
    bool fetch() override
    {
        // m_row starts at -1, so the first fetch moves to row 0; with two rows the fetches return
        // true, true, then false, and the false one runs finish().
        if (++m_row < m_rows.size())
            return true;
        finish();
        return false;
    }
    bool failed() const override { return m_failed; }
    bool finish() override
    {
        // The failure is raised once, on the first finish, whether that comes from fetch running
        // off the end or from a direct call; later calls only report it. The late messages are
        // added after whatever execute() left in the list.
        if (m_failsAfterRows && !m_failed) {
            m_failed = true;
            m_errors.append(m_lateMessages);
        }
        return !m_failed;
    }
    QVariant value(int column) const override
    {
        // Past the last row this gives a null QVariant.
        return m_row < m_rows.size() ? m_rows[m_row].value(column) : QVariant();
    }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    bool m_failsAfterRows;
    ProviderMessages m_lateMessages;
    ProviderMessages &m_errors;
    bool m_failed = false;
    qsizetype m_row = -1;
};

class FakeConnection final : public Connection
{
public:
    explicit FakeConnection(FakeDatabase &db)
        : m_db(db)
    {
    }
    bool open(const QString &connectionString, const Timeouts &timeouts) override
    {
        m_db.connectionStrings.append(connectionString);
        m_db.timeouts.append(timeouts);
        m_db.threads.append(QThread::currentThreadId());
        // An unreachable server still has its open recorded, and it leaves one message that names
        // the connection string.
        if (!m_db.reachable)
            m_errors = {{17, QStringLiteral("Server does not exist: ") + connectionString, QStringLiteral("08001")}};
        return m_db.reachable;
    }
    ExecOutcome execute(const QString &sql, std::unique_ptr<Cursor> *rows) override
    {
        m_db.sent.append(sql);
        if (m_db.stall) {
            std::unique_lock lock(m_mutex);
            // cancel() takes the same mutex before setting m_cancelled, so the flag cannot be set
            // between the predicate check and the sleep and be missed.
            m_cancel.wait(lock, [this] { return m_cancelled; });
            m_errors = {{-2, QStringLiteral("Query timeout expired."), QStringLiteral("HYT00")}};
            return ExecOutcome::Failed;
        }
        FakeAnswer answer;
        // With no scripted answer left, the default FakeAnswer completes with no result set and no
        // messages.
        if (!m_db.answers.empty()) {
            answer = m_db.answers.front();
            m_db.answers.pop_front();
        }
        m_errors = answer.messages;
        // The caller's cursor is cleared first, so a failing or row-less answer does not leave an
        // earlier cursor in place.
        rows->reset();
        if (answer.outcome == ExecOutcome::Completed && answer.hasResult)
            *rows = std::make_unique<FakeCursor>(answer, m_errors);
        return answer.outcome;
    }
    const ProviderMessages &errors() const override { return m_errors; }
    void cancel() override
    {
        const std::lock_guard lock(m_mutex);
        // m_cancelled releases this connection's wait; the database's atomic flag lets the test
        // check afterwards that a cancel happened.
        m_cancelled = m_db.cancelled = true;
        m_cancel.notify_all();
    }

private:
    FakeDatabase &m_db;
    ProviderMessages m_errors;
    std::mutex m_mutex;
    std::condition_variable m_cancel;
    bool m_cancelled = false;
};

} // namespace

ConnectionFactory FakeDatabase::factory()
{
    // Every connection keeps a reference to this FakeDatabase, so the database must outlive them;
    // the string given here is ignored, and open() records the one it receives.
    return [this](const QString &) { return std::make_unique<FakeConnection>(*this); };
}

} // namespace sd::test
