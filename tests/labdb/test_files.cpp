// The embedded lab database's file: created safely by stations that start
// together, named safely in a connection string, and described plainly
// when it cannot be used.

#include "LabEngineProbe.h"

#include "db/ConnectionPool.h"
#include "db/ConnectionString.h"
#include "db/Settings.h"
#include "labdb/EmbeddedConnection.h"
#include "labdb/LabGrowth.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <barrier>
#include <cstdio>
#include <thread>

namespace sd::test {
namespace {

// Three threads, released together, each call create on the same path. This is done in three
// rounds, each with a fresh temporary folder, so every round starts with no file. Every call must
// report success, so a station that loses the race is not treated like the pre-existing file
// below. The result must then open, hold six employees and leave no .building file behind.
TEST(LabDbFile, StationsStartingTogetherShareOneCompleteDatabase)
{
    constexpr int Stations = 3;
    for (int round = 0; round < 3; ++round) {
        QTemporaryDir home;
        // The temporary folder lacks both subfolders, so creation must make them as well as the
        // file.
        const QString path = home.filePath(QStringLiteral("share/sampledesk/demo.db"));
        // No thread calls create until all three have arrived at the barrier, so the three
        // creations overlap as closely as the threads allow.
        std::barrier start(Stations);
        // Each thread writes only its own slot, so the arrays need no lock. join makes the values
        // visible to the checks after the loop.
        bool created[Stations] = {};
        QString errors[Stations];
        std::vector<std::thread> stations;
        for (int i = 0; i < Stations; ++i)
            stations.emplace_back([&, i] {
                start.arrive_and_wait();
                created[i] = labdb::LabEngine::create(path, &errors[i]);
            });
        for (std::thread &station : stations)
            station.join();

        for (int i = 0; i < Stations; ++i)
            EXPECT_TRUE(created[i]) << qPrintable(errors[i]);
        labdb::LabEngine engine;
        ProviderMessages openErrors;
        ASSERT_TRUE(engine.open(path, openErrors)) << qPrintable(openErrors.value(0).description);
        const labdb::EngineResult employees =
            engine.execute(QStringLiteral("select count(*) as n from peldram.dbo.view_employees"));
        // Six employees shows the seeded rows are in, not only the tables.
        EXPECT_EQ(columnValues(employees, QStringLiteral("n")), QStringList{"6"});
        // Only the database is left in the folder, no half-built copies.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(u".building"),
                  QStringList());
    }

    // A file that is there before is not made again.
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("lab.db")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QString error;
    // Even an empty file counts as present: create refuses it with "already exists" rather than
    // building over it.
    EXPECT_FALSE(labdb::LabEngine::create(existing.fileName(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("already exists"))) << qPrintable(error);
}

// Overwrites the headers of the last pages of a database file, where a
// file's newest pages are.
void damageLastPages(const QString &path, int pages)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(100);
    // SQLite stores the page size as a big-endian 16-bit value at byte offset 16 of its 100-byte
    // header.
    const int pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    // For example, a 40960-byte file with 4096-byte pages holds 10 pages.
    const qint64 count = file.size() / pageSize;
    file.close();
    // Pages are numbered from 1, so with pages = 3 and 10 pages in the file this damages pages 8,
    // 9 and 10.
    for (qint64 page = count - pages + 1; page <= count; ++page)
        damagePage(path, page);
}

// The damage is reported through the full station path. The record set stays closed, and exactly
// one message box opens with the general sentence and then gives the damage as the reason.
TEST(LabDbFile, TheStartUpCheckFindsADamagedFile)
{
    LabDbFile file;
    damageLastPages(file.path(), 3);

    StationContext station;
    QStringList shown;
    // The handler collects message-box texts instead of showing them, so the test can count and
    // read them.
    station.messageBox.setHandler([&](const QString &text) { shown.append(text); });
    station.db.setConnection_String(file.connectionString());
    RecordSet rs = station.db.Get_Recordset(
        QStringLiteral("select count(*) as EMPLOYEES from peldram.dbo.view_employees(nolock)"), true);
    EXPECT_FALSE(rs.isOpen());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The laboratory database cannot be reached."))) << qPrintable(shown[0]);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("The file is damaged"))) << qPrintable(shown[0]);
    EXPECT_FALSE(shown[0].contains(file.path())) << "the message names the file, not the connection string";
}

// The start-up check reads a bounded part of the file; damage elsewhere is
// met by the statement that reads it, which says so in the same words, and
// from then on the file is refused as damaged, as the start-up check would.
TEST(LabDbFile, DamageBeyondTheStartUpCheckIsReportedByTheStatementThatMeetsIt)
{
    const LabDbFile file;
    QString error;
    // The file is first enlarged with 8 as given, so the samples table spans more leaf pages than
    // the start-up check reads.
    ASSERT_TRUE(labdb::growDatabase(file.path(), 8, &error)) << qPrintable(error);
    const QList<qint64> leaves = leafPages(file.path(), QStringLiteral("lab_samples"));
    // More than four leaves, so the middle one lies away from both ends. With 9 leaves, for
    // example, leaves[4] is damaged.
    ASSERT_GT(leaves.size(), 4);
    damagePage(file.path(), leaves[leaves.size() / 2]);

    labdb::EmbeddedConnection first;
    ASSERT_TRUE(first.open(file.connectionString(), {})) << "the start-up check read the whole file";
    std::unique_ptr<Cursor> rows;
    EXPECT_EQ(first.execute(QStringLiteral("select count(component_code) as n from lab.dbo.samples"), &rows),
              ExecOutcome::Failed);
    // Exactly one error, number 824, opening with the same words the start-up check uses.
    ASSERT_EQ(first.errors().size(), 1);
    EXPECT_EQ(first.errors()[0].number, 824);
    EXPECT_TRUE(first.errors()[0].description.startsWith(QStringLiteral("The file is damaged ("))) << qPrintable(first.errors()[0].description);

    StationContext station;
    QStringList shown;
    station.messageBox.setHandler([&](const QString &text) { shown.append(text); });
    station.db.setConnection_String(file.connectionString());
    // A second station going through the full connection path gets a closed record set and one
    // message box with the same damage text.
    EXPECT_FALSE(station.db.Get_Recordset(QStringLiteral("select count(*) as n from peldram.dbo.view_employees"), true)
                     .isOpen());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The laboratory database cannot be reached."))) << qPrintable(shown[0]);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("The file is damaged ("))) << qPrintable(shown[0]);
    // The whole-file check also finds the damage, which confirms where it lies.
    EXPECT_NE(labdb::LabEngine::checkWholeFile(file.path()), QStringList());
}

// A station keeps the file open between statements; a file replaced or
// deleted underneath must be noticed by the next statement, not answered
// from the file that was there before.
TEST(LabDbFile, AFileReplacedOrDeletedUnderneathIsNoticed)
{
    // One station keeps reading through the same connection string while its file changes twice.
    // First another file with a changed value is renamed over it, then the file is deleted. Each
    // read must reflect the file as it is at that moment.
    const LabDbFile file;
    StationContext station;
    QStringList shown;
    station.messageBox.setHandler([&](const QString &text) { shown.append(text); });
    station.db.setConnection_String(file.connectionString());
    const QString probe = QStringLiteral("select component_code from lab.dbo.samples where lab_id = 812");
    const auto component = [&] {
        RecordSet rs = station.db.Get_Recordset(probe, true);
        return rs.isOpen() && !rs.eof() ? rs.value(QStringLiteral("component_code")).toString() : QString();
    };
    const QString before = component();
    ASSERT_FALSE(before.isEmpty());

    // The replacement is closed before it moves, so its journal is in it.
    const LabDbFile replacement;
    StationContext other;
    other.db.setConnection_String(replacement.connectionString());
    // Pooling is switched off only around the other station's write and switched back on before
    // the station reads again.
    setConnectionPooling(false);
    const bool updated = other.db.Execute_SQL(
        QStringLiteral("update lab.dbo.samples set component_code = 'REPLACED' where lab_id = 812"));
    setConnectionPooling(true);
    ASSERT_TRUE(updated);
    // rename replaces the target path in one step, so the station's path now names the replacement
    // even if a handle on the old file is still open.
    ASSERT_EQ(::rename(QFile::encodeName(replacement.path()).constData(), QFile::encodeName(file.path()).constData()),
              0);
    // REPLACED can only come from the new file, not from a connection still reading the old one.
    EXPECT_EQ(component(), QStringLiteral("REPLACED"));

    ASSERT_TRUE(QFile::remove(file.path()));
    // With the file gone, the read falls to the empty-string branch of component. The failure is
    // reported in exactly one message box.
    EXPECT_EQ(component(), QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("The file does not exist."))) << qPrintable(shown[0]);
}

// Four unusable paths: a missing file, a folder, a text file and a genuine SQLite database without
// the lab's tables. Each is refused by open with exactly one message, number 4060, whose text
// names the cause.
TEST(LabDbFile, OpeningSaysWhatIsWrong)
{
    QTemporaryDir dir;
    const QString notSqlite = dir.filePath(QStringLiteral("notes.db"));
    QFile text(notSqlite);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Eighty copies of the line make a file of several kilobytes, so it is longer than a database
    // header and must be judged by its content rather than by being too short.
    text.write(QByteArray("These are not the lab's data, only a long enough line of text.\n").repeated(80));
    text.close();

    const QString otherDatabase = dir.filePath(QStringLiteral("other.db"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(otherDatabase.toUtf8().constData(), &db), SQLITE_OK);
    // A valid SQLite file with an unrelated table. It passes as a database and must still be
    // refused for not being the lab's.
    sqlite3_exec(db, "create table notes (line text)", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    const struct
    {
        QString path;
        const char *says;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.db")), "The file does not exist."},
        {dir.path(), "It is a folder, not a database file."},
        {notSqlite, "The file is damaged or is not a database"},
        {otherDatabase, "It is not a lab database."},
    };
    for (const auto &c : cases) {
        labdb::LabEngine engine;
        ProviderMessages errors;
        EXPECT_FALSE(engine.open(c.path, errors));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0].number, 4060);
        EXPECT_TRUE(errors[0].description.contains(QString::fromUtf8(c.says))) << qPrintable(errors[0].description);
    }
}

// Each name includes characters that mean something in a connection string: a semicolon with a
// key=value tail, a trailing space, braces with a doubled closing brace, and a leading space with
// an equals sign. The built string must parse back to exactly the same Database path, keep its
// Driver attribute, and open the copy.
TEST(LabDbFile, AnyFileNameTravelsThroughTheConnectionString)
{
    QTemporaryDir dir;
    const LabDbFile demo;
    for (const QString &name : {QStringLiteral("lab;Driver=other.db"), QStringLiteral("lab.db "),
                                QStringLiteral("{lab}}.db"), QStringLiteral(" lab = 1.db")}) {
        const QString path = dir.filePath(name);
        // Each name gets a full copy of the demo file, so opening must find a real lab database at
        // exactly that path.
        ASSERT_TRUE(QFile::copy(demo.path(), path)) << qPrintable(name);
        const QString connection = embeddedConnectionString(path);
        EXPECT_EQ(connectionAttribute(connection, QStringLiteral("Database")), path) << qPrintable(connection);
        EXPECT_EQ(connectionAttribute(connection, QStringLiteral("Driver")), QStringLiteral("sampledesk-labdb"));

        labdb::EmbeddedConnection embedded;
        EXPECT_TRUE(embedded.open(connection, {})) << qPrintable(connection);
    }
}

} // namespace
} // namespace sd::test
