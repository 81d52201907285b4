#pragma once

// Turns a drawn picture into the bytes of the file format its name asks for:
// JPEG and BMP through Qt, GIF through giflib (Qt reads GIF but cannot write
// it). The same picture always gives the same bytes.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace sd::assets {

// The encoded file, or an empty array when the extension is not .jpg, .gif or
// .bmp (in any case) or the encoder fails.
QByteArray encodePicture(const QImage &image, const QString &fileName);

} // namespace sd::assets
