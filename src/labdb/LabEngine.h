#pragma once

#include "Routines.h"

#include "db/ProviderMessage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

namespace sd::labdb {

// The answer to one statement: the result's columns and rows (hasResult is
// false when the statement returned no rows set), the provider messages,
// and whether the statement failed.
struct EngineResult
{
    bool failed = false;
    bool hasResult = false;
    QStringList columns;
    QList<QVariantList> rows;
    ProviderMessages messages;
};

// The embedded lab database: one SQLite file holding the four databases
// (lab, labrack, sop, peldram) as prefixed tables, answering the station's
// T-SQL statements. Safe for several processes on one file (WAL journal,
// busy time-out, writing statements under BEGIN IMMEDIATE).
class LabEngine
{
public:
    static constexpr int BusyTimeoutMs = 15000;

    LabEngine();
    ~LabEngine();
    LabEngine(const LabEngine &) = delete;
    LabEngine &operator=(const LabEngine &) = delete;

    // Creates a new database file with the schema and the demo data.
    static bool create(const QString &path, QString *error);

    // Opens an existing database file; false with a message when the file
    // is missing or is not a lab database.
    bool open(const QString &path, ProviderMessages &errors);

    EngineResult execute(const QString &sql);

    // Used by the SQL functions the engine registers.
    void setRaisedError(qint32 number, const QString &text);

private:
    EngineResult runProcedure(const ProcedureCall &call);
    EngineResult runPlain(const QString &sql);
    // Runs `sql` statement by statement inside one transaction, binding
    // `values` by parameter name; keeps the rows of the last statement with
    // columns.
    EngineResult runScript(const QString &sql, const BoundValues &values, bool write);
    ProviderMessage translateError(int code, const QString &message) const;

    sqlite3 *m_db = nullptr;
    qint32 m_raisedNumber = 0;
    QString m_raisedText;
};

} // namespace sd::labdb
