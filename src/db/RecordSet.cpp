#include "RecordSet.h"

namespace sd {

RecordSet::RecordSet(std::shared_ptr<Connection> connection, std::unique_ptr<Cursor> rows)
    : m_connection(std::move(connection))
    , m_rows(std::move(rows))
{
    if (!m_rows)
        return;
    for (int i = 0; i < m_rows->columnCount(); ++i) {
        const QString key = m_rows->columnName(i).toLower();
        if (!m_columns.contains(key))
            m_columns.insert(key, i);
    }
    m_onRow = m_rows->fetch();
}

int RecordSet::fieldCount() const
{
    return m_rows ? m_rows->columnCount() : 0;
}

QString RecordSet::fieldName(int column) const
{
    return m_rows ? m_rows->columnName(column) : QString();
}

bool RecordSet::hasField(const QString &name) const
{
    return m_columns.contains(name.toLower());
}

QVariant RecordSet::value(const QString &name) const
{
    if (!m_onRow)
        return {};
    const auto it = m_columns.constFind(name.toLower());
    return it == m_columns.cend() ? QVariant() : m_rows->value(*it);
}

void RecordSet::moveNext()
{
    if (m_onRow)
        m_onRow = m_rows->fetch();
}

void RecordSet::close()
{
    m_onRow = false;
    m_rows.reset();
    m_columns.clear();
    m_connection.reset();
}

} // namespace sd
