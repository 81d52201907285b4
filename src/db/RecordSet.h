#pragma once

#include "Connection.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace sd {

// Whether a statement failed, and whether the technician has been told: an
// unreachable database and a report of provider messages are shown by the
// database access itself; a statement whose execution failed is not.
enum class StatementFailure { None, Unshown, Shown };

// The rows of one query, read forward only and by column name
// (case-insensitively). It keeps its connection alive until it is closed
// or destroyed. A record set that is not open reads as a result without
// rows: eof() is true, fieldCount() is 0 and every value is null; failed()
// tells whether that is because the statement failed. A statement may also
// fail after rows were read (a failing fetch, an error in a later result):
// the rows then end there and failed() turns true, which a reader checks
// when it has read to the end, or after close().
class RecordSet
{
public:
    RecordSet() = default;
    RecordSet(std::shared_ptr<Connection> connection, std::unique_ptr<Cursor> rows);
    // A record set that is not open because its statement failed.
    explicit RecordSet(StatementFailure failure)
        : m_failure(failure)
    {
    }
    RecordSet(RecordSet &&) noexcept = default;
    RecordSet &operator=(RecordSet &&) noexcept = default;
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;

    bool isOpen() const { return m_rows != nullptr; }
    bool failed() const { return m_failure != StatementFailure::None; }
    StatementFailure failure() const { return m_failure; }
    bool eof() const { return !m_onRow; }
    int fieldCount() const;
    QString fieldName(int column) const;
    bool hasField(const QString &name) const;

    // The column's value in the current row; null (invalid) when the value
    // is null, the column does not exist or there is no current row.
    QVariant value(const QString &name) const;
    bool isNull(const QString &name) const { return !value(name).isValid(); }

    void moveNext();
    // Reads through what the statement still answers, so an error there
    // shows in failed(), and lets the rows and the connection go.
    void close();

private:
    void next();

    std::shared_ptr<Connection> m_connection;
    std::unique_ptr<Cursor> m_rows;
    std::shared_ptr<const ColumnIndex> m_columns;
    bool m_onRow = false;
    StatementFailure m_failure = StatementFailure::None;
};

} // namespace sd
