#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sd::labdb {

// What a station's plain update may change, on every engine: one list,
// from which the embedded file's authorizer answers and the server's
// grants to the station role are made. A table is "db.object"; no columns
// listed: every column of it. The staff directory (peldram) is not in it:
// employees and their passwords change only through the lab's own tools.
struct UpdatableTable
{
    QString table;
    QStringList columns;
};

const QList<UpdatableTable> &stationUpdates();

// Whether a station's plain update may set `column` of `table`
// ("db.object"; letter case aside).
bool stationMayUpdate(const QString &table, const QString &column);

// The server's grants of the list to the station role (sampledesk_station).
QStringList stationUpdateGrants();

} // namespace sd::labdb
