#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace sd {

// The bottle pictures of the samples on the image share: per work order a
// bottom picture "BTM_<work order>_01.jpg" and a colour picture
// "CLR_<work order>_01.jpg" in the share folder.
//
// A pair is stored whole or not at all: both pictures are encoded as JPEG
// and written to new temporary files beside them and synced (DurableFile),
// off the user-interface thread, and only when both are ready do they
// replace the pair that was there before. A failure (a full share, a link
// or folder under a picture's name) leaves the files on the share as they
// were.
class SamplePictures : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxWorkOrderLength = 32;

    struct StoreResult
    {
        bool ok = false;
        QString why; // empty on success
    };
    using StoreDone = std::function<void(const StoreResult &)>;

    // `shareFolder` empty: no share is configured.
    explicit SamplePictures(const QString &shareFolder, QObject *parent = nullptr);

    // The share folder with a trailing slash; empty when not configured.
    QString shareFolder() const { return m_share; }

    // The picture file of a sample: the share folder + "BTM_" (kind
    // "BOTTOM") or "CLR_" (kind "COLOR") + the key without outer blanks +
    // "_01.jpg". Any other kind, or no share configured, gives "".
    QString Sample_Picture_Name(const QString &kind, const QString &key) const;

    // Why the work order `key` cannot name a picture file; empty when it
    // can. Accepted, after outer blanks are removed: 1 to 32 ASCII letters,
    // digits, '-' and '_', so no name can leave the share folder.
    static QString checkWorkOrder(const QString &key);

    // The stored picture of a kind; an empty image when the file is
    // missing or unreadable, or the key is refused.
    QImage loadPicture(const QString &kind, const QString &key) const;

    // Stores the pair of a sample off the user-interface thread; `done` is
    // called afterwards on this object's thread (not if it was destroyed).
    void storePair(const QString &key, const QImage &bottom, const QImage &color, StoreDone done);

    // The work of storePair, on the calling thread.
    static StoreResult writePair(const QString &shareFolder, const QString &key, const QImage &bottom,
                                 const QImage &color);

private:
    QString m_share;
};

} // namespace sd
