#pragma once

// A folder on a small file system of its own, a tmpfs the test mounts, to
// fill to the last byte: writes there fail with "No space left on device"
// as on a real full disk. Mounting needs root, as the CI runs; elsewhere
// the test says why and is skipped, and under CI=true it fails instead.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace sd::test {

class FullFolder {
public:
    FullFolder()
    {
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,mode=0777")
            == 0)
            m_mounted = true;
        else
            m_why = QStringLiteral("cannot mount a small tmpfs to fill (%1)")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~FullFolder()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullFolder(const FullFolder &) = delete;
    FullFolder &operator=(const FullFolder &) = delete;

    bool mounted() const { return m_mounted; }
    const QString &why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes every byte left with a file of its own; true when the file
    // system is full.
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData(),
            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(512, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
        const bool full = errno == ENOSPC;
        while (full && ::write(fd, "f", 1) > 0) { }
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

} // namespace sd::test

// Skips the test when the folder could not be mounted, and fails it under
// CI=true, where it must run.
#define SD_REQUIRE_MOUNTED(folder)                                                                                     \
    do {                                                                                                               \
        if (!(folder).mounted()) {                                                                                     \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                   \
                FAIL() << qPrintable((folder).why());                                                                  \
            GTEST_SKIP() << qPrintable((folder).why());                                                                \
        }                                                                                                              \
    } while (false)
