#pragma once

#include "Connection.h"

#include <QList>
#include <QVariant>

#include <memory>

namespace sd {

// The rows of an answer, read in full, as a cursor. `failsAtEnd`: reading
// the statement failed after these rows, so the rows end in failure.
class ResultCursor final : public Cursor
{
public:
    ResultCursor(std::shared_ptr<const ColumnIndex> columns, QList<QVariantList> rows, bool failsAtEnd = false)
        : m_columns(std::move(columns))
        , m_rows(std::move(rows))
        , m_failsAtEnd(failsAtEnd)
    {
    }

    // Reads every row of `rows` and what the statement answers after them.
    static std::unique_ptr<ResultCursor> readInFull(Cursor &rows);

    int columnCount() const override { return int(m_columns->names().size()); }
    QString columnName(int column) const override { return m_columns->names().value(column); }
    bool fetch() override { return ++m_current < m_rows.size(); }
    QVariant value(int column) const override
    {
        return m_current >= 0 && m_current < m_rows.size() ? m_rows[m_current].value(column) : QVariant();
    }
    std::shared_ptr<const ColumnIndex> columnIndex() const override { return m_columns; }
    bool failed() const override { return m_failsAtEnd && m_current >= m_rows.size(); }
    bool finish() override
    {
        m_current = m_rows.size();
        return !m_failsAtEnd;
    }

private:
    std::shared_ptr<const ColumnIndex> m_columns;
    QList<QVariantList> m_rows;
    bool m_failsAtEnd = false;
    qsizetype m_current = -1;
};

} // namespace sd
