/*
 * Tests the three candidate folders in order and answers the first that is a directory, with a
 * slash added. When none exists, the working directory's images/ is answered all the same.
 */
#include "InstallPaths.h"

#include "db/CommandLine.h"

#include <QDir>
#include <QFileInfo>

namespace sd {

QString stationImagesFolder()
{
    const QString programDir = programFolder();
    const QStringList candidates{
        programDir + QStringLiteral("/images"),
        QDir::cleanPath(programDir + QStringLiteral("/" SAMPLEDESK_BIN_TO_DATA "/images")),
        QDir::currentPath() + QStringLiteral("/images"),
    };
    for (const QString &folder : candidates) {
        if (QFileInfo(folder).isDir())
            return folder + u'/';
    }
    return candidates.last() + u'/';
}

} // namespace sd
