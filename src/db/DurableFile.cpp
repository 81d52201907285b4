/*
 * Writes a file whole or not at all. stage() resets the last result, refuses a target that lstat
 * shows is not a regular file, and writes the bytes into a new hidden temporary file beside the
 * target, then syncs and closes it. commit() checks the target again, renames the temporary over
 * it and syncs the folder. Every failure goes through fail(), which records the error number and a
 * worded step for why() and removes any staged file; the destructor removes one left uncommitted.
 * The static write() runs both steps on a short-lived object and hands back only the text.
 */
#include "DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sd {

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Syncs a folder, so that a name just renamed into it survives a crash.
// File systems that cannot sync a folder say EINVAL; there is nothing more
// to do on them.
int syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // EINVAL counts as success; any other fsync error number is returned after the descriptor is
    // closed.
    const int synced = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return synced;
}

} // namespace

DurableFile::DurableFile(const QString &path)
    : m_path(path)
{
}

DurableFile::~DurableFile()
{
    discard();
}

bool DurableFile::full() const
{
    return m_error == ENOSPC || m_error == EDQUOT;
}

QString DurableFile::targetProblem(const QString &path)
{
    struct stat info = {};
    // lstat, not stat, so a link is judged as itself; a path that cannot be examined, such as one
    // not there yet, gives no problem and the write goes ahead.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("%1 is a symbolic link; it is not followed.").arg(path);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is a folder, not a file.").arg(path);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("%1 is a device or a pipe, not a file.").arg(path);
    return {};
}

bool DurableFile::fail(int error, const QString &step)
{
    m_error = error;
    // Example: ENOSPC while writing gives the system's text for it followed by "(writing)".
    m_why = step.isEmpty() ? errorText(error) : QStringLiteral("%1 (%2)").arg(errorText(error), step);
    discard();
    return false;
}

bool DurableFile::stage(const QByteArray &bytes, unsigned mode)
{
    // Each stage starts clean: an earlier staged file is removed, and the previous error, text and
    // refusal are forgotten.
    discard();
    m_error = 0;
    m_why.clear();
    m_refused = false;
    if (const QString problem = targetProblem(m_path); !problem.isEmpty()) {
        m_refused = true;
        m_why = problem;
        return false;
    }
    const QFileInfo target(m_path);
    // The temporary sits in the target's own folder, so rename() moves it within one file system;
    // for the target /a/b.csv the name is /a/.b.csv.<16 hex digits>.tmp.
    const QString stem = QStringLiteral("%1/.%2.").arg(target.absolutePath(), target.fileName());
    int fd = -1;
    // A name already taken (EEXIST) draws a new random name, up to 8 tries; any other open error
    // stops the loop at once.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        m_temporary = QFile::encodeName(
            stem + QStringLiteral("%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        m_temporary.clear();
        return fail(error, QStringLiteral("creating a file in %1").arg(target.absolutePath()));
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that returns 0 without an error number is taken as a full disk, so the loop
        // cannot spin forever.
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            return fail(error, QStringLiteral("writing"));
        }
        done += written;
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error, QStringLiteral("flushing to the disk"));
    }
    // A network file system may say only now that the data did not arrive.
    if (::close(fd) != 0)
        return fail(errno, QStringLiteral("closing"));
    return true;
}

bool DurableFile::commit()
{
    // Commit without a staged file fails with ENOENT.
    if (m_temporary.isEmpty())
        return fail(ENOENT, QStringLiteral("nothing staged"));
    // Checked again: something may have been put there since stage().
    if (const QString problem = targetProblem(m_path); !problem.isEmpty()) {
        discard();
        m_refused = true;
        m_error = 0;
        m_why = problem;
        return false;
    }
    const QByteArray target = QFile::encodeName(m_path);
    if (::rename(m_temporary.constData(), target.constData()) != 0)
        return fail(errno, QStringLiteral("renaming into place"));
    // Cleared before the folder sync: the temporary name is gone after the rename, so fail() has
    // nothing to remove, and the new content stays in place even when false is returned.
    m_temporary.clear();
    if (const int error = syncFolder(QFile::encodeName(QFileInfo(m_path).absolutePath())); error != 0)
        return fail(error, QStringLiteral("flushing the folder to the disk"));
    return true;
}

void DurableFile::discard()
{
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

bool DurableFile::write(const QByteArray &bytes, unsigned mode)
{
    return stage(bytes, mode) && commit();
}

bool DurableFile::write(const QString &path, const QByteArray &bytes, QString *why, unsigned mode)
{
    DurableFile file(path);
    if (file.write(bytes, mode))
        return true;
    *why = file.why();
    return false;
}

} // namespace sd
