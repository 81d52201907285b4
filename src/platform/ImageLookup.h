#pragma once

#include <QString>

namespace sd {

// Finds a picture in the station's images folder whatever the case of its
// name: the windows ask for "BTM_NORMAL.jpg" in one list and
// "BTM_NORMAL.JPG" in another, and the folder holds the picture once.
//
// The exact name wins; otherwise the first file of the folder (in name
// order) whose name differs only in case. Answers the full path of the file,
// or an empty text when there is none.
QString lookupImage(const QString &folder, const QString &fileName);

// The same for a full path as the windows build it (`Images_Path` + name):
// the folder part is taken as it is, only the file name is matched loosely.
QString lookupImage(const QString &path);

} // namespace sd
