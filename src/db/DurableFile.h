#pragma once

#include <QByteArray>
#include <QString>

namespace sd {

// A file written whole or not at all, and durably: the bytes go to a new
// temporary file in the target's folder (created with O_EXCL | O_NOFOLLOW,
// so nothing that stands there is written through), every write checked,
// the file synced, renamed over the target and the folder synced. Any
// failure removes the temporary file and leaves what stood at the target
// before. A target that is a symbolic link, a folder or anything but a
// regular file is refused, never followed or replaced.
//
// stage() and commit() apart let a caller make several files ready before
// any of them replaces what stood there; a staged file that is never
// committed is removed with the object.
class DurableFile {
public:
    explicit DurableFile(const QString &path);
    ~DurableFile();
    DurableFile(const DurableFile &) = delete;
    DurableFile &operator=(const DurableFile &) = delete;

    // Writes `bytes` to the temporary file and syncs it; false with why()
    // and error() set when the target is refused or a step fails.
    bool stage(const QByteArray &bytes, unsigned mode = 0666);
    // Renames the staged file over the target and syncs the folder.
    bool commit();
    // Removes the staged file, if any.
    void discard();

    // stage() and commit() in one.
    bool write(const QByteArray &bytes, unsigned mode = 0666);
    // write() on `path`; the cause in `why` when it fails.
    static bool write(const QString &path, const QByteArray &bytes, QString *why, unsigned mode = 0666);

    const QString &path() const { return m_path; }
    // What stopped the file, in words ("No space is left on the device."),
    // and the system's error number (0: the target was refused).
    const QString &why() const { return m_why; }
    int error() const { return m_error; }
    // Whether the file system was full (or the quota used up).
    bool full() const;
    // Whether the target was refused for what stands there.
    bool refused() const { return m_refused; }

    // Why the target cannot be replaced by a regular file (a symbolic link,
    // a folder, a device), empty when it can or when nothing is there.
    static QString targetProblem(const QString &path);

private:
    bool fail(int error, const QString &step);

    QString m_path;
    QByteArray m_temporary; // the staged file's path, as the file system spells it
    QString m_why;
    int m_error = 0;
    bool m_refused = false;
};

} // namespace sd
