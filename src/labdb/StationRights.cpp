/*
 * Holds the one list of tables, with optional column limits, that a station's plain update may
 * change. From it come both the yes/no answer for a table and column and the grant statements for
 * the server's station role, so the two engines allow the same updates. The list is built on the
 * first call to stationUpdates and returned by reference afterward, and C++ initialises such a
 * function-local static only once even under concurrent calls.
 */
#include "StationRights.h"

namespace sd::labdb {

const QList<UpdatableTable> &stationUpdates()
{
    // Names are "db.object" and are matched without regard to case, so mixed-case entries like
    // testgroup_SpecGravity still match. An empty column list allows every column.
    static const QList<UpdatableTable> tables = {
        {QStringLiteral("lab.priority_codes"), {}},
        {QStringLiteral("lab.test_groups"), {}},
        {QStringLiteral("lab.samples"), {}},
        {QStringLiteral("lab.lab_tracking"), {}},
        {QStringLiteral("lab.testgroup_screen"), {}},
        {QStringLiteral("lab.testgroup_kf"), {}},
        {QStringLiteral("lab.testgroup_tanman"), {}},
        {QStringLiteral("lab.testgroup_tanauto"), {}},
        {QStringLiteral("lab.testgroup_tbn"), {}},
        {QStringLiteral("lab.testgroup_SpecGravity"), {}},
        {QStringLiteral("lab.testgroup_prtcount"), {}},
        {QStringLiteral("lab.test_action_codes"), {}},
        {QStringLiteral("lab.test_actions"), {}},
        // Who holds a rack changes only through rack_acquisition_upd, which
        // checks the employee and the lab.
        {QStringLiteral("labrack.racks"), {QStringLiteral("rack_desc")}},
        {QStringLiteral("labrack.rack_positions"), {}},
        {QStringLiteral("labrack.rack_log"), {}},
        {QStringLiteral("labrack.instruments"), {}},
        {QStringLiteral("labrack.batches"), {}},
        {QStringLiteral("labrack.batch_samples"), {}},
        {QStringLiteral("sop.documents"), {}},
    };
    return tables;
}

bool stationMayUpdate(const QString &table, const QString &column)
{
    // The first entry with a matching table decides, and a table not in the list is refused.
    // Example: ("LAB.SAMPLES", "x") is allowed, while labrack.racks allows only rack_desc.
    for (const UpdatableTable &entry : stationUpdates())
        if (entry.table.compare(table, Qt::CaseInsensitive) == 0)
            return entry.columns.isEmpty() || entry.columns.contains(column, Qt::CaseInsensitive);
    return false;
}

QStringList stationUpdateGrants()
{
    // The names are the program's own, written unquoted as the server's
    // schema writes them (in its lower case).
    QStringList grants;
    for (const UpdatableTable &entry : stationUpdates()) {
        const QString columns = entry.columns.isEmpty()
                                    ? QString()
                                    : QStringLiteral(" (%1)").arg(entry.columns.join(QStringLiteral(", ")));
        // Examples: "grant update on lab.samples to sampledesk_station" and "grant update
        // (rack_desc) on labrack.racks to sampledesk_station".
        grants.append(QStringLiteral("grant update%1 on %2 to sampledesk_station").arg(columns, entry.table.toLower()));
    }
    return grants;
}

} // namespace sd::labdb
