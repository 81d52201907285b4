#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace sd::test {

// A small tmpfs mounted over a folder for the life of the object, to fill
// a disk for real. Mounting needs root; where it is impossible, why()
// says so, and a test skips (or fails under CI=true, where it runs as
// root and must not pass unseen).
class SmallDisk
{
public:
    SmallDisk(const QString &folder, const QByteArray &size)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + size + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
        else
            m_why = QStringLiteral("a small tmpfs cannot be mounted on %1 (%2); the full disk is tried where the "
                                   "tests run as root")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    static bool mustRun() { return qgetenv("CI") == "true"; }

    // Writes a file until the disk takes no more.
    void fill() const
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush())
            ;
    }
    // Gives the room back.
    void empty() const { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_folder + QStringLiteral("/filler"); }

    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};

} // namespace sd::test

// Skips the test where no small disk could be mounted, or fails it under
// CI=true.
#define SD_NEED_SMALL_DISK(disk)                                                                                      \
    do {                                                                                                              \
        if (!(disk).mounted()) {                                                                                      \
            if (sd::test::SmallDisk::mustRun())                                                                       \
                FAIL() << (disk).why().toStdString();                                                                 \
            GTEST_SKIP() << (disk).why().toStdString();                                                               \
        }                                                                                                             \
    } while (false)
