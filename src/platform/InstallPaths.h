#pragma once

#include <QString>

namespace sd {

// The station's pictures folder, with a trailing slash: images/ beside the
// program (a build tree), else the installed one under the data folder
// (/usr/bin -> /usr/share/sampledesk/images), else images/ in the working
// directory.
QString stationImagesFolder();

} // namespace sd
