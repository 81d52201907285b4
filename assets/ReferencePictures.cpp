// The reference bottle pictures of the rating panel: one per code of each
// rating scale, under the names the panel loads them by. Each shows its field
// at the top, the bottle in the middle and, in the band at the bottom, the
// grade in words with pips (graded scales) or its code (the others), so that
// neighbouring grades are told apart at a glance.

#include "BottleArt.h"
#include "Canvas.h"
#include "Picture.h"

#include <functional>

namespace sd::assets {

namespace {

// Twice the 1785 x 1665 twips (119 x 111 pixels) of the panel's design; the
// station draws them at least 130 logical pixels wide, so every text, 22
// pixels or more here, stands at least 12 logical pixels tall.
constexpr int pictureWidth = 238;
constexpr int pictureHeight = 222;
constexpr qreal smallestText = 22;
// The three boxes stack down the picture: tag from 0 to 25, art from 25 to 185, band from 186 to
// 222. The band therefore ends exactly at pictureHeight (186 + 36 = 222), with one row of
// background between art and band.
const QRectF tagBox(6, 0, 226, 25);
const QRectF artBox(0, 25, pictureWidth, 160);
const QRectF bandBox(0, 186, pictureWidth, 36);

const QColor background(34, 38, 42);
const QColor bandColour(14, 18, 22);
const QColor tagColour(176, 182, 188);

// What the band at the bottom says.
struct Caption
{
    QString words;
    int pips = -1;  // grade 1 to 6 on a graded scale, -1 otherwise
    QString code;   // code of a scale without grades
    // True for the no-deposit pictures, whose band shows a check mark instead of pips or a code.
    // drawCaption tests pips first, so a caption with positive pips never shows the check mark.
    bool normal = false;
};

// Draws six boxes right-aligned in the band, 8 pixels in from its right edge, filling the first
// `grade` in the accent colour and leaving the rest outlined grey. The left edge is 238 - 8 - 6 *
// 9 - 5 * 3 = 161, so the pips span 161 to 230. A grade above 6 fills all six; 0 or less fills
// none.
void drawPips(QPainter &painter, int grade)
{
    constexpr qreal pipWidth = 9;
    constexpr qreal gap = 3;
    constexpr int count = 6;
    qreal left = bandBox.right() - 8 - count * pipWidth - (count - 1) * gap;
    for (int i = 1; i <= count; ++i) {
        const QRectF pip(left, bandBox.top() + 10, pipWidth, bandBox.height() - 20);
        painter.setPen(QPen(i <= grade ? theme().accent : QColor(110, 116, 122), 1.2));
        painter.setBrush(i <= grade ? theme().accent : Qt::transparent);
        // Insetting by half the 1.2-pixel pen width keeps the outline inside the 9-pixel pip.
        painter.drawRect(pip.adjusted(0.6, 0.6, -0.6, -0.6));
        left += pipWidth + gap;
    }
}

// Paints the band, then the words at its left and one marker at its right: pips when pips is
// positive, else a check mark when normal is set, else the code, right-aligned. The marker box
// spans x 154 to 230; the check mark is the 24-pixel square at (204, 192).
void drawCaption(QPainter &painter, const Caption &caption)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(bandColour);
    painter.drawRect(bandBox);
    const QRectF words(bandBox.left() + 6, bandBox.top() + 2, 150, bandBox.height() - 4);
    drawText(painter, words, caption.words, uiFont(smallestText), theme().text, Qt::AlignLeft | Qt::AlignVCenter);
    const QRectF marker(bandBox.right() - 84, bandBox.top() + 4, 76, bandBox.height() - 8);
    if (caption.pips > 0)
        drawPips(painter, caption.pips);
    else if (caption.normal)
        drawCheckMark(painter, QRectF(marker.right() - 26, marker.top() + 2, 24, 24), theme().done, 4);
    else
        drawText(painter, marker, caption.code, uiFont(smallestText), theme().accent, Qt::AlignRight | Qt::AlignVCenter);
}

// Builds one picture in a fixed order: background canvas, tag along the top, the caller's art,
// then the caption band last, so the band covers any art that strays below y 186.
Picture referencePicture(const QString &name, const QString &tag, const Caption &caption,
                         const std::function<void(QPainter &)> &drawArt)
{
    QImage image = canvas(pictureWidth, pictureHeight, background);
    QPainter painter;
    beginPainting(painter, image);
    drawText(painter, tagBox, tag, uiFont(smallestText), tagColour, Qt::AlignLeft | Qt::AlignVCenter);
    drawArt(painter);
    drawCaption(painter, caption);
    // The painter is ended before the image is returned, so all drawing on it is finished.
    painter.end();
    return {name, image};
}

// The art for every graded bottom picture: the bottom view centred in artBox at (119, 105) with
// radius 80, showing the deposit at the given grade.
Picture bottomPicture(const QString &name, const QString &tag, const Caption &caption, Deposit deposit, int grade)
{
    // Capturing by reference is enough because referencePicture calls the lambda before it
    // returns.
    return referencePicture(name, tag, caption, [&](QPainter &painter) {
        drawBottomView(painter, artBox.center(), 80, deposit, grade);
    });
}

// The amount scale after NONE, in words that fit the band.
struct Grade
{
    const char *code;
    const char *words;
};
// Six entries in order of growing amount; each entry's position, counted from 1, is the grade
// drawn both in pips and in the bottle, so reordering them changes which picture shows which
// amount.
constexpr Grade amountGrades[] = {
    {"VLITE", "VERY LIGHT"}, {"LIGHT", "LIGHT"},      {"LTMOD", "LIGHT-MOD."},
    {"MODER", "MODERATE"},   {"MDHVY", "MOD.-HEAVY"}, {"HEAVY", "HEAVY"},
};

// Adds six pictures named prefix + code + ".jpg"; for example, prefix BTM_SILT_ with MODER gives
// BTM_SILT_MODER.jpg at grade 4, with four pips and the deposit drawn at grade 4.
void addAmountScale(PictureList &pictures, const QString &prefix, const QString &tag, Deposit deposit)
{
    int grade = 1;
    for (const Grade &g : amountGrades) {
        const QString name = prefix + QLatin1String(g.code) + QStringLiteral(".jpg");
        pictures.push_back(bottomPicture(name, tag, {QLatin1String(g.words), grade, {}, false}, deposit, grade));
        ++grade;
    }
}

// Starts with its own NONE picture (none_0.jpg, check mark, no deposit) and names the graded ones
// by number, mat_1.jpg to mat_6.jpg. It borrows amountGrades only for the words; pips and the
// drawn material share the same grade.
void addMaterialScale(PictureList &pictures)
{
    const QString tag = QStringLiteral("DEBRIS / DIRT");
    pictures.push_back(bottomPicture(QStringLiteral("none_0.jpg"), tag, {QStringLiteral("NONE"), -1, {}, true},
                                     Deposit::None, 0));
    int grade = 1;
    for (const Grade &g : amountGrades) {
        const QString name = QStringLiteral("mat_%1.jpg").arg(grade);
        pictures.push_back(
            bottomPicture(name, tag, {QLatin1String(g.words), grade, {}, false}, Deposit::Material, grade));
        ++grade;
    }
}

void addWaterScale(PictureList &pictures)
{
    struct WaterGrade
    {
        const char *file;
        const char *words;
    };
    constexpr WaterGrade grades[] = {
        {"BTM_WATER_.1.JPG", "0.1 %"}, {"BTM_WATER_.5.JPG", "0.5 %"}, {"BTM_WATER_1.JPG", "1.0 %"},
        {"BTM_WATER_2.JPG", "2.0 %"},  {"BTM_WATER_5.JPG", "5.0 %"},  {"BTM_WATER_10.JPG", "> 10 %"},
    };
    int grade = 1;
    for (const WaterGrade &g : grades) {
        pictures.push_back(bottomPicture(QLatin1String(g.file), QStringLiteral("WATER, FREE OR EMULSIFIED"),
                                         {QLatin1String(g.words), grade, {}, false}, Deposit::Water, grade));
        ++grade;
    }
}

// Odors are not graded: each caption has pips -1 and carries the code, so the band shows the code
// at its right. The art is a dark disc of radius 76 ringed in the odor's colour, with the smell
// symbol in the 96-pixel square at its centre.
void addOdorScale(PictureList &pictures)
{
    struct Odor
    {
        const char *code;
        const char *words;
        Smell smell;
        QColor colour;
    };
    const Odor odors[] = {
        {"AMMON", "AMMONIA", Smell::Ammonia, QColor(120, 200, 255)},
        {"BURNT", "BURNT", Smell::Burnt, QColor(245, 110, 30)},
        {"FREON", "FREON", Smell::Freon, QColor(160, 235, 255)},
        {"SOLVT", "SOLVENT", Smell::Solvent, QColor(196, 150, 255)},
        {"OTHER", "OTHER", Smell::Other, QColor(235, 235, 235)},
    };
    for (const Odor &odor : odors) {
        const QString name = QStringLiteral("BTM_ODOR_%1.JPG").arg(QLatin1String(odor.code));
        // The lambda holds `odor` by reference; that is enough because referencePicture draws with
        // it before the loop moves to the next entry.
        pictures.push_back(referencePicture(name, QStringLiteral("ODOR"),
                                            {QLatin1String(odor.words), -1, QLatin1String(odor.code), false},
                                            [&](QPainter &painter) {
                                                const QPointF c = artBox.center();
                                                painter.setPen(QPen(odor.colour, 3));
                                                painter.setBrush(QColor(50, 56, 62));
                                                painter.drawEllipse(c, 76, 76);
                                                drawSmellSymbol(painter, QRectF(c.x() - 48, c.y() - 48, 96, 96),
                                                                odor.smell, odor.colour);
                                            }));
    }
}

// Four ungraded side-view pictures; the shown code need not match the word in the file name, as
// GLYCL for BTM_APPEAR_GLYCOL.JPG. Each bottle is drawn in artBox inset 40 at each side, 4 at the
// top and 2 at the bottom, a 158 x 154 box from (40, 29).
void addAppearanceScale(PictureList &pictures)
{
    struct Appearance
    {
        const char *file;
        const char *code;
        const char *words;
        Liquid liquid;
    };
    constexpr Appearance appearances[] = {
        {"BTM_APPEAR_LAYRD.JPG", "LAYRD", "LAYERED", Liquid::Layered},
        {"BTM_APPEAR_MILKY.JPG", "MILKY", "MILKY", Liquid::Milky},
        {"BTM_APPEAR_HAZY.JPG", "HAZY", "HAZY", Liquid::Hazy},
        {"BTM_APPEAR_GLYCOL.JPG", "GLYCL", "GLYCOL", Liquid::Glycol},
    };
    for (const Appearance &a : appearances) {
        pictures.push_back(referencePicture(QLatin1String(a.file), QStringLiteral("APPEARANCE (SIDE VIEW)"),
                                            {QLatin1String(a.words), -1, QLatin1String(a.code), false},
                                            [&](QPainter &painter) {
                                                drawSideView(painter, artBox.adjusted(40, 4, -40, -2), a.liquid);
                                            }));
    }
}

} // namespace

// Appends the pictures in a fixed order: the normal picture, the four amount scales (24), material
// (7), odor (5), appearance (4) and water (6), 47 in all.
void addReferencePictures(PictureList &pictures)
{
    // The first picture of every list but debris and dirt; the station asks
    // for it as BTM_NORMAL.jpg and as BTM_NORMAL.JPG, one file found either way.
    pictures.push_back(bottomPicture(QStringLiteral("BTM_NORMAL.jpg"), QStringLiteral("NO DEPOSIT, CLEAR"),
                                     {QStringLiteral("NORMAL"), -1, {}, true}, Deposit::None, 0));
    addAmountScale(pictures, QStringLiteral("BTM_WHITE_METAL_"), QStringLiteral("WHITE METAL"), Deposit::WhiteMetal);
    addAmountScale(pictures, QStringLiteral("BTM_BABBITT_"), QStringLiteral("BABBITT"), Deposit::Babbitt);
    addAmountScale(pictures, QStringLiteral("BTM_PRECIP_"), QStringLiteral("PRECIPITATE"), Deposit::Precipitate);
    addAmountScale(pictures, QStringLiteral("BTM_SILT_"), QStringLiteral("SILT"), Deposit::Silt);
    addMaterialScale(pictures);
    addOdorScale(pictures);
    addAppearanceScale(pictures);
    addWaterScale(pictures);
}

} // namespace sd::assets
