/*
 * Finds a file in one folder by its name, trying the exact name first and then ignoring letter
 * case. The path form splits at the last slash and searches the current directory when there is no
 * slash.
 */
#include "ImageLookup.h"

#include <QDir>
#include <QFileInfo>

namespace sd {

QString lookupImage(const QString &folder, const QString &fileName)
{
    // An empty name, or one holding a slash, finds nothing.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return {};
    const QDir dir(folder);
    const QFileInfo exact(dir, fileName);
    if (exact.isFile())
        return exact.filePath();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString lookupImage(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return lookupImage(QStringLiteral("."), path);
    return lookupImage(path.left(slash + 1), path.mid(slash + 1));
}

} // namespace sd
