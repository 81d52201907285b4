// The test screen's pictures: the ten field buttons (each showing its field)
// in their on, off and idle states, the camera buttons, the normal-ratings
// buttons and the backgrounds of the three panels.
//
// The panels' design, in pixels from each panel's top left corner:
//   every panel 297 wide, a title band 28 high with the category status icon
//   at (259, 2);
//   visual panel (panel_visual.jpg, 297 x 448): field buttons 140 x 64 in two
//   columns at left 6 and 151, rows at top 34 + 88 r (r = 0..3), each caption
//   20 high under its button; img_Visual 140 x 56 at (5, 386);
//   water panel (panel_water.jpg, 297 x 184): field buttons 8 and 9 at top 34,
//   captions under them; img_Spat 140 x 56 at (5, 122);
//   camera panel (panel_camera.jpg, 297 x 305): img_view and img_take_pic
//   140 x 56 at (5, 34) and (150, 34); the live view well 262 x 201 at (8, 96).

#include "BottleArt.h"
#include "Canvas.h"
#include "Picture.h"
#include "Symbols.h"

#include <QPainterPath>

namespace sd::assets {

namespace {

const QSize fieldSize(140, 64);
const QSize wideButtonSize(140, 56);
constexpr int panelWidth = 297;
constexpr int titleHeight = 28;
constexpr int firstRowTop = 34;
constexpr int rowPitch = 88;
const QRectF liveViewWell(8, 96, 262, 201);

const char *stateWord(Look look)
{
    switch (look) {
    case Look::On:
        return "on";
    case Look::Off:
        return "off";
    case Look::Idle:
        return "idle";
    }
    return "";
}

// The round picture that shows what a field rates: the bottle's bottom with
// that deposit, a bottle from the side, or the smell symbol on a dark disc.
using Pictogram = std::function<void(QPainter &painter, const QPointF &centre, qreal radius)>;

Pictogram bottom(Deposit deposit, int grade, qreal boost)
{
    return [=](QPainter &painter, const QPointF &centre, qreal radius) {
        drawBottomView(painter, centre, radius, deposit, grade, boost);
    };
}

Pictogram badge(const std::function<void(QPainter &, const QRectF &)> &inside)
{
    return [=](QPainter &painter, const QPointF &centre, qreal radius) {
        painter.save();
        painter.setPen(QPen(QColor(188, 194, 198), 1.5));
        painter.setBrush(QColor(50, 56, 62));
        painter.drawEllipse(centre, radius, radius);
        QPainterPath disc;
        disc.addEllipse(centre, radius - 1, radius - 1);
        painter.setClipPath(disc);
        inside(painter, QRectF(centre.x() - radius * 0.7, centre.y() - radius * 0.7, radius * 1.4, radius * 1.4));
        painter.restore();
    };
}

Pictogram sideView(Liquid liquid)
{
    return badge([=](QPainter &painter, const QRectF &box) { drawSideView(painter, box.adjusted(-4, -6, 4, 6), liquid); });
}

// A field button: the pictogram at the left (grey when idle), the field's name.
QImage fieldButton(const QString &label, const Pictogram &pictogram, Look look)
{
    const ButtonFace face = faceFor(look);
    const SymbolPainter symbol = [&](QPainter &painter, const QRectF &box, const QColor &) {
        const int side = static_cast<int>(box.height());
        QImage art = canvas(side, side, face.fill);
        QPainter artPainter;
        beginPainting(artPainter, art);
        pictogram(artPainter, QPointF(side / 2.0, side / 2.0), side / 2.0 - 1);
        artPainter.end();
        painter.drawImage(box.topLeft(), look == Look::Idle ? dimmed(art, face.fill) : art);
    };
    return symbolButton(fieldSize, face, label, symbol, Arrangement::SideBySide, 15);
}

void addFieldButtons(PictureList &pictures)
{
    struct Field
    {
        const char *label;
        Pictogram pictogram;
    };
    const Field fields[] = {
        {"WHITE\nMETAL", bottom(Deposit::WhiteMetal, 4, 2.2)},
        {"BABBITT", bottom(Deposit::Babbitt, 4, 2.2)},
        {"PRECIP-\nITATE", bottom(Deposit::Precipitate, 4, 1.3)},
        {"SILT", bottom(Deposit::Silt, 5, 1.8)},
        {"DEBRIS", bottom(Deposit::Material, 5, 2.0)},
        {"DIRT", bottom(Deposit::Dirt, 3, 1.6)},
        {"APPEAR-\nANCE", sideView(Liquid::Layered)},
        {"ODOR", badge([](QPainter &painter, const QRectF &box) {
             drawSmellSymbol(painter, box, Smell::Any, QColor(160, 220, 255));
         })},
        {"FREE\nWATER", bottom(Deposit::Water, 5, 1.8)},
        {"EMULS.\nWATER", sideView(Liquid::Hazy)},
    };
    int index = 0;
    for (const Field &field : fields) {
        for (const Look look : {Look::On, Look::Off, Look::Idle}) {
            const QString name = QStringLiteral("bttn_ScrnField_%1_%2.jpg").arg(index).arg(QLatin1String(stateWord(look)));
            pictures.push_back({name, fieldButton(QLatin1String(field.label), field.pictogram, look)});
        }
        ++index;
    }
}

void addActionButtons(PictureList &pictures)
{
    struct Action
    {
        const char *prefix;
        const char *label;
        SymbolPainter symbol;
        std::initializer_list<Look> looks;
    };
    const Action actions[] = {
        {"bttn_cam_pic_", "TAKE\nPICTURE", symbols::camera, {Look::Off, Look::Idle}},
        {"bttn_cam_view_", "SWAP\nVIEW", symbols::swap, {Look::Off, Look::Idle}},
        {"bttn_Visual_", "VISUAL\nNORMAL", symbols::check, {Look::On, Look::Idle}},
        {"bttn_Spat_", "WATER\nNEG", symbols::check, {Look::On, Look::Idle}},
    };
    for (const Action &action : actions) {
        for (const Look look : action.looks) {
            const QString name = QLatin1String(action.prefix) + QLatin1String(stateWord(look)) + QStringLiteral(".jpg");
            pictures.push_back({name, symbolButton(wideButtonSize, faceFor(look), QLatin1String(action.label),
                                                   action.symbol, Arrangement::SideBySide, 15)});
        }
    }
}

QImage panel(int height, const QString &title, bool withLiveView)
{
    const Theme &t = theme();
    QImage image = canvas(panelWidth, height, t.window);
    QPainter painter;
    beginPainting(painter, image);
    drawButtonFace(painter, QRectF(0, 0, panelWidth, height), ButtonFace{t.panel, t.panelBorder, t.accent, 2}, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(34, 64, 94));
    painter.drawRoundedRect(QRectF(2, 2, panelWidth - 4, titleHeight - 2), 5, 5);
    drawText(painter, QRectF(10, 2, 230, titleHeight - 2), title, uiFont(15), t.accent, Qt::AlignLeft | Qt::AlignVCenter);
    if (withLiveView) {
        painter.setPen(QPen(t.panelBorder, 2));
        painter.setBrush(QColor(8, 10, 12));
        painter.drawRect(liveViewWell.adjusted(-1, -1, 1, 1));
        drawText(painter, liveViewWell, QStringLiteral("SAMPLE PICTURES"), uiFont(14), QColor(120, 128, 136));
    }
    painter.end();
    return image;
}

void addPanels(PictureList &pictures)
{
    const int bottomRow = 56 + 6;
    pictures.push_back({QStringLiteral("panel_visual.jpg"),
                        panel(firstRowTop + 4 * rowPitch + bottomRow, QStringLiteral("VISUAL"), false)});
    pictures.push_back(
        {QStringLiteral("panel_water.jpg"), panel(firstRowTop + rowPitch + bottomRow, QStringLiteral("WATER"), false)});
    pictures.push_back({QStringLiteral("panel_camera.jpg"),
                        panel(static_cast<int>(liveViewWell.bottom()) + 8, QStringLiteral("CAMERA"), true)});
}

} // namespace

void addTestScreenPictures(PictureList &pictures)
{
    addFieldButtons(pictures);
    addActionButtons(pictures);
    addPanels(pictures);
}

} // namespace sd::assets
