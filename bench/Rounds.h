#pragma once

#include "db/RecordSet.h"

#include <QList>
#include <QString>

#include <functional>

namespace bench {

// Times of one kind of work over repeated rounds, in milliseconds.
struct Times
{
    QList<double> ms;
    double median() const { return quantile(0.5); }
    double p95() const { return quantile(0.95); }
    double quantile(double q) const;
};

// Runs every piece of work once per round, in turn, so that their times
// are taken side by side under the same conditions; returns one Times per
// piece, in the order given.
QList<Times> sideBySide(int rounds, const QList<std::function<void()>> &work);

// One line: the name, each column's median and p95, and the first
// column's ratio to each of the others (medians).
void printRow(const QString &name, const QList<Times> &columns);
void printHeader(const QStringList &columns);

// Reads every row and column by name, as a reader of the result would;
// the number of rows.
int readAll(sd::RecordSet rs);

} // namespace bench
