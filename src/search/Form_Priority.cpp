/*
 * Shows a modal, frameless priority picker with one touch area per option plus an exit area, and
 * keeps the chosen code, its two-line description and whether a choice was made. showModal places
 * the dialog at a remembered offset from its owner and, when the technician has moved it,
 * remembers the new offset for the next showing.
 */
#include "Form_Priority.h"

#include "shell/Look.h"
#include "shell/Scale.h"
#include "shell/TouchArea.h"

namespace sd {

namespace {

// Each option pairs a priority code with the two lines of its description and gives its touch
// area's top edge.
struct Option
{
    const char *code;
    const char *name;
    const char *description;
    int top; // twips
};
const Option options[] = {
    {"", "Default", "All Samples", 240},
    {"RUSH", "Rush", "All rush samples", 1215},
    {"CRITICAL", "Critical", "Samples rated severe", 2205},
    {"URGENT", "Urgent", "Old samples", 3165},
    {"RETEST", "Retest", "QC related samples", 4140},
};

QString descriptionOf(const Option &option)
{
    return QLatin1String(option.name) + QStringLiteral("\r\n") + QLatin1String(option.description);
}

} // namespace

Form_Priority::Form_Priority(StationContext &station, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_owner(parent)
{
    setObjectName(QStringLiteral("Form_Priority"));
    setModal(true);
    ui::dialogBackground(station, this, QStringLiteral("Image1"), QStringLiteral("dlg_priority.bmp"), 4500, 5250);
    // Each area is 2205 by 900 twips with its left edge at 900 and carries its option's code as
    // its tag; the lambda hands its index to lbl_opt_Click.
    for (int i = 0; i < int(std::size(options)); ++i) {
        ui::TouchArea *area =
            ui::touchAreaAt(this, QStringLiteral("lbl_opt_%1").arg(i), 900, options[i].top, 2205, 900);
        area->setTag(QLatin1String(options[i].code));
        connect(area, &ui::TouchArea::touched, this, [this, i] { lbl_opt_Click(i); });
    }
    ui::TouchArea *exit = ui::touchAreaAt(this, QStringLiteral("lbl_exit"), 3480, 120, 900, 900);
    connect(exit, &ui::TouchArea::touched, this, &Form_Priority::lbl_exit_Click);
}

QString Form_Priority::Priority_Desc(const QString &code)
{
    for (const Option &option : options) {
        // The first option's empty code is skipped, so an empty or unknown code falls through to
        // the Default description.
        if (*option.code && code == QLatin1String(option.code))
            return descriptionOf(option);
    }
    return descriptionOf(options[0]);
}

void Form_Priority::showModal()
{
    // With no priority chosen yet, the description shown is Default's.
    if (strPriority.isEmpty())
        strPriority_desc = Priority_Desc(QString());
    const QPoint origin = m_owner ? m_owner->mapToGlobal(QPoint(0, 0)) : QPoint();
    move(origin + QPoint(ui::pixels(intPriorityWin_Left), ui::pixels(intPriorityWin_Top)));
    exec();
    // Remembered in whole twips at the station's scale, so the next showing
    // opens here.
    const QPoint at = pos() - origin;
    const QPoint shown(ui::pixels(intPriorityWin_Left), ui::pixels(intPriorityWin_Top));
    // The offset is stored only when the dialog moved, so rounding pixels back to twips cannot
    // shift a position the technician left alone.
    if (at != shown) {
        const double perPixel = ui::TwipsPerPixel / ui::Scale::factor();
        intPriorityWin_Left = qint16(qRound(at.x() * perPixel));
        intPriorityWin_Top = qint16(qRound(at.y() * perPixel));
    }
}

void Form_Priority::lbl_opt_Click(int index)
{
    bSelected = true;
    // Accepting ends exec in showModal with the option's code and description stored.
    strPriority = QLatin1String(options[index].code);
    strPriority_desc = Priority_Desc(strPriority);
    accept();
}

void Form_Priority::lbl_exit_Click()
{
    // The earlier priority and its description stay as they were.
    bSelected = false;
    reject();
}

} // namespace sd
