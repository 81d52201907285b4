// The durable file writer: a file whole or absent, never written through
// what stands under its name, and a full disk said as such.

#include "db/DurableFile.h"
#include "support/FullFolder.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace sd;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(DurableFile, WritesTheWholeFileAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString why;
    ASSERT_TRUE(DurableFile::write(path, "first", &why)) << qPrintable(why);
    ASSERT_TRUE(DurableFile::write(path, "second, longer", &why, 0600)) << qPrintable(why);
    EXPECT_EQ(readAll(path), "second, longer");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.csv")});
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // Staged but never committed: the temporary file goes with the writer.
    {
        DurableFile staged(path);
        ASSERT_TRUE(staged.stage("third"));
        EXPECT_EQ(entries(dir.path()).size(), 2);
    }
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.csv")});
    EXPECT_EQ(readAll(path), "second, longer");
}

// Whatever stands under the name that is not a regular file is refused,
// not followed: the link's target, the folder and the pipe are as before.
TEST(DurableFile, ALinkAFolderOrAPipeInPlaceIsRefusedAndLeftAsItIs)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    QString why;
    ASSERT_TRUE(DurableFile::write(target, "precious", &why));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("made-through-link")), dangling));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QStringList before = entries(dir.path());

    const struct {
        QString path;
        const char *said;
    } cases[] = {{link, "is a symbolic link"}, {dangling, "is a symbolic link"}, {folder, "is a folder"},
        {pipe, "is a device or a pipe"}};
    for (const auto &c : cases) {
        DurableFile file(c.path);
        EXPECT_FALSE(file.write("written through")) << c.said;
        EXPECT_TRUE(file.refused());
        EXPECT_TRUE(file.why().contains(QLatin1String(c.said))) << qPrintable(file.why());
        EXPECT_TRUE(file.why().contains(c.path)) << qPrintable(file.why());
    }
    EXPECT_EQ(readAll(target), "precious");
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// A really full file system: the write fails as full, the temporary file
// is gone and the old file is whole.
TEST(DurableFile, AFullDiskKeepsTheOldFileAndSaysFull)
{
    test::FullFolder disk;
    SD_REQUIRE_MOUNTED(disk);
    const QString path = disk.filePath(QStringLiteral("out.csv"));
    QString why;
    ASSERT_TRUE(DurableFile::write(path, "old lines", &why)) << qPrintable(why);
    ASSERT_TRUE(disk.fill());
    const QStringList before = entries(disk.path());

    DurableFile file(path);
    EXPECT_FALSE(file.write(QByteArray(64 * 1024, 'n')));
    EXPECT_TRUE(file.full()) << qPrintable(file.why());
    EXPECT_FALSE(file.refused());
    EXPECT_EQ(readAll(path), "old lines");
    EXPECT_EQ(entries(disk.path()), before);
}
