#pragma once

// The sample bottle as the reference pictures and the field buttons show it:
// seen from below on the light table with what has settled on its bottom, or
// from the side in front of a striped card that shows how clear the oil is.

#include <QPainter>
#include <QPointF>
#include <QRectF>

namespace sd::assets {

// What lies on the bottom of the bottle. Material is the mix of fibres and
// grains of the debris and dirt references; Dirt alone is the fine brown
// grit of the dirt button.
enum class Deposit { None, WhiteMetal, Babbitt, Precipitate, Silt, Material, Dirt, Water };

// Grades run from 0 (none) to 6 (heavy); every grade shows all that the
// grade below shows and more. `boost` enlarges the particles (and thins them
// out to keep the covered share) for small drawings such as button icons.
void drawBottomView(QPainter &painter, const QPointF &centre, qreal radius, Deposit deposit, int grade,
                    qreal boost = 1.0);

enum class Liquid { Clear, Layered, Milky, Hazy, Glycol };

void drawSideView(QPainter &painter, const QRectF &area, Liquid liquid);

enum class Smell { Ammonia, Burnt, Freon, Solvent, Other, Any };

// A symbol for a smell, in `colour`, filling `box`.
void drawSmellSymbol(QPainter &painter, const QRectF &box, Smell smell, const QColor &colour);

} // namespace sd::assets
