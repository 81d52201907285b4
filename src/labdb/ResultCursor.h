/*
 * Serves rows that are already held in memory through the Cursor interface, with the column names
 * shared through a ColumnIndex. The position starts before the first row, so fetch() must be
 * called before value(). Past the last row, or for a column out of range, value() gives a null
 * QVariant.
 */
#pragma once

#include "db/Connection.h"

#include <QList>
#include <QVariant>

#include <memory>

namespace sd::labdb {

// The rows of a lab database's answer, read in full, as a cursor.
class ResultCursor final : public Cursor
{
public:
    ResultCursor(std::shared_ptr<const ColumnIndex> columns, QList<QVariantList> rows)
        : m_columns(std::move(columns))
        , m_rows(std::move(rows))
    {
    }

    int columnCount() const override { return int(m_columns->names().size()); }
    QString columnName(int column) const override { return m_columns->names().value(column); }
    bool fetch() override { return ++m_current < m_rows.size(); }
    QVariant value(int column) const override
    {
        return m_current >= 0 && m_current < m_rows.size() ? m_rows[m_current].value(column) : QVariant();
    }
    std::shared_ptr<const ColumnIndex> columnIndex() const override { return m_columns; }

private:
    std::shared_ptr<const ColumnIndex> m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_current = -1;
};

} // namespace sd::labdb
