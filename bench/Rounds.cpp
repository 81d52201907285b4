/*
 * Helpers shared by the benchmark tables: nearest-rank quantiles of collected times, interleaved
 * timing of several pieces of work, fixed-width printing of medians, p95 and ratios, and a full
 * read of a record set.
 */
#include "Rounds.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace bench {

double Times::quantile(double q) const
{
    if (ms.isEmpty())
        return 0;
    QList<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: with 10 times, q = 0.5 gives index 4 (the fifth smallest) and q = 0.95 gives
    // index 9, the largest. q = 0 gives -1, which is clamped to 0. An empty list yields 0.
    const qsizetype index = qsizetype(std::ceil(q * double(sorted.size()))) - 1;
    return sorted[std::clamp<qsizetype>(index, 0, sorted.size() - 1)];
}

QList<Times> sideBySide(int rounds, const QList<std::function<void()>> &work)
{
    QList<Times> times(work.size());
    for (const auto &piece : work) // once untimed: caches, pools and pages warm
        piece();
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        // Interleaving the pieces within each round spreads drifts in machine load evenly over all
        // of them.
        for (qsizetype i = 0; i < work.size(); ++i) {
            timer.start();
            work[i]();
            times[i].ms.append(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    return times;
}

void printHeader(const QStringList &columns)
{
    QTextStream out(stdout);
    out << qSetFieldWidth(40) << Qt::left << "work" << qSetFieldWidth(0);
    for (const QString &column : columns)
        out << qSetFieldWidth(22) << (column + " p50/p95") << qSetFieldWidth(0);
    // Ratio columns divide the first column by each other one: for columns A, B and C, the headers
    // are A/B and A/C.
    for (qsizetype i = 1; i < columns.size(); ++i)
        out << qSetFieldWidth(12) << (columns[0] + "/" + columns[i]) << qSetFieldWidth(0);
    out << Qt::endl;
}

void printRow(const QString &name, const QList<Times> &columns)
{
    QTextStream out(stdout);
    out << qSetFieldWidth(40) << Qt::left << name << qSetFieldWidth(0);
    for (const Times &t : columns)
        out << qSetFieldWidth(22)
            << QStringLiteral("%1 / %2 ms").arg(t.median(), 0, 'f', 3).arg(t.p95(), 0, 'f', 3)
            << qSetFieldWidth(0);
    for (qsizetype i = 1; i < columns.size(); ++i)
        out << qSetFieldWidth(12) << QStringLiteral("%1x").arg(columns[0].median() / columns[i].median(), 0, 'f', 2)
            << qSetFieldWidth(0);
    out << Qt::endl;
}

int readAll(sd::RecordSet rs)
{
    QStringList names;
    for (int c = 0; c < rs.fieldCount(); ++c)
        names.append(rs.fieldName(c));
    int rows = 0;
    // Every value is fetched by name, and the count is the number of rows moved past until eof.
    for (; !rs.eof(); rs.moveNext(), ++rows)
        for (const QString &name : std::as_const(names))
            (void)rs.value(name);
    return rows;
}

} // namespace bench
