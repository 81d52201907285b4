// The picture store: names on the share, the work-order check, and a pair
// that is stored whole or not at all.

#include "ShareFixture.h"

#include "support/FullFolder.h"

#include <QImageReader>
#include <QTest>
#include <QThread>

#include <optional>

using namespace sd;
using sd::test::ShareFixture;

namespace {

QImage filled(const QColor &colour)
{
    // A solid 64 by 48 image, so a centre pixel can be checked after lossy JPEG encoding.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class SamplePicturesTest : public ShareFixture
{
protected:
    // Stores a pair and waits for the answer.
    SamplePictures::StoreResult store(SamplePictures &pictures, const QString &key, const QImage &bottom,
                                      const QImage &color)
    {
        // Empty until the callback runs, so no answer can be told apart from a failed one.
        std::optional<SamplePictures::StoreResult> result;
        bool onUiThread = false;
        pictures.storePair(key, bottom, color, [&](const SamplePictures::StoreResult &r) {
            // The callback must run on the application thread, whichever thread did the writing.
            onUiThread = QThread::currentThread() == qApp->thread();
            result = r;
        });
        // Still empty right after storePair returns: the answer must come later, not inside the
        // call.
        EXPECT_FALSE(result) << "answered inside the call";
        // Waits up to 10 s in the event loop for the callback.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        EXPECT_TRUE(onUiThread);
        // Without an answer the test goes on with a failed result and a clear reason instead of
        // throwing from value().
        return result.value_or(SamplePictures::StoreResult{false, QStringLiteral("no answer")});
    }
};

TEST(SamplePictureNames, KindPrefixAndTrimmedKeyInTheShareFolder)
{
    // A trailing slash on the folder gives the same names, and a store with no folder names
    // nothing.
    const SamplePictures pictures(QStringLiteral("/mnt/share"));
    const SamplePictures slashed(QStringLiteral("/mnt/share/"));
    const SamplePictures unconfigured{QString()};
    const struct
    {
        const SamplePictures &store;
        const char *kind;
        const char *key;
        const char *name;
    } cases[] = {
        {pictures, "BOTTOM", "W10234", "/mnt/share/BTM_W10234_01.jpg"},
        {pictures, "COLOR", "W10234", "/mnt/share/CLR_W10234_01.jpg"},
        {pictures, "COLOR", "  0071234 ", "/mnt/share/CLR_0071234_01.jpg"},
        {slashed, "BOTTOM", "W10234", "/mnt/share/BTM_W10234_01.jpg"},
        {pictures, "bottom", "W10234", ""},
        {pictures, "COLOUR", "W10234", ""},
        {pictures, "", "W10234", ""},
        {unconfigured, "BOTTOM", "W10234", ""},
    };
    // BOTTOM gives BTM_ and COLOR gives CLR_, then the trimmed key and _01.jpg; kinds match
    // case-sensitively, so "bottom", "COLOUR" and "" give an empty name.
    for (const auto &c : cases)
        EXPECT_EQ(c.store.Sample_Picture_Name(QLatin1String(c.kind), QLatin1String(c.key)), QLatin1String(c.name))
            << c.kind << " / " << c.key;
}

TEST(SamplePictureNames, OnlyPlainWorkOrdersMayNameAFile)
{
    // A key of exactly MaxWorkOrderLength characters passes and one more is refused; letters,
    // digits, '-' and '_' pass once outer spaces are trimmed.
    const QString longest(SamplePictures::MaxWorkOrderLength, u'7');
    for (const QString &accepted : {QStringLiteral("W10234"), QStringLiteral("  0012-ab_7 "), longest})
        EXPECT_EQ(SamplePictures::checkWorkOrder(accepted), QString()) << accepted.toStdString();

    // Refused: empty or blank keys, dots, either slash, inner spaces, a non-ASCII letter, a
    // newline and '*', so no key can reach outside the share or change the file type.
    const QString refused[] = {
        QString(), QStringLiteral("   "), QStringLiteral(".."), QStringLiteral("../W1"), QStringLiteral("W1/2"),
        QStringLiteral("W1\\2"), QStringLiteral("W 1"), QStringLiteral("W1.jpg"), QStringLiteral("W\u00f61"),
        longest + u'7', QStringLiteral("W\n1"), QStringLiteral("W1*"),
    };
    for (const QString &key : refused)
        EXPECT_NE(SamplePictures::checkWorkOrder(key), QString()) << key.toStdString();
    // The refusal says which characters are allowed.
    EXPECT_TRUE(SamplePictures::checkWorkOrder(QStringLiteral("W1/2")).contains(QStringLiteral("only letters")));
}

TEST_F(SamplePicturesTest, StoresBothPicturesAsJpegUnderTheirNames)
{
    // An older pair already sits under the same names, so the store must replace it.
    putOldPair();
    SamplePictures pictures(share);
    // The spaces around the key are trimmed before the names are formed.
    const SamplePictures::StoreResult result = store(pictures, QStringLiteral(" W10234 "), filled(Qt::red),
                                                     filled(Qt::blue));
    ASSERT_TRUE(result.ok) << result.why.toStdString();
    EXPECT_EQ(result.why, QString());

    for (const char *kind : {"BOTTOM", "COLOR"}) {
        QImageReader reader(pictures.Sample_Picture_Name(QLatin1String(kind), QStringLiteral("W10234")));
        EXPECT_EQ(reader.format(), QByteArray("jpeg")) << kind;
    }
    const QImage bottom = pictures.loadPicture(QStringLiteral("BOTTOM"), QStringLiteral("W10234  "));
    const QImage color = pictures.loadPicture(QStringLiteral("COLOR"), QStringLiteral("W10234"));
    ASSERT_EQ(bottom.size(), QSize(64, 48));
    ASSERT_EQ(color.size(), QSize(64, 48));
    // JPEG is lossy, so the channel is checked above 200 rather than at exactly 255.
    EXPECT_GT(qRed(bottom.pixel(32, 24)), 200);
    EXPECT_GT(qBlue(color.pixel(32, 24)), 200);
    // Exactly the two names remain: the old pair was replaced, not added to, and no temporary file
    // was left beside it.
    EXPECT_EQ(shareContents().keys(),
              (QStringList{QStringLiteral("BTM_W10234_01.jpg"), QStringLiteral("CLR_W10234_01.jpg")}))
        << "no temporary file is left";
}

// Each case fails after or before the bottom picture could be written; both the share and the
// folder around it must end unchanged.
TEST_F(SamplePicturesTest, AFailedStoreLeavesTheOldPairAndSaysWhy)
{
    const QImage good = filled(Qt::green);
    const struct
    {
        const char *title;
        const char *shareFolder; // relative to the share's parent; "" = not configured
        const char *key;
        bool colourBlocked; // a folder stands where the colour picture goes
        bool colourEmpty;   // the colour picture cannot be encoded
        const char *why;
    } cases[] = {
        {"no share configured", "", "W10234", false, false, "No picture share is configured"},
        {"share missing", "gone", "W10234", false, false, "cannot be found"},
        {"colour file cannot be written", "share", "W10234", true, false, "cannot be written"},
        {"colour picture cannot be encoded", "share", "W10234", false, true, "could not be encoded as JPEG"},
        {"work order leaves the folder", "share", "../W10234", false, false, "cannot name a picture file"},
        {"work order with a slash", "share", "W1/0234", false, false, "cannot name a picture file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // The share is recreated for every case so no earlier case leaves files behind.
        ASSERT_TRUE(QDir(share).removeRecursively() && QDir(temp.path()).mkdir(QStringLiteral("share")));
        putOldPair();
        // A folder in place of the colour file makes only the second write fail; the old bottom
        // picture must still survive untouched.
        if (c.colourBlocked) {
            QFile::remove(share + QStringLiteral("/CLR_W10234_01.jpg"));
            ASSERT_TRUE(QDir(share).mkdir(QStringLiteral("CLR_W10234_01.jpg")));
        }
        const auto before = shareContents();
        const QStringList outside = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // An empty shareFolder makes an unconfigured store, and "gone" names a folder that does
        // not exist.
        SamplePictures pictures(*c.shareFolder ? temp.filePath(QLatin1String(c.shareFolder)) : QString());
        const SamplePictures::StoreResult result
            = store(pictures, QLatin1String(c.key), good, c.colourEmpty ? QImage() : good);

        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.why.contains(QLatin1String(c.why))) << result.why.toStdString();
        EXPECT_EQ(shareContents(), before);
        // Nothing may be written beside the share either, for instance by a key such as ../W10234.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outside);
    }
}

// A share really full: nothing is stored, the old pair stays whole and the
// answer names the share and says it is full.
TEST_F(SamplePicturesTest, AFullShareKeepsTheOldPairAndSaysFull)
{
    test::FullFolder disk;
    SD_REQUIRE_MOUNTED(disk);
    // The share is moved into the folder first, the old pair written, and only then is the folder
    // filled, so old files exist but there is no room for new ones.
    share = disk.path();
    putOldPair();
    ASSERT_TRUE(disk.fill());
    const auto before = shareContents();

    SamplePictures pictures(share);
    const SamplePictures::StoreResult result = store(pictures, QStringLiteral("W10234"), filled(Qt::red),
                                                     filled(Qt::blue));
    EXPECT_FALSE(result.ok);
    // The exact message names the share path with a trailing slash.
    EXPECT_EQ(result.why, QStringLiteral("The picture share %1/ is full.").arg(share));
    EXPECT_EQ(shareContents(), before);
}

// A link put where a picture goes is refused, and what it points at is
// not written.
TEST_F(SamplePicturesTest, ALinkInPlaceOfAPictureIsRefusedAndItsTargetUnchanged)
{
    putOldPair();
    const QString target = temp.filePath(QStringLiteral("elsewhere.txt"));
    QFile elsewhere(target);
    // 13 is the byte length of "not a picture".
    ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly) && elsewhere.write("not a picture") == 13);
    elsewhere.close();
    // Each picture name in turn is replaced by a link to a file outside the share; the store must
    // refuse, and the link must stay.
    for (const char *name : {"BTM_W10234_01.jpg", "CLR_W10234_01.jpg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QDir(share).removeRecursively() && QDir(temp.path()).mkdir(QStringLiteral("share")));
        putOldPair();
        QFile::remove(share + u'/' + QLatin1String(name));
        ASSERT_TRUE(QFile::link(target, share + u'/' + QLatin1String(name)));
        const auto before = shareContents();

        SamplePictures pictures(share);
        const SamplePictures::StoreResult result = store(pictures, QStringLiteral("W10234"), filled(Qt::red),
                                                         filled(Qt::blue));
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.why.contains(QStringLiteral("is a symbolic link"))) << qPrintable(result.why);
        EXPECT_EQ(shareContents(), before);
        EXPECT_TRUE(QFileInfo(share + u'/' + QLatin1String(name)).isSymLink());
    }
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // Checked after both rounds: neither refused store wrote through a link.
    EXPECT_EQ(check.readAll(), "not a picture");
}

TEST_F(SamplePicturesTest, AMissingOrRefusedPictureLoadsEmpty)
{
    SamplePictures pictures(share);
    EXPECT_TRUE(pictures.loadPicture(QStringLiteral("BOTTOM"), QStringLiteral("W404")).isNull());
    // A missing file and an unknown kind both load as a null image.
    EXPECT_TRUE(pictures.loadPicture(QStringLiteral("SIDE"), QStringLiteral("W404")).isNull());

    // A picture beside the share is out of reach of a work order.
    QImage outside(8, 8, QImage::Format_RGB32);
    outside.fill(Qt::white);
    ASSERT_TRUE(QDir(share).mkdir(QStringLiteral("BTM_x")));
    ASSERT_TRUE(outside.save(share + QStringLiteral("/BTM_x/y_01.jpg")));
    // The key x/y would form BTM_x/y_01.jpg, which exists, so the empty result shows the key check
    // rejects the slash before any file is read.
    EXPECT_TRUE(pictures.loadPicture(QStringLiteral("BOTTOM"), QStringLiteral("x/y")).isNull());
}

} // namespace
