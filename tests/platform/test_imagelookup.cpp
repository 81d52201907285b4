// The picture lookup finds a file in the images folder whatever the case of
// its name, preferring the exact name.

#include "platform/ImageLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ImageLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *name : {"BTM_NORMAL.jpg", "bttn_RUSH_on.gif", "Case.JPG", "case.jpg", "zeta.GIF", "Zeta.gif"})
            touch(QString::fromLatin1(name));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
    }

    void touch(const QString &name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }

    // The file name of what the lookup found, empty when nothing.
    QString found(const QString &name) const
    {
        const QString path = sd::lookupImage(dir.path(), name);
        return path.isEmpty() ? QString() : QFileInfo(path).fileName();
    }

    QTemporaryDir dir;
};

TEST_F(ImageLookupTest, FindsTheFileWhateverTheCaseOfItsName)
{
    struct Case
    {
        const char *asked;
        const char *expected; // "" when nothing is to be found
    };
    const Case cases[] = {
        {"BTM_NORMAL.jpg", "BTM_NORMAL.jpg"},     // exact
        {"BTM_NORMAL.JPG", "BTM_NORMAL.jpg"},     // extension in another case
        {"btm_normal.Jpg", "BTM_NORMAL.jpg"},     // every part in another case
        {"BTTN_rush_ON.GIF", "bttn_RUSH_on.gif"},
        {"case.jpg", "case.jpg"},                 // both variants exist: the exact one
        {"Case.JPG", "Case.JPG"},
        {"CASE.jpg", "Case.JPG"},                 // neither exact: the first in name order
        {"ZETA.GIF", "Zeta.gif"},
        {"BTM_NORMAL.bmp", ""},                   // another extension is another file
        {"BTM_NORMAL", ""},
        {"missing.jpg", ""},
        {"FOLDER.JPG", ""},                       // folders are not pictures
        {"folder.jpg", ""},
        {"", ""},
        {"../BTM_NORMAL.jpg", ""},                // only names in the folder itself
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(QString::fromLatin1(c.asked)), QString::fromLatin1(c.expected)) << c.asked;
}

TEST_F(ImageLookupTest, AcceptsTheFullPathTheWindowsBuild)
{
    const QString imagesPath = dir.path() + QStringLiteral("/");
    const QString path = sd::lookupImage(imagesPath + QStringLiteral("BTM_NORMAL.JPG"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(), QFileInfo(dir.filePath(QStringLiteral("BTM_NORMAL.jpg"))).canonicalFilePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)); // the answer is a path that opens
    EXPECT_EQ(file.readAll(), QByteArray("BTM_NORMAL.jpg"));

    EXPECT_TRUE(sd::lookupImage(imagesPath + QStringLiteral("nothing.jpg")).isEmpty());
    EXPECT_TRUE(sd::lookupImage(imagesPath).isEmpty());
    EXPECT_TRUE(sd::lookupImage(dir.path() + QStringLiteral("/no-such-folder/BTM_NORMAL.jpg")).isEmpty());
}

} // namespace
