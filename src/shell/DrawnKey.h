#pragma once

#include <QString>

class QWidget;

namespace sd {

struct Palette;

namespace ui {

class TouchArea;

// A touch area that draws its own box: a panel's keys, fields and rows,
// not keys painted on a picture.
TouchArea *drawnArea(const QString &name, QWidget *parent);

// A drawn key on the panel colour, its caption in the middle; disabled, its
// caption dimmed but still readable. The caller sets its size and font.
TouchArea *drawnKey(const QString &name, QWidget *parent, const Palette &palette);

} // namespace ui
} // namespace sd
