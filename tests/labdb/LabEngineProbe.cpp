/*
 * Text and list views of engine answers for test comparisons, plus tools that reach the SQLite
 * file directly through a connection of their own: an integrity check, a page damager and a
 * leaf-page lister. LabEngineProbe opens its engine on the copy held by its file member, which is
 * declared first and so already exists when the constructor runs.
 */
#include "LabEngineProbe.h"

#include <QFile>

#include <sqlite3.h>

namespace sd::test {

QString cell(const QVariant &value)
{
    // An invalid QVariant, which row.value also returns past a row's end, prints as NULL.
    return value.isValid() ? value.toString() : QStringLiteral("NULL");
}

QStringList columnValues(const labdb::EngineResult &result, const QString &column)
{
    QStringList values;
    const qsizetype index = result.columns.indexOf(column);
    if (index < 0)
        return values;
    for (const QVariantList &row : result.rows)
        values.append(cell(row.value(index)));
    return values;
}

QString answer(const labdb::EngineResult &result)
{
    // The first line is ran or failed, then the column names joined by |, then one such line per
    // row, and one line per message as number, description and SQLSTATE.
    QStringList lines{result.failed ? QStringLiteral("failed") : QStringLiteral("ran"), result.columns.join(u'|')};
    for (const QVariantList &row : result.rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells.append(cell(value));
        lines.append(cells.join(u'|'));
    }
    for (const ProviderMessage &message : result.messages)
        lines.append(QStringLiteral("%1 %2 %3").arg(message.number).arg(message.description, message.sqlState));
    return lines.join(u'\n');
}

QList<qint32> messageNumbers(const labdb::EngineResult &result)
{
    QList<qint32> numbers;
    for (const ProviderMessage &message : result.messages)
        numbers.append(message.number);
    return numbers;
}

QString integrityCheck(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    QString answer;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            answer += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    // Empty when open or prepare failed, so the connection's error text is returned instead;
    // finalize and close accept null handles, so both run on every path.
    if (answer.isEmpty())
        answer = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return answer;
}

void damagePage(const QString &path, qint64 page)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(100);
    // The page size is the big-endian 16-bit value at header bytes 16 and 17; with 4096, page 3
    // starts at byte (3 - 1) * 4096 = 8192.
    const int pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    file.write(QByteArray(8, '\xff'));
}

QList<qint64> leafPages(const QString &path, const QString &table)
{
    QList<qint64> pages;
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    // Prepare fails, leaving the list empty, when the dbstat virtual table is not built in or the
    // file will not open.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "select pageno from dbstat where name = ? and pagetype = 'leaf' order by pageno",
                              -1, &stmt, nullptr)
               == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            pages.append(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return pages;
}

LabEngineProbe::LabEngineProbe()
{
    ProviderMessages errors;
    if (!engine.open(file.path(), errors))
        qFatal("cannot open the lab database copy");
}

labdb::EngineResult LabEngineProbe::run(const QString &sql)
{
    return engine.execute(sql);
}

QStringList LabEngineProbe::column(const QString &sql)
{
    const labdb::EngineResult result = engine.execute(sql);
    // A failed probe is reported together with its statement, but the rows, if any, are still
    // returned.
    EXPECT_FALSE(result.failed) << qPrintable(sql) << ": "
                                << qPrintable(result.messages.value(0).description);
    QStringList values;
    for (const QVariantList &row : result.rows)
        values.append(cell(row.value(0)));
    return values;
}

} // namespace sd::test
