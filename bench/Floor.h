#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace sd::labdb {
class LabEngine;
}

namespace bench {

// The database's own floor for a station statement: the same SQL the
// embedded lab database runs for it (a routine's body with its values bound,
// or the rewritten plain text), in the same transaction, on one SQLite
// handle opened once, either compiled every time (F) or prepared once and
// reset (G). The rows are read as the engine reads them.
class Floor
{
public:
    explicit Floor(const QString &path);
    ~Floor();

    // False when the statement could not be run.
    bool run(const QString &sql, bool prepared);

private:
    bool runText(const QByteArray &utf8, const QList<std::pair<QString, QVariant>> &values, bool write,
                 bool prepared);
    bool step(sqlite3_stmt *stmt);

    std::unique_ptr<sd::labdb::LabEngine> m_functions; // raise_error reports to it
    sqlite3 *m_db = nullptr;
    QHash<QByteArray, QList<sqlite3_stmt *>> m_prepared;
};

} // namespace bench
