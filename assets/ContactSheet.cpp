/*
 * Lays the pictures out in a grid of six columns, each cell 320 pixels wide and 270 high: a
 * thumbnail area above a two-line caption of file name and original size. Cells fill row by row in
 * list order, and each thumbnail is centred in its area inside a thin grey frame.
 */
#include "ContactSheet.h"

#include "Canvas.h"

#include <algorithm>

namespace sd::assets {

namespace {

constexpr int columns = 6;
constexpr int cellWidth = 320;
constexpr int thumbHeight = 230;
constexpr int nameHeight = 40;
constexpr int margin = 12;

// Small icons are shown twice their size so their details can be judged;
// large pictures are shrunk to the cell.
QImage thumbnail(const QImage &image)
{
    // The room a thumbnail may take is 296 x 218. A 60 x 56 icon fits twice over and becomes 120 x
    // 112, an 800 x 600 picture shrinks to 290 x 218, and sizes in between stay as they are.
    const QSize box(cellWidth - 2 * margin, thumbHeight - margin);
    QSize size = image.size();
    if (size.width() * 2 <= box.width() && size.height() * 2 <= box.height())
        size *= 2;
    else if (size.width() > box.width() || size.height() > box.height())
        size = size.scaled(box, Qt::KeepAspectRatio);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage contactSheet(const PictureList &pictures)
{
    // Rounds up, so 13 pictures give 3 rows; the max below keeps an empty list from giving a sheet
    // of zero height.
    const int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    const int cellHeight = thumbHeight + nameHeight;
    QImage sheet = canvas(columns * cellWidth, std::max(1, rows) * cellHeight, QColor(24, 26, 28));
    QPainter painter;
    beginPainting(painter, sheet);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int left = static_cast<int>(i % columns) * cellWidth;
        const int top = static_cast<int>(i / columns) * cellHeight;
        const QImage thumb = thumbnail(pictures[i].image);
        const QPoint at(left + (cellWidth - thumb.width()) / 2, top + margin + (thumbHeight - margin - thumb.height()) / 2);
        painter.drawImage(at, thumb);
        painter.setPen(QColor(70, 74, 78));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(at, thumb.size()).adjusted(-1, -1, 0, 0));
        const QString caption = QStringLiteral("%1\n%2 x %3")
                                    .arg(pictures[i].name)
                                    .arg(pictures[i].image.width())
                                    .arg(pictures[i].image.height());
        drawText(painter, QRectF(left + 4, top + thumbHeight + 2, cellWidth - 8, nameHeight - 6), caption,
                 uiFont(14, false), QColor(230, 230, 230));
    }
    painter.end();
    return sheet;
}

} // namespace sd::assets
