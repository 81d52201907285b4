// The station's own pictures: the splash picture of the login screen
// (login_splash.jpg), and the banner's login picture (hdr_login.jpg), logo
// (hdr_logo.jpg) and ISO badge (hdr_iso.jpg), which sit on the banner's panel.

#include "BottleArt.h"
#include "Canvas.h"
#include "Picture.h"
#include "Symbols.h"

#include <QPainterPath>

#include <cmath>

namespace sd::assets {

namespace {

// The login screen moves its Login and Exit buttons (1695 x 735 twips, lefts
// 240 and 2280) onto the top edge of the splash picture; that corner is
// kept plain.
constexpr int splashWidth = 720;
constexpr int splashHeight = 420;

void drawOilDrop(QPainter &painter, const QRectF &box)
{
    const qreal s = std::min(box.width(), box.height());
    const QPointF top(box.center().x(), box.center().y() - s * 0.48);
    const QPointF centre(box.center().x(), box.center().y() + s * 0.14);
    const qreal r = s * 0.32;
    QPainterPath drop(top);
    drop.cubicTo(top + QPointF(s * 0.12, s * 0.22), centre + QPointF(r, -r * 0.6), centre + QPointF(r, 0));
    drop.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 0, -180);
    drop.cubicTo(centre + QPointF(-r, -r * 0.6), top + QPointF(-s * 0.12, s * 0.22), top);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme().accent);
    painter.drawPath(drop);
    painter.setBrush(QColor(255, 255, 255, 150));
    painter.drawEllipse(centre + QPointF(-r * 0.4, -r * 0.2), r * 0.18, r * 0.26);
    painter.restore();
}

void drawWordmark(QPainter &painter, const QRectF &box, qreal pixels)
{
    const qreal split = box.width() * 0.58;
    drawText(painter, QRectF(box.left(), box.top(), split, box.height()), QStringLiteral("SAMPLE"), uiFont(pixels),
             theme().text, Qt::AlignRight | Qt::AlignVCenter);
    drawText(painter, QRectF(box.left() + split, box.top(), box.width() - split, box.height()), QStringLiteral("DESK"),
             uiFont(pixels), theme().accent, Qt::AlignLeft | Qt::AlignVCenter);
}

Picture splash()
{
    const Theme &t = theme();
    QImage image = canvas(splashWidth, splashHeight, QColor(14, 18, 22));
    QPainter painter;
    beginPainting(painter, image);
    painter.setPen(QPen(t.panelBorder, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1, 1, splashWidth - 2, splashHeight - 2));

    drawOilDrop(painter, QRectF(150, 92, 80, 96));
    drawWordmark(painter, QRectF(235, 96, 360, 70), 56);
    drawText(painter, QRectF(240, 164, 350, 28), QStringLiteral("OIL ANALYSIS  \u00B7  BENCH STATION"), uiFont(17),
             QColor(190, 198, 206), Qt::AlignLeft | Qt::AlignVCenter);

    // Reference bottles along the bottom, from clean to heavy.
    const Deposit deposits[] = {Deposit::None, Deposit::WhiteMetal, Deposit::Babbitt, Deposit::Silt,
                                Deposit::Material, Deposit::Water};
    qreal x = 90;
    int grade = 0;
    for (const Deposit deposit : deposits) {
        drawBottomView(painter, QPointF(x, 300), 42, deposit, grade, 1.4);
        x += 108;
        grade = std::min(6, grade + 1);
    }
    drawText(painter, QRectF(0, 360, splashWidth, 44), QStringLiteral("Touch Login to begin"), uiFont(18, false),
             QColor(170, 178, 186));
    painter.end();
    return {QStringLiteral("login_splash.jpg"), image};
}

// Banner pictures lie on the banner's panel and take its colour around them.
QImage onPanel(QSize size)
{
    return canvas(size.width(), size.height(), theme().panel);
}

Picture loginPicture()
{
    QImage image = symbolButton(QSize(60, 56), faceFor(Look::Off), QStringLiteral("LOG OUT"), symbols::person,
                                Arrangement::Stacked, 10);
    // symbolButton leaves the window colour in the corners; repaint them for the panel.
    QImage framed = onPanel(image.size());
    QPainter painter;
    beginPainting(painter, framed);
    QPainterPath face;
    face.addRoundedRect(QRectF(0, 0, 60, 56), 8, 8);
    painter.setClipPath(face);
    painter.drawImage(0, 0, image);
    painter.end();
    return {QStringLiteral("hdr_login.jpg"), framed};
}

Picture logo()
{
    QImage image = onPanel(QSize(150, 56));
    QPainter painter;
    beginPainting(painter, image);
    drawOilDrop(painter, QRectF(2, 6, 34, 44));
    drawWordmark(painter, QRectF(34, 6, 114, 28), 22);
    drawText(painter, QRectF(40, 34, 106, 16), QStringLiteral("OIL ANALYSIS"), uiFont(11), QColor(176, 186, 196));
    painter.end();
    return {QStringLiteral("hdr_logo.jpg"), image};
}

Picture isoBadge()
{
    const Theme &t = theme();
    QImage image = onPanel(QSize(64, 56));
    QPainter painter;
    beginPainting(painter, image);
    // A seal: a notched accent rim around the badge.
    const QPointF c(32, 28);
    QPolygonF rim;
    for (int k = 0; k < 32; ++k) {
        const qreal r = (k % 2) ? 24.5 : 27;
        const qreal a = k * M_PI / 16;
        rim << c + QPointF(r * std::cos(a), r * std::sin(a));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(t.accent);
    painter.drawPolygon(rim);
    painter.setPen(QPen(t.ink, 1.5));
    painter.drawEllipse(c, 21, 21);
    drawText(painter, QRectF(12, 13, 40, 20), QStringLiteral("ISO"), uiFont(18), t.ink);
    drawText(painter, QRectF(14, 32, 36, 11), QStringLiteral("DOCS"), uiFont(9), t.ink);
    painter.end();
    return {QStringLiteral("hdr_iso.jpg"), image};
}

} // namespace

void addBrandingPictures(PictureList &pictures)
{
    pictures.push_back(splash());
    pictures.push_back(loginPicture());
    pictures.push_back(logo());
    pictures.push_back(isoBadge());
}

} // namespace sd::assets
