#pragma once

// One PNG showing every picture with its file name, for review.

#include "Picture.h"

#include <QImage>

namespace sd::assets {

QImage contactSheet(const PictureList &pictures);

} // namespace sd::assets
