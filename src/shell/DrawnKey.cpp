/*
 * Makes touch areas that paint their own styled face instead of letting the window's picture show
 * through.
 */
#include "DrawnKey.h"

#include "Look.h"
#include "TouchArea.h"
#include "station/Palette.h"

namespace sd::ui {

TouchArea *drawnArea(const QString &name, QWidget *parent)
{
    auto *area = new TouchArea(name, parent);
    area->setAttribute(Qt::WA_TranslucentBackground, false);
    area->setAttribute(Qt::WA_NoSystemBackground, false);
    // Opaque and styled, so that the area's style sheet background is actually painted.
    area->setAttribute(Qt::WA_StyledBackground, true);
    return area;
}

TouchArea *drawnKey(const QString &name, QWidget *parent, const Palette &palette)
{
    TouchArea *area = drawnArea(name, parent);
    area->setAlignment(Qt::AlignCenter);
    // When disabled, the key keeps the panel background and only its caption and border dim.
    area->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 2px solid %2; border-radius: 6px; }"
                                       "QLabel:disabled { background: %1; color: %3; border-color: %4; }")
                            .arg(color(palette.clr_Panel).name(), color(palette.clr_Panel_Border).name(),
                                 color(DimmedText).name(), color(palette.clr_Muted).name()));
    return area;
}

} // namespace sd::ui
