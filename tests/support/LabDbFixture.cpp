/*
 * Gives tests fresh embedded lab databases by copying a single template that is created on first
 * use in each process, and points a LabDbTest's station at its copy while recording every message
 * box text.
 */
#include "LabDbFixture.h"

#include "db/Settings.h"
#include "labdb/LabEngine.h"

#include <QFile>

namespace sd::test {

namespace {

QString templateDatabase()
{
    // The function-local statics create the template only once, on first use, and keep its folder
    // until the program exits; if creation fails, the whole test run aborts.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("template.db"));
        QString error;
        if (!labdb::LabEngine::create(file, &error))
            qFatal("cannot create the template lab database: %s", qPrintable(error));
        return file;
    }();
    return path;
}

} // namespace

LabDbFile::LabDbFile()
    : m_path(m_dir.filePath(QStringLiteral("lab.db")))
{
    if (!QFile::copy(templateDatabase(), m_path))
        qFatal("cannot copy the template lab database");
    // The copy is made readable and writable by its owner so the test can change it.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

QString LabDbFile::connectionString() const
{
    return embeddedConnectionString(m_path);
}

LabDbTest::LabDbTest()
{
    station.db.setConnection_String(labDb.connectionString());
    station.messageBox.setHandler([this](const QString &text) { messages.append(text); });
}

QStringList firstColumn(Database &db, const QString &sql)
{
    QStringList values;
    // The loop reads until eof, so an empty result gives an empty list.
    for (RecordSet rs = db.Get_Recordset(sql, true); !rs.eof(); rs.moveNext())
        values.append(rs.value(rs.fieldName(0)).toString());
    return values;
}

QStringList LabDbTest::column(const QString &sql)
{
    return firstColumn(station.db, sql);
}

} // namespace sd::test
