// The on-screen keyboard (dlg_keyboard.bmp): 53 labelled keys under the
// touch areas of the keyboard window, the well of its input field, and the
// places of its description line and CAPS indicator. The window takes the
// picture's size: 13500 x 8400 twips.

#include "Canvas.h"
#include "Picture.h"

#include <vector>

namespace sd::assets {

namespace {

constexpr int widthTwips = 13500;
constexpr int heightTwips = 8400;
constexpr int keySide = 855;

struct Key
{
    const char *label;
    int left;
    int width = keySide;
    enum Kind { Character, Command, Confirm, Cancel } kind = Character;
};

struct Row
{
    int top;
    std::vector<Key> keys;
};

// The keys in index order (0 to 52), where the window's touch areas lie.
const std::vector<Row> &rows()
{
    static const std::vector<Row> table{
        {2920,
         {{"`", 480}, {"1", 1560}, {"2", 2580}, {"3", 3630}, {"4", 4710}, {"5", 5760}, {"6", 6810}, {"7", 7860},
          {"8", 8940}, {"9", 10020}, {"0", 11070}, {"+", 12150}}},
        {3990,
         {{"Q", 480, 1365}, {"W", 2070}, {"E", 3150}, {"R", 4200}, {"T", 5250}, {"Y", 6300}, {"U", 7350},
          {"I", 8430}, {"O", 9480}, {"P", 10530}, {"DEL", 11610, 1365, Key::Command}}},
        {5040,
         {{"-", 480}, {"A", 1560}, {"S", 2610}, {"D", 3690}, {"F", 4710}, {"G", 5790}, {"H", 6840}, {"J", 7890},
          {"K", 8940}, {"L", 10020}, {":", 11070}, {"'", 12150}}},
        {6090,
         {{"Z", 480, 1365}, {"X", 2100}, {"C", 3150}, {"V", 4200}, {"B", 5250}, {"N", 6330}, {"M", 7350},
          {",", 8430}, {".", 9510}, {"?", 10560}, {"CAPS", 11640, 1335, Key::Command}}},
        {7150,
         {{"CANCEL", 480, 1935, Key::Cancel}, {"ALT", 2610, keySide, Key::Command},
          {"SPACE", 3645, 4035, Key::Command}, {"(", 7890}, {")", 8970}, {"@", 10040},
          {"ENTER", 11080, 1935, Key::Confirm}}},
    };
    return table;
}

KeyStyle styleOf(Key::Kind kind)
{
    switch (kind) {
    case Key::Character:
        return neutralKey();
    case Key::Command:
        return {QColor(46, 54, 62), theme().accent, theme().accent};
    case Key::Confirm:
        return colouredKey(theme().go);
    case Key::Cancel:
        return colouredKey(theme().stop);
    }
    return neutralKey();
}

} // namespace

void addKeyboardPicture(PictureList &pictures)
{
    const Theme &t = theme();
    const QRectF whole = twips(0, 0, widthTwips, heightTwips);
    QImage image = canvas(static_cast<int>(whole.width()), static_cast<int>(whole.height()), t.dialog);
    QPainter painter;
    beginPainting(painter, image);
    drawButtonFace(painter, whole, ButtonFace{t.dialog, t.panelBorder, t.text, 3}, 10);

    // The description line (lbl_Desc) and the CAPS indicator (lbl_CAPS) are
    // written by the window; their places get a quiet band.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 47, 54));
    painter.drawRoundedRect(twips(150, 360, 13200, 855), 8, 8);
    painter.setBrush(QColor(20, 24, 28));
    painter.drawRoundedRect(twips(10740, 420, 1935, 495), 5, 5);

    // The well of the input field (txt_Input, 960, 1680, 11655 x 615).
    painter.setPen(QPen(t.accent, 2));
    painter.setBrush(QColor(74, 74, 74));
    painter.drawRoundedRect(twips(900, 1620, 11775, 735), 6, 6);

    for (const Row &row : rows()) {
        for (const Key &key : row.keys) {
            const qreal fontPixels = key.kind == Key::Character ? 26 : 17;
            drawKey(painter, twips(key.left, row.top, key.width, keySide), QLatin1String(key.label), styleOf(key.kind),
                    fontPixels);
        }
    }
    painter.end();
    pictures.push_back({QStringLiteral("dlg_keyboard.bmp"), image});
}

} // namespace sd::assets
