#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sd::test {

// One statement form that the station sends, built from the same pieces as
// the operation that sends it, with what the answer must carry and what it
// must have changed.
struct ConformanceForm
{
    QString sentBy;           // the operation that builds the statement
    QString sql;
    QStringList columns;      // every column the operation reads, named exactly so (none: no result)
    QString checkedColumn;    // a column whose values are compared, row by row
    QStringList values;       // ... with these
    QString probe;            // a statement run afterwards (may be empty)
    QStringList probed;       // the first column of its rows
};

QList<ConformanceForm> conformanceForms();

// A plain text a station may not send, or that is wrong, and the number of
// the provider message that refuses it on every engine.
struct PlainRefusal
{
    QString sql;
    qint32 number;
};

QList<PlainRefusal> plainRefusals();

// What a hostile station tries beyond its rights (the staff directory, the
// hashes, racks taken or batches saved in another's name, data stored
// outside the tables, another
// role, the statement time-out), and the number of the message that refuses
// it; on the server as the station role, the same refusal as on the file.
QList<PlainRefusal> hostileStatements();

} // namespace sd::test
