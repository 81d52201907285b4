/*
 * Paints the sample-bottle pictures: a bottom view showing what has settled, a side view against a
 * striped card, and smell symbols. drawBottomView scales a fixed design disc onto the requested
 * radius, paints glass and oil, clips to the oil and passes to drawDeposit, which picks a particle
 * painter for the Deposit kind. Each particle painter takes its count from a grade table and its
 * positions from a Scatter with a fixed seed, so the same arguments give the same picture on every
 * call. drawSideView and drawSmellSymbol share only drawVapour and the seeding scheme with that
 * path. Each public function saves and restores the painter, so the caller's pen, brush, transform
 * and clip are kept.
 */
#include "BottleArt.h"

#include "Canvas.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace sd::assets {

namespace {

// The bottom view is laid out in a disc of this radius and scaled to fit.
constexpr qreal designRadius = 84;
// Deposits are clipped to this disc, which sits 8 design units inside the glass rim.
constexpr qreal oilRadius = 76;
// With particles centred at most 71 from the middle, small particles stay inside the 76-unit oil;
// larger kinds shrink this further.
constexpr qreal spread = oilRadius - 5; // particles keep off the glass edge

using Grades = std::array<int, 7>;

// How many particles each grade shows; neighbouring grades differ by far more
// than the eye's tolerance (roughly doubling at the light end).
constexpr Grades flakeCounts{0, 6, 14, 28, 50, 85, 140};
constexpr Grades siltCounts{0, 45, 110, 200, 330, 520, 800};
constexpr Grades fibreCounts{0, 2, 4, 7, 11, 16, 24};
constexpr Grades grainCounts{0, 5, 12, 24, 42, 70, 110};
constexpr Grades blobCounts{0, 2, 4, 7, 11, 16, 24};
constexpr Grades dropletCounts{0, 5, 14, 26, 30, 34, 38};
// Only grades 4 to 6 get a pool of free water, with radii in design units; pools are not scaled by
// boost.
constexpr Grades poolRadii{0, 0, 0, 0, 20, 38, 58};

// Grades outside 0..6 are clamped. Dividing by boost squared keeps the covered area roughly
// constant as particles grow. For example, grade 3 flakes at boost 1.4 give 28 / 1.96 = 14.3,
// rounded to 14.
int gradedCount(const Grades &grades, int grade, qreal boost)
{
    const int n = grades[std::clamp(grade, 0, 6)];
    if (n == 0)
        return 0;
    // A grade with any particles shows at least one. Fibres at grade 1 with boost 3 give 2 / 9 =
    // 0.22, which rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::lround(n / (boost * boost))));
}

// Each kind of particle has its own fixed seed; as particles are made one
// after another, a lower grade draws exactly the first particles of a higher.
std::uint64_t seedFor(Deposit deposit, int stream = 0)
{
    // Kind and stream both change the seed, so grains, fibres and the pool outline of one deposit
    // use independent random sequences.
    return 0x5A3D1E00ULL + static_cast<std::uint64_t>(deposit) * 7919 + static_cast<std::uint64_t>(stream) * 104729;
}

// Builds an irregular blob from the scatter's next draws, which advance the shared sequence for
// the particles that follow.
QPolygonF roughPolygon(Scatter &scatter, const QPointF &at, qreal size)
{
    // The uniform draw is below 1, so there are 5, 6 or 7 corners.
    const int corners = 5 + static_cast<int>(scatter.uniform() * 3);
    const qreal turn = scatter.between(0, 2 * M_PI);
    QPolygonF polygon;
    for (int k = 0; k < corners; ++k) {
        const qreal angle = turn + k * 2 * M_PI / corners;
        // Each corner lies between 55% and 100% of size from the centre, which gives the jagged,
        // uneven outline.
        const qreal r = size * scatter.between(0.55, 1.0);
        polygon << at + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return polygon;
}

// Used by both metal kinds; the two use different seeds, so their layouts differ. base is the
// flake colour and edge its outline.
void drawFlakes(QPainter &painter, Deposit deposit, int grade, qreal boost, const QColor &base, const QColor &edge)
{
    Scatter scatter(seedFor(deposit));
    const int count = gradedCount(flakeCounts, grade, boost);
    for (int i = 0; i < count; ++i) {
        const QPointF at = scatter.inDisc({}, spread);
        const qreal size = scatter.between(3.0, 6.0) * boost;
        // The shade lies between -28 and 28, truncated toward zero, so lighter() gets a factor of
        // 72 to 128; factors below 100 darken the flake.
        const int shade = static_cast<int>(scatter.between(-28, 28));
        const QPolygonF flake = roughPolygon(scatter, at, size);
        painter.setPen(QPen(edge, 0.8 * boost));
        painter.setBrush(base.lighter(100 + shade));
        painter.drawPolygon(flake);
        // A glint on the facing side of the flake.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        // The glint sits up and to the left of the centre, on the side where the oil gradient is
        // lightest.
        painter.drawEllipse(at + QPointF(-size * 0.25, -size * 0.25), size * 0.22, size * 0.22);
    }
}

// Silt is many tiny, partly transparent dark dots. The pen is cleared once because nothing inside
// the loop changes it.
void drawSilt(QPainter &painter, int grade, qreal boost)
{
    Scatter scatter(seedFor(Deposit::Silt));
    const int count = gradedCount(siltCounts, grade, boost);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at = scatter.inDisc({}, spread);
        const qreal r = scatter.between(1.1, 2.1) * boost;
        const int alpha = static_cast<int>(scatter.between(150, 235));
        painter.setBrush(QColor(52, 42, 32, alpha));
        painter.drawEllipse(at, r, r);
    }
}

// Stream 1 keeps grains apart from the flake and silt sequence of the same kind. About 70% of
// grains take the dark colour.
void drawGrains(QPainter &painter, Deposit deposit, const Grades &grades, int grade, qreal boost, const QColor &dark,
                const QColor &light)
{
    Scatter scatter(seedFor(deposit, 1));
    const int count = gradedCount(grades, grade, boost);
    for (int i = 0; i < count; ++i) {
        const QPointF at = scatter.inDisc({}, spread);
        const qreal size = scatter.between(2.0, 4.2) * boost;
        const QColor colour = scatter.uniform() < 0.7 ? dark : light;
        const QPolygonF grain = roughPolygon(scatter, at, size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(grain);
    }
}

// Each fibre is a cubic curve whose two control points bend to opposite sides of the straight
// line, giving a gentle S. bend sets the strength and sign of that bend.
void drawFibres(QPainter &painter, int grade, qreal boost)
{
    Scatter scatter(seedFor(Deposit::Material, 2));
    const int count = gradedCount(fibreCounts, grade, boost);
    for (int i = 0; i < count; ++i) {
        // Start points stay 10 units further in because fibres reach up to 20 × boost units out
        // from their start.
        const QPointF start = scatter.inDisc({}, spread - 10);
        const qreal angle = scatter.between(0, 2 * M_PI);
        const qreal length = scatter.between(9, 20) * boost;
        const qreal bend = scatter.between(-0.8, 0.8);
        const QPointF direction(std::cos(angle), std::sin(angle));
        const QPointF normal(-direction.y(), direction.x());
        QPainterPath fibre(start);
        fibre.cubicTo(start + direction * length * 0.33 + normal * bend * length * 0.3,
                      start + direction * length * 0.66 - normal * bend * length * 0.3, start + direction * length);
        painter.setPen(QPen(QColor(48, 48, 52), 1.7 * boost, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(fibre);
    }
}

// Precipitate is soft pale sludge: a few large radial-gradient blobs, kept 8 units further from
// the edge because of their size.
void drawPrecipitate(QPainter &painter, int grade, qreal boost)
{
    Scatter scatter(seedFor(Deposit::Precipitate));
    const int count = gradedCount(blobCounts, grade, boost);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at = scatter.inDisc({}, spread - 8);
        const qreal r = scatter.between(12, 24) * boost;
        QRadialGradient sludge(at, r);
        sludge.setColorAt(0.0, QColor(238, 230, 212, 225));
        sludge.setColorAt(0.6, QColor(226, 214, 190, 175));
        // Alpha falls to 0 at the rim, so blobs have no hard edge and blend where they overlap.
        sludge.setColorAt(1.0, QColor(220, 205, 175, 0));
        painter.setBrush(sludge);
        painter.drawEllipse(at, r, r);
    }
}

// A wobbly closed ring of 36 points. The seed is fixed, so a pool keeps the same shape at every
// grade and only its size changes.
QPolygonF poolOutline(qreal radius, const QPointF &centre)
{
    Scatter scatter(seedFor(Deposit::Water, 3));
    const qreal phase = scatter.between(0, 2 * M_PI);
    QPolygonF outline;
    constexpr int points = 36;
    for (int k = 0; k < points; ++k) {
        const qreal angle = k * 2 * M_PI / points;
        // The radius varies by ±10% with three lobes plus ±4% jitter, so points lie between 0.86
        // and 1.14 of radius. At grade 6 that reaches about 66 units from a centre that is itself
        // offset, and the oil clip trims the overflow.
        const qreal r = radius * (1 + 0.10 * std::sin(3 * angle + phase) + scatter.between(-0.04, 0.04));
        outline << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return outline;
}

// The gradient centre is shifted up and left of the droplet so it looks lit from the same side as
// the oil. The outline width never falls below 0.8.
void drawDroplet(QPainter &painter, const QPointF &at, qreal r)
{
    QRadialGradient body(at + QPointF(-r * 0.3, -r * 0.3), r * 1.3);
    body.setColorAt(0, QColor(235, 248, 255, 235));
    body.setColorAt(1, QColor(150, 200, 235, 225));
    painter.setPen(QPen(QColor(70, 120, 170), std::max(0.8, r * 0.18)));
    painter.setBrush(body);
    painter.drawEllipse(at, r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(at + QPointF(-r * 0.35, -r * 0.35), r * 0.28, r * 0.28);
}

// The pool is drawn first so droplets land on top of it. The pool is centred off the middle at (6,
// 10).
void drawWater(QPainter &painter, int grade, qreal boost)
{
    const qreal pool = poolRadii[std::clamp(grade, 0, 6)];
    if (pool > 0) {
        const QPolygonF outline = poolOutline(pool, QPointF(6, 10));
        painter.setPen(QPen(QColor(60, 115, 170), 2));
        painter.setBrush(QColor(165, 210, 240, 215));
        painter.drawPolygon(outline);
        painter.setPen(QPen(QColor(255, 255, 255, 170), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        const QRectF shine(6 - pool * 0.7, 10 - pool * 0.7, pool * 1.4, pool * 1.4);
        // Qt arc angles are in sixteenths of a degree, measured anticlockwise from three o'clock,
        // so this draws the shine from 100° to 170°, on the pool's upper left.
        painter.drawArc(shine, 100 * 16, 70 * 16);
    }
    // Droplets use stream 0 and the pool stream 3, so adding the pool at grade 4 does not move the
    // droplets that lower grades show.
    Scatter scatter(seedFor(Deposit::Water));
    const int count = gradedCount(dropletCounts, grade, boost);
    for (int i = 0; i < count; ++i) {
        const QPointF at = scatter.inDisc({}, spread - 4);
        const qreal r = scatter.between(3.0, 7.0) * boost;
        drawDroplet(painter, at, r);
    }
}

// Deposit::None draws nothing, which leaves plain oil.
void drawDeposit(QPainter &painter, Deposit deposit, int grade, qreal boost)
{
    switch (deposit) {
    case Deposit::None:
        break;
    case Deposit::WhiteMetal:
        drawFlakes(painter, deposit, grade, boost, QColor(214, 220, 226), QColor(70, 76, 84));
        break;
    case Deposit::Babbitt:
        drawFlakes(painter, deposit, grade, boost, QColor(250, 214, 60), QColor(96, 62, 10));
        break;
    case Deposit::Precipitate:
        drawPrecipitate(painter, grade, boost);
        break;
    case Deposit::Silt:
        drawSilt(painter, grade, boost);
        break;
    case Deposit::Material:
        // Material layers dark and light grains under the fibres. Each uses its own seeded stream,
        // so the order changes only what is on top.
        drawGrains(painter, deposit, grainCounts, grade, boost, QColor(36, 32, 30), QColor(96, 84, 70));
        drawFibres(painter, grade, boost);
        break;
    case Deposit::Dirt:
        // Dirt reuses the silt table with a boost 1.6 times larger, giving bigger and fewer
        // grains. At grade 1 and boost 1 that is 45 / 2.56, rounded to 18.
        drawGrains(painter, deposit, siltCounts, grade, boost * 1.6, QColor(104, 66, 30), QColor(66, 44, 24));
        break;
    case Deposit::Water:
        drawWater(painter, grade, boost);
        break;
    }
}

// Three rising wavy lines: the vapour of a smell.
void drawVapour(QPainter &painter, const QRectF &box, const QColor &colour, qreal width)
{
    // Sets the pen and brush on the caller's painter without saving them; the callers here restore
    // the painter afterwards.
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        // The three lines stand at 25%, 50% and 75% of the box width.
        const qreal x = box.left() + box.width() * (0.25 + 0.25 * k);
        const qreal a = box.width() * 0.07;
        const qreal h = box.height();
        QPainterPath wave(QPointF(x, box.bottom()));
        // Each line is two cubic halves that bulge to opposite sides by 7% of the box width,
        // rising from the box bottom to its top.
        wave.cubicTo(x + a, box.bottom() - h * 0.17, x + a, box.bottom() - h * 0.33, x, box.bottom() - h * 0.5);
        wave.cubicTo(x - a, box.bottom() - h * 0.67, x - a, box.bottom() - h * 0.83, x, box.top());
        painter.drawPath(wave);
    }
}

} // namespace

// grade and boost work in design units before scaling, so grades look the same at any drawn
// radius.
void drawBottomView(QPainter &painter, const QPointF &centre, qreal radius, Deposit deposit, int grade, qreal boost)
{
    painter.save();
    painter.translate(centre);
    // Maps the ±84 design disc onto the requested radius; a radius of 42 scales by 0.5.
    painter.scale(radius / designRadius, radius / designRadius);

    // The thick glass of the bottom, then the oil seen through it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(188, 194, 198));
    painter.drawEllipse(QPointF(), designRadius, designRadius);
    // The gradient is centred up and left and runs past the oil edge, so the oil shades from light
    // amber at the upper left to dark at the lower right.
    QRadialGradient oil(QPointF(-14, -16), oilRadius * 1.25);
    oil.setColorAt(0, QColor(236, 182, 78));
    oil.setColorAt(1, QColor(166, 100, 28));
    painter.setBrush(oil);
    painter.drawEllipse(QPointF(), oilRadius, oilRadius);

    QPainterPath inside;
    inside.addEllipse(QPointF(), oilRadius, oilRadius);
    // Deposits are drawn clipped to the oil disc, so pools and particles near the edge never paint
    // over the glass rim.
    painter.setClipPath(inside);
    drawDeposit(painter, deposit, grade, boost);
    // Clipping is cleared before the reflection and rims, which lie on or outside the oil edge.
    painter.setClipping(false);

    // Reflections on the glass, and its outer edge.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 5, Qt::SolidLine, Qt::RoundCap));
    // A translucent highlight arc from 105° to 165°, 8 units inside the oil edge, on the upper
    // left where the oil is lit.
    painter.drawArc(QRectF(-oilRadius + 8, -oilRadius + 8, 2 * oilRadius - 16, 2 * oilRadius - 16), 105 * 16, 60 * 16);
    painter.setPen(QPen(QColor(84, 90, 96), 2));
    painter.drawEllipse(QPointF(), designRadius - 1, designRadius - 1);
    painter.setPen(QPen(QColor(120, 126, 132), 1));
    painter.drawEllipse(QPointF(), oilRadius, oilRadius);
    painter.restore();
}

// The card is drawn first and each liquid is laid over it with its own opacity, so the liquid
// decides how much of the stripes shows through.
void drawSideView(QPainter &painter, const QRectF &area, Liquid liquid)
{
    painter.save();
    // The striped card behind the bottle: sharp through clear oil, blurred
    // through haze, hidden by milk.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(236, 236, 230));
    painter.drawRect(area);
    painter.setBrush(QColor(24, 24, 24));
    // Dark stripes 3.5 px wide every 9 px across the whole area.
    for (qreal x = area.left() + 4; x < area.right() - 2; x += 9)
        painter.drawRect(QRectF(x, area.top(), 3.5, area.height()));

    const qreal bodyWidth = area.width() * 0.58;
    // The body spans 58% of the width and runs from 22% to 94% of the height. The neck runs from
    // 13% to 24%, overlapping the body top.
    const QRectF body(area.center().x() - bodyWidth / 2, area.top() + area.height() * 0.22, bodyWidth,
                      area.height() * 0.72);
    const QRectF neck(area.center().x() - bodyWidth * 0.26, area.top() + area.height() * 0.13, bodyWidth * 0.52,
                      area.height() * 0.11);
    // The cap is the neck widened by 5% of the body width on each side, raised by 8% of the area
    // height, and cut to the neck's upper part.
    const QRectF cap(neck.adjusted(-bodyWidth * 0.05, -area.height() * 0.08, bodyWidth * 0.05, -neck.height() * 0.45));
    QPainterPath bottle;
    bottle.addRoundedRect(body, bodyWidth * 0.14, bodyWidth * 0.14);
    bottle.addRect(neck);
    // simplified() merges the overlapping neck and body into one outline, so the stroke later
    // shows no seam where they meet.
    bottle = bottle.simplified();

    // The liquid surface is 12% of the body height below the body top. The fill is the rectangle
    // below it cut to the bottle shape, so it follows the rounded corners.
    const qreal level = body.top() + body.height() * 0.12;
    const QRectF fluid(body.left(), level, body.width(), body.bottom() - level);
    QPainterPath fill;
    fill.addRect(fluid);
    fill = fill.intersected(bottle);

    // Amber at alpha 150 leaves the card stripes clearly visible through clear oil.
    const QColor amber(204, 132, 30, 150);
    switch (liquid) {
    case Liquid::Clear:
        painter.setBrush(amber);
        painter.drawPath(fill);
        break;
    // Hazy is amber under a pale wash plus 160 fixed-seed specks clipped to the liquid, which
    // softens the stripes without hiding them.
    case Liquid::Hazy: {
        painter.setBrush(amber);
        painter.drawPath(fill);
        painter.setBrush(QColor(240, 232, 214, 165));
        painter.drawPath(fill);
        Scatter scatter(seedFor(Deposit::None, 4));
        painter.setClipPath(fill);
        for (int i = 0; i < 160; ++i) {
            const QPointF at(scatter.between(fluid.left(), fluid.right()), scatter.between(fluid.top(), fluid.bottom()));
            painter.setBrush(QColor(255, 250, 240, 120));
            painter.drawEllipse(at, 1.6, 1.6);
        }
        painter.setClipping(false);
        break;
    }
    // Near-opaque cream hides the stripes completely.
    case Liquid::Milky:
        painter.setBrush(QColor(240, 234, 218, 252));
        painter.drawPath(fill);
        break;
    case Liquid::Layered: {
        painter.setBrush(amber);
        painter.drawPath(fill);
        // The lower 45% of the liquid gets a denser tan layer, cut to the bottle, with a dark line
        // marking the boundary.
        const qreal boundary = fluid.top() + fluid.height() * 0.55;
        QPainterPath lower;
        lower.addRect(QRectF(fluid.left(), boundary, fluid.width(), fluid.bottom() - boundary));
        lower = lower.intersected(bottle);
        painter.setBrush(QColor(214, 192, 148, 245));
        painter.drawPath(lower);
        painter.setPen(QPen(QColor(110, 70, 20), 2));
        painter.drawLine(QPointF(fluid.left() + 1, boundary), QPointF(fluid.right() - 1, boundary));
        painter.setPen(Qt::NoPen);
        break;
    }
    // Glycol is a greenish fill with 14 fixed-seed beads in the lowest 35% of the liquid, clipped
    // so none crosses the glass.
    case Liquid::Glycol: {
        painter.setBrush(QColor(150, 168, 40, 170));
        painter.drawPath(fill);
        Scatter scatter(seedFor(Deposit::None, 5));
        painter.setClipPath(fill);
        for (int i = 0; i < 14; ++i) {
            const QPointF at(scatter.between(fluid.left() + 6, fluid.right() - 6),
                             fluid.bottom() - scatter.between(4, fluid.height() * 0.35));
            const qreal r = scatter.between(3, 7);
            painter.setPen(QPen(QColor(20, 90, 70), 1.2));
            painter.setBrush(QColor(70, 190, 150, 230));
            painter.drawEllipse(at, r, r);
        }
        painter.setClipping(false);
        painter.setPen(Qt::NoPen);
        break;
    }
    }

    // Glass outline, a highlight down the side, and the cap.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 110), 4, Qt::SolidLine, Qt::RoundCap));
    // The highlight runs down the body at 14% of its width from the left, the same as the corner
    // radius, so it starts where the side turns straight.
    painter.drawLine(QPointF(body.left() + bodyWidth * 0.14, body.top() + 10),
                     QPointF(body.left() + bodyWidth * 0.14, body.bottom() - 12));
    painter.setPen(QPen(QColor(60, 66, 72), 2));
    painter.drawPath(bottle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 30, 34));
    painter.drawRoundedRect(cap, 3, 3);
    painter.restore();
}

// Symbols are laid out in the largest square centred in box, so a wide box leaves space at the
// sides rather than stretching the symbol.
void drawSmellSymbol(QPainter &painter, const QRectF &box, Smell smell, const QColor &colour)
{
    const qreal s = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const QPointF c = square.center();
    painter.save();
    switch (smell) {
    case Smell::Ammonia: {
        drawVapour(painter, QRectF(square.left(), square.top(), s, s * 0.42), colour, s * 0.05);
        // The letters are right-aligned in the left 82% of the square, and the smaller "3" sits
        // just right of them and lower, as a subscript.
        const QRectF letters(square.left(), square.top() + s * 0.45, s * 0.82, s * 0.5);
        drawText(painter, letters, QStringLiteral("NH"), uiFont(s * 0.42), colour, Qt::AlignRight | Qt::AlignVCenter);
        drawText(painter, QRectF(letters.right() + 1, letters.top() + s * 0.2, s * 0.18, s * 0.3), QStringLiteral("3"),
                 uiFont(s * 0.26), colour, Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case Smell::Burnt: {
        QPainterPath flame(QPointF(c.x(), square.top()));
        flame.cubicTo(c.x() + s * 0.10, square.top() + s * 0.25, c.x() + s * 0.42, square.top() + s * 0.45,
                      c.x() + s * 0.30, square.top() + s * 0.78);
        flame.cubicTo(c.x() + s * 0.22, square.bottom(), c.x() - s * 0.22, square.bottom(), c.x() - s * 0.30,
                      square.top() + s * 0.78);
        flame.cubicTo(c.x() - s * 0.38, square.top() + s * 0.55, c.x() - s * 0.08, square.top() + s * 0.35, c.x(),
                      square.top());
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(flame);
        // Scales the flame to 50% of its width and 55% of its height about its bottom centre, so
        // the yellow inner flame shares the outer flame's base.
        QTransform inner;
        inner.translate(c.x(), square.bottom());
        inner.scale(0.5, 0.55);
        inner.translate(-c.x(), -square.bottom());
        painter.setBrush(QColor(255, 236, 120));
        painter.drawPath(inner.map(flame));
        break;
    }
    case Smell::Freon: {
        painter.setPen(QPen(colour, s * 0.06, Qt::SolidLine, Qt::RoundCap));
        for (int k = 0; k < 6; ++k) {
            painter.save();
            painter.translate(c);
            // Six spokes 60° apart, each with a pair of side branches, make a six-armed star. The
            // per-spoke save and restore stops the rotations from adding up.
            painter.rotate(k * 60);
            painter.drawLine(QPointF(0, 0), QPointF(0, -s * 0.46));
            painter.drawLine(QPointF(0, -s * 0.28), QPointF(s * 0.12, -s * 0.40));
            painter.drawLine(QPointF(0, -s * 0.28), QPointF(-s * 0.12, -s * 0.40));
            painter.restore();
        }
        break;
    }
    case Smell::Solvent: {
        QPainterPath flask;
        flask.moveTo(c.x() - s * 0.10, square.top() + s * 0.22);
        flask.lineTo(c.x() - s * 0.10, square.top() + s * 0.45);
        flask.lineTo(c.x() - s * 0.36, square.bottom() - s * 0.04);
        flask.lineTo(c.x() + s * 0.36, square.bottom() - s * 0.04);
        flask.lineTo(c.x() + s * 0.10, square.top() + s * 0.45);
        flask.lineTo(c.x() + s * 0.10, square.top() + s * 0.22);
        QPainterPath liquidPart;
        // Only the part of the flask below 66% of the square's height is filled, as translucent
        // liquid, before the outline is stroked over it.
        liquidPart.addRect(QRectF(square.left(), square.top() + s * 0.66, s, s));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(colour.red(), colour.green(), colour.blue(), 150));
        painter.drawPath(flask.intersected(liquidPart));
        painter.setPen(QPen(colour, s * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(flask);
        drawVapour(painter, QRectF(c.x() - s * 0.2, square.top(), s * 0.4, s * 0.18), colour, s * 0.035);
        break;
    }
    case Smell::Other:
        painter.setPen(QPen(colour, s * 0.06));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, s * 0.44, s * 0.44);
        drawText(painter, square.adjusted(s * 0.15, s * 0.12, -s * 0.15, -s * 0.12), QStringLiteral("?"),
                 uiFont(s * 0.62), colour);
        break;
    case Smell::Any: {
        // Vapour rising from an open bottle.
        const QRectF jar(c.x() - s * 0.22, square.top() + s * 0.55, s * 0.44, s * 0.42);
        painter.setPen(QPen(colour, s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // The jar's top edge is at 55% of the square, a little under the vapour box, which ends at
        // 48%.
        painter.drawRoundedRect(jar, s * 0.06, s * 0.06);
        drawVapour(painter, QRectF(c.x() - s * 0.3, square.top(), s * 0.6, s * 0.48), colour, s * 0.06);
        break;
    }
    }
    painter.restore();
}

} // namespace sd::assets
