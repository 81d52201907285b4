// The rack screen's pictures: the save icon, the priority icons in their on
// and off states, the all-priorities icon, the navigation buttons, exit, the
// open-rack marker and the category status icons of the slots.

#include "Canvas.h"
#include "Picture.h"
#include "Symbols.h"

namespace sd::assets {

namespace {

// Touch targets: 56 pixels and more are 10 mm even on a 15.6-inch full-HD
// screen, and far more on the 1024 x 768 screens of older benches. The exit,
// the five priority icons and the save icon share the row under the rack,
// which is about 490 pixels wide.
const QSize saveSize(80, 64);
const QSize prioritySize(60, 56);
const QSize navigationSize(64, 56);
const QSize exitSize(60, 56);
// Three status icons side by side fit a 100-pixel slot with the margins the
// rack layout leaves (7 + 3 x 28 + 2 x 2).
const QSize statusSize(28, 24);

void addSaveIcons(PictureList &pictures)
{
    pictures.push_back({QStringLiteral("bttn_save_idle.jpg"),
                        symbolButton(saveSize, faceFor(Look::Idle), QStringLiteral("SAVE"), symbols::disk,
                                     Arrangement::Stacked, 15)});
    pictures.push_back({QStringLiteral("bttn_save_on.jpg"),
                        symbolButton(saveSize, faceFor(Look::On), QStringLiteral("SAVE"), symbols::disk,
                                     Arrangement::Stacked, 15)});
}

// Off shows the priority's colour on the edge and the symbol; on fills the
// whole face with it.
ButtonFace priorityFace(const QColor &colour, bool on)
{
    if (on)
        return {colour, theme().text, theme().ink, 3};
    return {QColor(28, 34, 40), colour, theme().text, 2.5};
}

void addPriorityIcons(PictureList &pictures)
{
    struct Priority
    {
        const char *code;
        QColor colour;
        SymbolPainter symbol;
    };
    const Theme &t = theme();
    const Priority priorities[] = {
        {"CRITICAL", t.critical, symbols::warning},
        {"URGENT", t.urgent, symbols::clock},
        {"RUSH", t.rush, symbols::chevrons},
        {"RETEST", t.retest, symbols::again},
    };
    for (const Priority &p : priorities) {
        const QString code = QLatin1String(p.code);
        for (const bool on : {true, false}) {
            const ButtonFace face = priorityFace(p.colour, on);
            // On the off face the symbol keeps the priority's colour.
            const SymbolPainter symbol = [&](QPainter &painter, const QRectF &box, const QColor &labelColour) {
                p.symbol(painter, box, on ? labelColour : p.colour);
            };
            pictures.push_back({QStringLiteral("bttn_%1_%2.gif").arg(code, on ? QStringLiteral("on") : QStringLiteral("off")),
                                symbolButton(prioritySize, face, code, symbol, Arrangement::Stacked, 13)});
        }
    }

    // All outstanding racks: the four priority colours together.
    const SymbolPainter all = [&](QPainter &painter, const QRectF &box, const QColor &) {
        const qreal s = std::min(box.width(), box.height()) * 0.42;
        const QPointF c = box.center();
        const QColor colours[] = {t.critical, t.urgent, t.rush, t.retest};
        for (int i = 0; i < 4; ++i) {
            const QPointF centre = c + QPointF((i % 2 ? 0.55 : -0.55) * s, (i / 2 ? 0.55 : -0.55) * s);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours[i]);
            painter.drawEllipse(centre, s * 0.42, s * 0.42);
        }
    };
    pictures.push_back({QStringLiteral("bttn_PRIORITY.gif"),
                        symbolButton(prioritySize, priorityFace(t.allPriorities, false), QStringLiteral("ALL"), all,
                                     Arrangement::Stacked, 13)});
}

void addNavigation(PictureList &pictures)
{
    struct Navigation
    {
        const char *file;
        const char *label;
        SymbolPainter symbol;
    };
    const Navigation buttons[] = {
        {"bttn_nav_prev.jpg", "PREV", symbols::arrowLeft},
        {"bttn_nav_next.jpg", "NEXT", symbols::arrowRight},
        {"bttn_nav_find.jpg", "FIND", symbols::magnifier},
    };
    for (const Navigation &b : buttons)
        pictures.push_back({QLatin1String(b.file), symbolButton(navigationSize, faceFor(Look::Off),
                                                                QLatin1String(b.label), b.symbol,
                                                                Arrangement::Stacked, 13)});

    const ButtonFace exitFace{theme().stop, QColor(240, 150, 140), theme().text, 2};
    pictures.push_back({QStringLiteral("bttn_exit.jpg"), symbolButton(exitSize, exitFace, QStringLiteral("EXIT"),
                                                                      symbols::power, Arrangement::Stacked, 14)});

    // The marker beside a loaded rack.
    QImage marker = canvas(28, 28, theme().window);
    QPainter painter;
    beginPainting(painter, marker);
    symbols::arrowRight(painter, QRectF(0, 0, 28, 28), theme().accent);
    painter.end();
    pictures.push_back({QStringLiteral("rack_ptr.gif"), marker});
}

// "ready": a dark tile with an accent edge and letter; "done": a green tile
// with a dark letter and a check mark.
QImage statusIcon(QChar letter, bool done)
{
    const Theme &t = theme();
    QImage image = canvas(statusSize.width(), statusSize.height(), t.window);
    QPainter painter;
    beginPainting(painter, image);
    const QRectF box(0, 0, statusSize.width(), statusSize.height());
    const ButtonFace face = done ? ButtonFace{t.done, t.done.lighter(130), t.ink, 1}
                                 : ButtonFace{QColor(28, 34, 40), t.ready, t.ready, 2};
    drawButtonFace(painter, box, face, 4);
    drawText(painter, QRectF(2, 2, 13, 20), QString(letter), uiFont(15), face.label);
    if (done) {
        drawCheckMark(painter, QRectF(14, 5, 12, 14), t.ink, 2.6);
    } else {
        painter.setPen(QPen(t.ready, 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(20, 12), 4.2, 4.2);
    }
    painter.end();
    return image;
}

void addStatusIcons(PictureList &pictures)
{
    const char letters[] = {'s', 'w', 'p'};
    for (const char letter : letters) {
        for (const bool done : {false, true}) {
            const QString name =
                QStringLiteral("cs_%1_%2.jpg").arg(QChar(letter), done ? QStringLiteral("done") : QStringLiteral("ready"));
            pictures.push_back({name, statusIcon(QChar(letter).toUpper(), done)});
        }
    }
}

} // namespace

void addRackIcons(PictureList &pictures)
{
    addSaveIcons(pictures);
    addPriorityIcons(pictures);
    addNavigation(pictures);
    addStatusIcons(pictures);
}

} // namespace sd::assets
