// The on-screen keyboard (dlg_keyboard.bmp): 53 labelled keys under the
// touch areas of the keyboard window, the well of its input field, and the
// places of its description line and CAPS indicator, all from the keyboard's
// one key table. The window draws it at its design size, 13500 x 8400 twips.

#include "Canvas.h"
#include "Picture.h"

#include "shell/KeyboardKeys.h"

namespace sd::assets {

namespace {

// The picture is drawn at twice the design's pixels, so that it stays sharp
// when the station draws it larger than its design.
constexpr int Detail = 2;

// A place of the design with a margin of twips around it.
QRectF around(const keyboard::Place &place, int margin)
{
    return twips(place.left - margin, place.top - margin, place.width + 2 * margin, place.height + 2 * margin);
}

KeyStyle styleOf(keyboard::KeyKind kind)
{
    switch (kind) {
    case keyboard::KeyKind::Character:
        return neutralKey();
    case keyboard::KeyKind::Command:
        return {QColor(46, 54, 62), theme().accent, theme().accent};
    case keyboard::KeyKind::Confirm:
        return colouredKey(theme().go);
    case keyboard::KeyKind::Cancel:
        return colouredKey(theme().stop);
    }
    return neutralKey();
}

} // namespace

void addKeyboardPicture(PictureList &pictures)
{
    const Theme &t = theme();
    const QRectF whole = twips(0, 0, keyboard::WidthTwips, keyboard::HeightTwips);
    QImage image = canvas(static_cast<int>(whole.width()) * Detail, static_cast<int>(whole.height()) * Detail, t.dialog);
    QPainter painter;
    beginPainting(painter, image);
    painter.scale(Detail, Detail);
    drawButtonFace(painter, whole, ButtonFace{t.dialog, t.panelBorder, t.text, 3}, 10);

    // The description line (lbl_Desc) and the CAPS indicator (lbl_CAPS) are
    // written by the window; their places get a quiet band.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 47, 54));
    painter.drawRoundedRect(twips(150, 360, keyboard::WidthTwips - 300, 855), 8, 8);
    painter.setBrush(QColor(20, 24, 28));
    painter.drawRoundedRect(around(keyboard::CapsPlace, 60), 5, 5);

    // The well of the input field.
    painter.setPen(QPen(t.accent, 2));
    painter.setBrush(QColor(74, 74, 74));
    painter.drawRoundedRect(around(keyboard::InputPlace, 60), 6, 6);

    for (const keyboard::Key &key : keyboard::Keys) {
        const qreal fontPixels = key.kind == keyboard::KeyKind::Character ? 26 : 17;
        // Faces inset by one pixel only: a key is drawn as large as it is
        // touched.
        drawKey(painter, twips(key.left, key.top, key.width, keyboard::KeySide), QLatin1String(key.caption),
                styleOf(key.kind), fontPixels, 1);
    }
    painter.end();
    pictures.push_back({QStringLiteral("dlg_keyboard.bmp"), image});
}

} // namespace sd::assets
