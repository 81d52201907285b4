// The backgrounds of the touch dialogs, each the size of the dialog's client
// area with its keys painted where the dialog's transparent touch areas lie:
// the alert (dlg_alert.bmp), the question (dlg_question.bmp), the rack search
// screen (dlg_search.bmp) and the priority dialog (dlg_priority.bmp).

#include "Canvas.h"
#include "Picture.h"

namespace sd::assets {

namespace {

// A dialog body of the given client size in twips, drawn by `paint`.
Picture dialog(const QString &name, int widthTwips, int heightTwips, const std::function<void(QPainter &)> &paint)
{
    const Theme &t = theme();
    const QRectF whole = twips(0, 0, widthTwips, heightTwips);
    QImage image = canvas(static_cast<int>(whole.width()), static_cast<int>(whole.height()), t.dialog);
    QPainter painter;
    beginPainting(painter, image);
    drawButtonFace(painter, whole, ButtonFace{t.dialog, t.accent, t.text, 3}, 8);
    paint(painter);
    painter.end();
    return {name, image};
}

// The strip at the left of the alerts with its sign ("!" or "?").
void drawSignStrip(QPainter &painter, const QString &sign)
{
    const QRectF strip = twips(120, 120, 420, 2895);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme().accent);
    painter.drawRoundedRect(strip, 5, 5);
    drawText(painter, strip.adjusted(2, 8, -2, -8), sign, uiFont(30), theme().ink, Qt::AlignHCenter | Qt::AlignTop);
}

void drawCloseKey(QPainter &painter, const QRectF &area)
{
    drawKey(painter, area, QStringLiteral("X"), neutralKey(), 22, 2);
}

Picture alert()
{
    // The OK key draws its own face: the dialog grows with its message and
    // the key moves down with it.
    return dialog(QStringLiteral("dlg_alert.bmp"), 7965, 3135,
                  [](QPainter &painter) { drawSignStrip(painter, QStringLiteral("!")); });
}

Picture question()
{
    // The question, its three answer keys and the close key are the
    // dialog's own: each question says what its answers do, and the dialog
    // grows with its question.
    return dialog(QStringLiteral("dlg_question.bmp"), 7965, 3135,
                  [](QPainter &painter) { drawSignStrip(painter, QStringLiteral("?")); });
}

Picture search()
{
    return dialog(QStringLiteral("dlg_search.bmp"), 9435, 5625, [](QPainter &painter) {
        const Theme &t = theme();
        drawText(painter, twips(360, 120, 4080, 450), QStringLiteral("OUTSTANDING SAMPLES"), uiFont(19), t.accent,
                 Qt::AlignLeft | Qt::AlignVCenter);
        // Frame of the rack list (lst_os: 360, 600, 4080 x 3540).
        painter.setPen(QPen(t.panelBorder, 3));
        painter.setBrush(t.list);
        painter.drawRect(twips(330, 570, 4140, 3600));
        // Well of the number display (txt_wo: 4880, 240, 4325 x 735).
        painter.setPen(QPen(t.accent, 2));
        painter.setBrush(t.text);
        painter.drawRoundedRect(twips(4840, 200, 4405, 815), 5, 5);

        struct PadKey
        {
            const char *label;
            int left;
            int top;
        };
        const PadKey digits[] = {
            {"1", 4920, 1320}, {"2", 6000, 1320}, {"3", 7080, 1320}, {"4", 4920, 2400}, {"5", 6000, 2400},
            {"6", 7080, 2400}, {"7", 4920, 3360}, {"8", 6000, 3360}, {"9", 7080, 3360}, {"0", 6000, 4440},
        };
        for (const PadKey &key : digits)
            drawKey(painter, twips(key.left, key.top, 945, 855), QLatin1String(key.label), neutralKey(), 30);
        drawKey(painter, twips(8160, 1320, 945, 855), QStringLiteral("GO"), colouredKey(t.go), 24);
        drawKey(painter, twips(8160, 2400, 945, 855), QStringLiteral("C"), {QColor(46, 54, 62), t.accent, t.accent},
                28);
        drawKey(painter, twips(200, 4560, 1575, 855), QStringLiteral("REFRESH\nRACK LIST"), neutralKey(), 15);
        drawKey(painter, twips(1860, 4540, 1575, 855), QStringLiteral("RETRIEVE\nRACK"), colouredKey(t.go), 15);
        drawKey(painter, twips(3500, 4500, 1180, 900), QStringLiteral("EXIT"), colouredKey(t.stop), 17);
    });
}

Picture priority()
{
    return dialog(QStringLiteral("dlg_priority.bmp"), 4500, 5250, [](QPainter &painter) {
        const Theme &t = theme();
        const QRectF titleBand = twips(120, 120, 660, 5010);
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.accent);
        painter.drawRoundedRect(titleBand, 5, 5);
        drawVerticalText(painter, titleBand.adjusted(2, 8, -2, -8), QStringLiteral("PRIORITY"), uiFont(28), t.ink);

        struct Option
        {
            const char *name;
            const char *description;
            int top;
            QColor colour;
        };
        const Option options[] = {
            {"DEFAULT", "All Samples", 240, t.allPriorities},   {"RUSH", "All rush samples", 1215, t.rush},
            {"CRITICAL", "Samples rated severe", 2205, t.critical}, {"URGENT", "Old samples", 3165, t.urgent},
            {"RETEST", "QC related samples", 4140, t.retest},
        };
        for (const Option &option : options) {
            const QRectF area = twips(900, option.top, 2205, 900);
            drawKey(painter, area, QString(), neutralKey(), 18);
            const QRectF face = area.adjusted(3, 3, -3, -3);
            painter.setPen(Qt::NoPen);
            painter.setBrush(option.colour);
            painter.drawRoundedRect(QRectF(face.left() + 4, face.top() + 6, 7, face.height() - 12), 3, 3);
            const QRectF text = face.adjusted(16, 5, -4, -5);
            drawText(painter, QRectF(text.left(), text.top(), text.width(), text.height() * 0.55),
                     QLatin1String(option.name), uiFont(18), t.text, Qt::AlignLeft | Qt::AlignVCenter);
            drawText(painter, QRectF(text.left(), text.top() + text.height() * 0.55, text.width(), text.height() * 0.45),
                     QLatin1String(option.description), uiFont(12, false), QColor(200, 206, 212),
                     Qt::AlignLeft | Qt::AlignVCenter);
        }
        drawCloseKey(painter, twips(3480, 120, 900, 900));
    });
}

} // namespace

void addDialogPictures(PictureList &pictures)
{
    pictures.push_back(alert());
    pictures.push_back(question());
    pictures.push_back(search());
    pictures.push_back(priority());
}

} // namespace sd::assets
