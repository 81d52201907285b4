// Random and mutated statement texts: every one ends with an answer, at
// once, whatever it holds. The run is bounded by time and seeded, so a
// failure names its input and repeats.

#include "ConformanceForms.h"
#include "LabEngineProbe.h"

#include "labdb/Statement.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace sd::test {
namespace {

// The whole loop stops after this many milliseconds of wall-clock time. The test also wants more
// than 100 inputs in that time, so each input must average under 30 ms.
constexpr qint64 BudgetMs = 3000;        // the whole run
// The watchdog aborts when no new input starts within this many seconds. This is well past the
// engine's query time-out of 2 set in the test, so only a statement that ignores that time-out
// trips it.
constexpr int SingleInputLimitSeconds = 20; // longer than this is a hang

// Pieces that matter to the parser and to SQLite, dropped in at random.
const QStringList Pieces = {
    QStringLiteral("'"),        QStringLiteral("''"),       QStringLiteral("\""),      QStringLiteral(","),
    QStringLiteral(";"),        QStringLiteral("@x = 1"),   QStringLiteral("@"),       QStringLiteral("="),
    QStringLiteral("null"),     QStringLiteral("default"),  QStringLiteral("exec "),   QStringLiteral("select "),
    QStringLiteral("update "),  QStringLiteral("with "),    QStringLiteral("--"),      QStringLiteral("/*"),
    QStringLiteral("*/"),       QString(QChar(0)),          QStringLiteral("(nolock)"), QStringLiteral("lab.dbo."),
    QStringLiteral("labrack..x"), QStringLiteral("N'"),     QStringLiteral("["),       QStringLiteral("]"),
    QStringLiteral("1e309"),    QStringLiteral("-"),        QStringLiteral("."),       QStringLiteral("("),
    QStringLiteral(")"),        QStringLiteral("\n"),       QStringLiteral("\t"),      QStringLiteral("99999999999999999999"),
    QStringLiteral("é"),        QStringLiteral("\U0001F600"), QStringLiteral("attach "), QStringLiteral("pragma "),
};

// Builds 0 to 59 units. Each unit has a one-in-four chance of being a whole piece, which may be
// several characters long, so the text can run longer than 59. Otherwise the unit is a code from 1
// to 127, so a NUL only comes in through the pieces.
QString randomText(QRandomGenerator &random)
{
    QString text;
    const int length = random.bounded(60);
    for (int i = 0; i < length; ++i) {
        if (random.bounded(4) == 0)
            text += Pieces[random.bounded(Pieces.size())];
        else
            text += QChar(char16_t(random.bounded(1, 128)));
    }
    return text;
}

// Applies 1 to 3 edits, each at a position from 0 up to the current length. A position equal to
// the length means an insert appends.
QString mutated(QString text, QRandomGenerator &random)
{
    for (int edits = random.bounded(1, 4); edits > 0; --edits) {
        const qsizetype at = text.isEmpty() ? 0 : random.bounded(text.size() + 1);
        switch (random.bounded(5)) {
        case 0:
            text.insert(at, Pieces[random.bounded(Pieces.size())]);
            break;
        case 1:
            // QString::remove clamps to the end: at the last position it removes nothing, and near
            // the end it removes only what is left.
            text.remove(at, random.bounded(1, 8));
            break;
        case 2:
            // This range starts at 0, unlike the one in randomText, so a NUL can arrive here as a
            // bare character.
            text.insert(at, QChar(char16_t(random.bounded(0, 128))));
            break;
        case 3:
            // Keeps the first `at` characters. When `at` equals the length, the text is unchanged.
            text.truncate(at);
            break;
        default:
            // Copies a slice of up to 19 characters from the text back into itself. A start at the
            // very end yields an empty slice, so the edit may add nothing.
            text.insert(at, text.mid(random.bounded(text.size() + 1), random.bounded(1, 20)));
            break;
        }
    }
    return text;
}

// Ends the test program when one input does not come back: a hang cannot
// be stopped any other way, and it must not stop the whole suite.
class Watchdog
{
public:
    // The thread is declared last, and members are built in declaration order. So the mutex, the
    // condition variable and the fields all exist before watch() first runs.
    Watchdog()
        : m_thread([this] { watch(); })
    {
    }
    // m_done is set under the lock so the watcher's predicate cannot check it between the store
    // and the notify and then miss the wake-up.
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Bumping the count is what ends the watcher's current wait. The input is kept so an abort can
    // print it.
    void started(const QString &input)
    {
        const std::lock_guard lock(m_mutex);
        m_input = input;
        ++m_count;
        m_wake.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            const quint64 seen = m_count;
            // Returns false only when the full limit passes with neither a new count nor m_done.
            // Example: started() is called at 0 s, and nothing follows by 20 s, so the program
            // aborts.
            if (!m_wake.wait_for(lock, std::chrono::seconds(SingleInputLimitSeconds),
                                 [&] { return m_done || m_count != seen; })) {
                // Percent-encoding makes NULs, tabs and newlines in the input printable on one
                // line.
                std::fprintf(stderr, "statement did not come back: %s\n", qPrintable(m_input.toUtf8().toPercentEncoding()));
                std::abort();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    QString m_input;
    quint64 m_count = 0;
    bool m_done = false;
    std::thread m_thread;
};

TEST(LabDbFuzz, EveryStatementTextEndsWithAnAnswer)
{
    QStringList seeds;
    for (const ConformanceForm &form : conformanceForms())
        seeds.append(form.sql);
    seeds.append({QStringLiteral("select 1 as x"), QStringLiteral("with a as (select 1 as n) select n from a"),
                  QStringLiteral("update lab.dbo.samples set priority = 'RUSH' where lab_id = 812")});

    LabEngineProbe lab;
    lab.engine.setQueryTimeout(2);
    // The fixed seed repeats the same sequence of inputs. Only how far the run gets depends on the
    // time budget.
    QRandomGenerator random(20240311);
    Watchdog watchdog;
    QElapsedTimer clock;
    clock.start();
    int inputs = 0;
    while (clock.elapsed() < BudgetMs) {
        const QString text = random.bounded(3) == 0 ? randomText(random)
                                                    : mutated(seeds[random.bounded(seeds.size())], random);
        watchdog.started(text);
        const labdb::ParsedStatement parsed = labdb::parseStatement(text);
        if (parsed.kind == labdb::ParsedStatement::Kind::Invalid) {
            // An Invalid parse must carry at least one error to report.
            EXPECT_FALSE(parsed.errors.isEmpty()) << qPrintable(text);
        }
        const labdb::EngineResult result = lab.run(text);
        // A run fails exactly when it carries messages, and a successful run carries none.
        if (result.failed) {
            EXPECT_FALSE(result.messages.isEmpty()) << qPrintable(text);
        } else {
            EXPECT_TRUE(result.messages.isEmpty()) << qPrintable(text);
        }
        // Any text holding a NUL, unless the parser took it as a procedure, must fail to run.
        if (text.contains(QChar(0)) && parsed.kind != labdb::ParsedStatement::Kind::Procedure) {
            EXPECT_TRUE(result.failed) << qPrintable(text);
        }
        ++inputs;
    }
    EXPECT_GT(inputs, 100);
    // Checks that none of the inputs damaged the database file.
    EXPECT_EQ(integrityCheck(lab.file.path()), QStringLiteral("ok"));
}

TEST(LabDbFuzz, ANulOutsideALiteralIsASyntaxErrorAtOnce)
{
    LabEngineProbe lab;
    for (const QString &text : {QStringLiteral("select 1 as x") + QChar(0), QStringLiteral("select ") + QChar(0)
                                    + QStringLiteral("1"),
                                QStringLiteral("update lab.dbo.samples set priority = 'RUSH'") + QChar(0)
                                    + QStringLiteral(" where lab_id = 812"),
                                QStringLiteral("exec lab.dbo.tgrp_query @testgroup = 'SCREEN'") + QChar(0)}) {
        const labdb::ParsedStatement parsed = labdb::parseStatement(text);
        EXPECT_EQ(parsed.kind, labdb::ParsedStatement::Kind::Invalid);
        // value(0) keeps an empty error list from indexing out of range; the check then simply
        // fails.
        EXPECT_EQ(parsed.errors.value(0).number, 102);
        // The run must answer with exactly one message, numbered 102.
        EXPECT_EQ(messageNumbers(lab.run(text)), QList<qint32>{102});
    }
    // Inside a literal it is a character like any other.
    const labdb::ParsedStatement literal =
        labdb::parseStatement(QStringLiteral("select 'a") + QChar(0) + QStringLiteral("b' as x"));
    // This case is only parsed, never run.
    EXPECT_EQ(literal.kind, labdb::ParsedStatement::Kind::Plain);
}

} // namespace
} // namespace sd::test
