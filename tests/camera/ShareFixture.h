#pragma once

// A share folder in a temporary directory holding an old pair of pictures,
// to check that a failed store leaves everything as it was.

#include "camera/SamplePictures.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sd::test {

class ShareFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("share")));
        share = temp.filePath(QStringLiteral("share"));
    }

    void putFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(share + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Every entry of the share with the bytes of the files (folders: "<dir>").
    QMap<QString, QByteArray> shareContents() const
    {
        QMap<QString, QByteArray> contents;
        const QDir dir(share);
        for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile file(entry.filePath());
            contents.insert(entry.fileName(),
                            entry.isDir() || !file.open(QIODevice::ReadOnly) ? QByteArray("<dir>") : file.readAll());
        }
        return contents;
    }

    // The pictures of work order W10234 as they stood before.
    void putOldPair()
    {
        putFile(QStringLiteral("BTM_W10234_01.jpg"), "old bottom");
        putFile(QStringLiteral("CLR_W10234_01.jpg"), "old colour");
    }

    QTemporaryDir temp;
    QString share;
};

// A picture's left-top corner is light for the bottom camera (the light
// table) and dark for the colour camera (a stripe of the card).
inline bool looksLikeBottomView(const QImage &image)
{
    return qGray(image.pixel(8, 8)) > 160;
}
inline bool looksLikeColorView(const QImage &image)
{
    return qGray(image.pixel(8, 8)) < 90;
}

} // namespace sd::test
