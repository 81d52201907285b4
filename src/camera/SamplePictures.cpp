/*
 * Names, loads and stores a sample's bottom and colour JPEGs on the picture share. storePair runs
 * writePair on a worker thread through QtConcurrent and calls the callback on this object's thread
 * when it ends. writePair checks the key and the share, encodes both images, stages both files,
 * then commits bottom and colour, putting the old bottom file back if the colour commit fails.
 */
#include "SamplePictures.h"

#include "db/DurableFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace sd {

namespace {

const QString BottomKind = QStringLiteral("BOTTOM");
const QString ColorKind = QStringLiteral("COLOR");
constexpr int JpegQuality = 90;

QString withSlash(const QString &folder)
{
    // An empty share stays empty, so an unconfigured share can be detected; otherwise exactly one
    // trailing slash is ensured.
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

// Example: share "/p/", kind COLOR and key " 42A " give /p/CLR_42A_01.jpg; an unknown kind or an
// empty share gives an empty name.
QString pictureName(const QString &share, const QString &kind, const QString &key)
{
    if (share.isEmpty())
        return {};
    if (kind == BottomKind)
        return share + QStringLiteral("BTM_") + key.trimmed() + QStringLiteral("_01.jpg");
    if (kind == ColorKind)
        return share + QStringLiteral("CLR_") + key.trimmed() + QStringLiteral("_01.jpg");
    return {};
}

// The picture as JPEG bytes, or the writer's reason in `why`.
std::optional<QByteArray> encodeJpeg(const QImage &image, QString *why)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into `bytes`, which is returned on success.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(JpegQuality);
    // On failure the writer's error text goes to `why`.
    if (!writer.write(image)) {
        *why = writer.errorString();
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> readIfExists(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read whole, so that restore can put back the exact bytes.
    return file.readAll();
}

// Puts back what stood under `path` before (nothing: removes it).
void restore(const QString &path, const std::optional<QByteArray> &before)
{
    if (!before) {
        QFile::remove(path);
        return;
    }
    // A failure to restore is not reported; the caller goes on to return the commit failure.
    QString ignored;
    DurableFile::write(path, *before, &ignored);
}

} // namespace

SamplePictures::SamplePictures(const QString &shareFolder, QObject *parent)
    : QObject(parent)
    , m_share(withSlash(shareFolder))
{
}

QString SamplePictures::Sample_Picture_Name(const QString &kind, const QString &key) const
{
    return pictureName(m_share, kind, key);
}

QString SamplePictures::checkWorkOrder(const QString &key)
{
    // Built once; for example "AB-12_x" passes, while "AB 12" or "a/b" fails, as does anything
    // longer than MaxWorkOrderLength.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]{1,%1}$").arg(MaxWorkOrderLength));
    // Surrounding spaces are allowed and removed, matching the trimming in pictureName.
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("The sample has no work order to name its pictures with.");
    if (!allowed.match(trimmed).hasMatch())
        return QStringLiteral("The work order \"%1\" cannot name a picture file: only letters, digits, - and _ "
                              "are allowed, at most %2 of them.")
            .arg(trimmed)
            .arg(MaxWorkOrderLength);
    return {};
}

QImage SamplePictures::loadPicture(const QString &kind, const QString &key) const
{
    const QString name = Sample_Picture_Name(kind, key);
    // A key that fails the check returns a null image rather than opening a path built from it.
    if (name.isEmpty() || !checkWorkOrder(key).isEmpty())
        return {};
    return QImage(name);
}

void SamplePictures::storePair(const QString &key, const QImage &bottom, const QImage &color, StoreDone done)
{
    auto *watcher = new QFutureWatcher<StoreResult>(this);
    // The watcher is a child of this object and deletes itself after reporting, and the lambda's
    // context is this object, so no callback runs after this object is destroyed.
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, done = std::move(done)] {
        const StoreResult result = watcher->result();
        watcher->deleteLater();
        if (done)
            done(result);
    });
    // The share, key and images are passed by value to the worker; writePair is static and touches
    // no member.
    watcher->setFuture(QtConcurrent::run(&SamplePictures::writePair, m_share, key, bottom, color));
}

SamplePictures::StoreResult SamplePictures::writePair(const QString &shareFolder, const QString &key,
                                                      const QImage &bottom, const QImage &color)
{
    const auto fail = [](const QString &why) { return StoreResult{false, why}; };

    // Checked again here, since writePair builds the file names from the key itself.
    if (const QString refused = checkWorkOrder(key); !refused.isEmpty())
        return fail(refused);
    const QString share = withSlash(shareFolder);
    if (share.isEmpty())
        return fail(QStringLiteral("No picture share is configured (setting pictures/share)."));
    const QFileInfo shareInfo(share);
    // isDir is false both when the share path is missing and when it names a file.
    if (!shareInfo.isDir())
        return fail(QStringLiteral("The picture share %1 cannot be found.").arg(QDir::toNativeSeparators(share)));
    const auto unwritable = [&share, &fail](const QString &detail) {
        return fail(QStringLiteral("The picture share %1 cannot be written: %2")
                        .arg(QDir::toNativeSeparators(share), detail));
    };
    if (!shareInfo.isWritable())
        return unwritable(QStringLiteral("permission denied"));

    QString why;
    // Both images are encoded before any file is touched, so an encoding failure leaves the share
    // as it was.
    const std::optional<QByteArray> bottomJpeg = encodeJpeg(bottom, &why);
    if (!bottomJpeg)
        return fail(QStringLiteral("The bottom picture could not be encoded as JPEG: %1").arg(why));
    const std::optional<QByteArray> colorJpeg = encodeJpeg(color, &why);
    if (!colorJpeg)
        return fail(QStringLiteral("The colour picture could not be encoded as JPEG: %1").arg(why));

    const QString bottomName = pictureName(share, BottomKind, key);
    const QString colorName = pictureName(share, ColorKind, key);
    // Both are written whole and synced before either takes its name; a
    // full share or a link under either name leaves both names as they were.
    DurableFile bottomFile(bottomName);
    DurableFile colorFile(colorName);
    // full() selects the message that the share is full; any other failure reports the file's own
    // reason.
    const auto notWritten = [&share, &fail, &unwritable](const DurableFile &file) {
        if (file.full())
            return fail(QStringLiteral("The picture share %1 is full.").arg(QDir::toNativeSeparators(share)));
        return unwritable(file.why());
    };
    if (!bottomFile.stage(*bottomJpeg))
        return notWritten(bottomFile);
    if (!colorFile.stage(*colorJpeg))
        return notWritten(colorFile);

    // Both are ready: the new pair replaces the old one. Should the second
    // rename fail, the first file gets its old content back.
    const std::optional<QByteArray> bottomBefore = readIfExists(bottomName);
    // Bottom is committed first; if that fails, the colour commit is never tried.
    if (!bottomFile.commit())
        return notWritten(bottomFile);
    if (!colorFile.commit()) {
        // Example: bottom committed, colour failed: the bottom name gets its previous bytes back,
        // or is removed if there were none, and the colour file's failure is the one reported.
        restore(bottomName, bottomBefore);
        return notWritten(colorFile);
    }
    // Success carries an empty reason.
    return {true, {}};
}

} // namespace sd
