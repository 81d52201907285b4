#pragma once

#include "support/LabDbFixture.h"

#include "labdb/LabEngine.h"

#include <QString>
#include <QStringList>

#include "support/QtPrinters.h"


namespace sd::test {

// A value as the tool prints it: text, or NULL.
QString cell(const QVariant &value);

// The values of one column of an answer, row by row; empty when the answer
// has no such column.
QStringList columnValues(const labdb::EngineResult &result, const QString &column);

// What an answer says, as text: columns, rows, messages and failure.
QString answer(const labdb::EngineResult &result);

// The provider message numbers of an answer, in order.
QList<qint32> messageNumbers(const labdb::EngineResult &result);

// SQLite's integrity check of a database file, through a connection of
// its own ("ok" when the file is sound).
QString integrityCheck(const QString &path);

// Overwrites the header of one page of a database file (1-based page
// number), as a failing disk or a stray program would.
void damagePage(const QString &path, qint64 page);

// The page numbers of a table's leaves, in page order.
QList<qint64> leafPages(const QString &path, const QString &table);

// The engine on a fresh copy of the demo lab database.
class LabEngineProbe
{
public:
    LabEngineProbe();

    labdb::EngineResult run(const QString &sql);
    // The first column of every row of `sql`'s answer (a probe of the data).
    QStringList column(const QString &sql);

    LabDbFile file;
    labdb::LabEngine engine;
};

} // namespace sd::test
