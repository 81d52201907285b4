/*
 * Provides case-insensitive lookup of columns by name, a forward-only record set over a Cursor,
 * and ResultCursor::readInFull, which copies a cursor's rows into memory. A record set takes its
 * column index from the cursor when the cursor offers one, and otherwise builds it from the column
 * names. It then fetches the first row at once. A fetch that stops with the cursor failed, or a
 * finish() that fails in close(), becomes StatementFailure::Unshown.
 */
#include "RecordSet.h"

#include "ResultCursor.h"

#include <QVarLengthArray>

namespace sd {

ColumnIndex::ColumnIndex(QStringList names)
    : m_names(std::move(names))
{
    m_lowerCase.reserve(m_names.size());
    for (int i = 0; i < m_names.size(); ++i) {
        const QString key = m_names[i].toLower();
        // With duplicate names that differ only in case, the first column wins: for "ID" and "id",
        // "id" maps to 0.
        if (!m_lowerCase.contains(key))
            m_lowerCase.insert(key, i);
    }
}

int ColumnIndex::indexOf(const QString &name) const
{
    // Readers ask by name for every value, so an ASCII name is lowered on
    // the stack instead of in a new string; any other goes through toLower.
    QVarLengthArray<char16_t, 64> lower(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // Any non-ASCII character drops the stack copy and lowers the whole name with toLower, the
        // same way the constructor built its keys.
        if (c >= 0x80) {
            const auto it = m_lowerCase.constFind(name.toLower());
            return it == m_lowerCase.cend() ? -1 : *it;
        }
        // ASCII capitals are 32 below their lower-case letters: 'A' (65) becomes 'a' (97).
        lower[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    // fromRawData wraps the stack buffer without copying it. The key is used only inside this
    // call, while the buffer still lives.
    const QString key = QString::fromRawData(reinterpret_cast<const QChar *>(lower.constData()), lower.size());
    const auto it = m_lowerCase.constFind(key);
    return it == m_lowerCase.cend() ? -1 : *it;
}

std::unique_ptr<ResultCursor> ResultCursor::readInFull(Cursor &rows)
{
    std::shared_ptr<const ColumnIndex> columns = rows.columnIndex();
    if (!columns) {
        QStringList names;
        for (int i = 0; i < rows.columnCount(); ++i)
            names.append(rows.columnName(i));
        columns = std::make_shared<const ColumnIndex>(std::move(names));
    }
    QList<QVariantList> read;
    const int count = rows.columnCount();
    while (rows.fetch()) {
        QVariantList row;
        row.reserve(count);
        for (int c = 0; c < count; ++c)
            row.append(rows.value(c));
        read.append(std::move(row));
    }
    // finish() runs after the last row, so an error the statement reports after its rows is kept
    // as failsAtEnd.
    const bool failed = !rows.finish();
    return std::make_unique<ResultCursor>(std::move(columns), std::move(read), failed);
}

RecordSet::RecordSet(std::shared_ptr<Connection> connection, std::unique_ptr<Cursor> rows)
    : m_connection(std::move(connection))
    , m_rows(std::move(rows))
{
    if (!m_rows)
        return;
    m_columns = m_rows->columnIndex();
    if (!m_columns) {
        QStringList names;
        for (int i = 0; i < m_rows->columnCount(); ++i)
            names.append(m_rows->columnName(i));
        m_columns = std::make_shared<const ColumnIndex>(std::move(names));
    }
    // Fetching the first row here makes eof() and value() answer correctly straight after
    // construction.
    next();
}

void RecordSet::next()
{
    m_onRow = m_rows->fetch();
    // Running out of rows is not a failure. Only a cursor that reports failed() once fetch()
    // returns false marks the set as failed.
    if (!m_onRow && m_rows->failed())
        m_failure = StatementFailure::Unshown;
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
    return m_columns && m_columns->indexOf(name) >= 0;
}

QVariant RecordSet::value(const QString &name) const
{
    if (!m_onRow)
        return {};
    const int column = m_columns->indexOf(name);
    return column < 0 ? QVariant() : m_rows->value(column);
}

void RecordSet::moveNext()
{
    if (m_onRow)
        next();
}

void RecordSet::close()
{
    if (m_rows && !m_rows->finish())
        m_failure = StatementFailure::Unshown;
    m_onRow = false;
    // The cursor is let go before the connection, which the record set kept alive only for it.
    m_rows.reset();
    m_columns.reset();
    m_connection.reset();
}

} // namespace sd
