/*
 * Provides two frameless modal dialogs on a painted background: Form_Alert shows Message with an
 * OK key, and Form_AlertYesNo asks a question and returns Yes, No or Cancel. Before running, each
 * one grows downwards to fit its text through fitToMessage. Form_Alert tells the station's
 * Hibernate_State when it opens, and in done, the path by which every close passes, when it
 * closes. Every way out of Form_AlertYesNo, whether its keys, the close key, Escape, the Alt
 * shortcuts or reject, goes through answer, which stores intInput before closing.
 */
#include "Form_Alert.h"

#include "DrawnKey.h"
#include "Look.h"
#include "TouchArea.h"

#include "station/StationContext.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace sd {

namespace {

// The dialogs' design client area, in twips.
constexpr int DesignWidth = 7965;
constexpr int DesignHeight = 3135;

// A dialog of the design's size grown downwards by as much as its message
// needs beyond the message's design room: the message keeps its top, what
// lies under it moves down, and the painted background stretches along.
// The dialog never grows beyond the height of its owner's window.
void fitToMessage(QDialog *dialog, QLabel *background, QLabel *message, int messageTwipsHeight,
                  const QList<QWidget *> &below, const QList<int> &belowTops)
{
    // The message's design height in pixels; it needs to grow only past this.
    const int room = ui::pixels(messageTwipsHeight);
    const int needed = message->heightForWidth(message->width());
    // For example, room 91 px and a wrapped height of 130 px give an extra of 39 px.
    int extra = std::max(0, needed - room);
    if (const QWidget *owner = dialog->parentWidget())
        extra = std::min(extra, std::max(0, owner->height() - ui::pixels(DesignHeight)));
    message->resize(message->width(), room + extra);
    // below and belowTops pair up by index. The tops are design values, so a second call places
    // the keys afresh rather than pushing them further down.
    for (qsizetype i = 0; i < below.size(); ++i)
        below[i]->move(below[i]->x(), ui::pixels(belowTops[i]) + extra);
    background->resize(background->width(), ui::pixels(DesignHeight) + extra);
    dialog->setFixedSize(background->size());
}

// A key that draws its own face, at a design place in twips.
ui::TouchArea *drawnKeyAt(QDialog *dialog, const Palette &palette, const QString &name, const QString &caption,
                          const QRect &twips)
{
    ui::TouchArea *key = ui::drawnKey(name, dialog, palette);
    ui::placeTwips(key, twips);
    ui::Set_Font(key, caption, QStringLiteral("Arial"), 16, true, ui::color(palette.clr_Text));
    return key;
}

// The close key in the top right corner, square and finger-sized.
const QRect CloseKey(6945, 120, 900, 900);

} // namespace

Form_Alert::Form_Alert(StationContext &station, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_station(station)
{
    setObjectName(QStringLiteral("Form_Alert"));
    setModal(true);
    // The background is kept so fitToMessage can stretch it.
    m_background = ui::dialogBackground(station, this, QStringLiteral("img_Alert"), QStringLiteral("dlg_alert.bmp"),
                                        DesignWidth, DesignHeight);
    lbl_Message = new QLabel(this);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setWordWrap(true);
    lbl_Message->setAlignment(Qt::AlignCenter);
    ui::placeTwips(lbl_Message, 690, 360, 6555, 1365);
    ui::TouchArea *ok = drawnKeyAt(this, station.palette, QStringLiteral("lbl_ok"), QStringLiteral("OK"),
                                   QRect(2850, 1950, 2295, 975));
    connect(ok, &ui::TouchArea::touched, this, &QDialog::accept);
    // Kept so fitToMessage can move it down by the message's growth.
    lbl_ok = ok;
}

void Form_Alert::showModal()
{
    // Paired with alertClosed in done.
    m_station.Hibernate_State.alertOpened();
    ui::Set_Font(lbl_Message, QString(), QStringLiteral("Arial"), 14, true, ui::color(m_station.palette.clr_Text));
    lbl_Message->setText(Message);
    // OK's design top is 1950, so it moves down by whatever the message gains.
    fitToMessage(this, m_background, lbl_Message, 1365, {lbl_ok}, {1950});
    exec();
}

void Form_Alert::done(int result)
{
    // Every close passes through here, whether OK, Escape or the window closing, so the station
    // always hears of it.
    QDialog::done(result);
    m_station.Hibernate_State.alertClosed();
}

Form_AlertYesNo::Answers Form_AlertYesNo::saveAnswers()
{
    // The captions for Yes, No and Cancel, in that order, then the answer drawn prominent.
    return {QStringLiteral("YES \u2013 SAVE"), QStringLiteral("NO \u2013 DISCARD"), QStringLiteral("CANCEL \u2013 STAY"),
            Yes};
}

Form_AlertYesNo::Form_AlertYesNo(StationContext &station, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_station(station)
{
    setObjectName(QStringLiteral("Form_AlertYesNo"));
    setModal(true);
    m_background = ui::dialogBackground(station, this, QStringLiteral("Image1"), QStringLiteral("dlg_question.bmp"),
                                        DesignWidth, DesignHeight);
    // The keys draw their own faces: each says what its answer does.
    const struct
    {
        const char *name;
        int left;
        int width;
        qint16 value;
        QLabel **key;
    } answers[] = {
        {"lbl_Yes", 840, 2205, Yes, &lbl_Yes},
        {"lbl_no", 3200, 2205, No, &lbl_no},
        {"lbl_Cancel", 5560, 2200, Cancel, &lbl_Cancel},
    };
    for (const auto &a : answers) {
        // The three answers share a top of 2120 and a height of 870 twips; only their left edges
        // and widths differ.
        auto *area = ui::touchAreaAt(this, QLatin1String(a.name), a.left, 2120, a.width, 870);
        area->setAlignment(Qt::AlignCenter);
        area->setWordWrap(true);
        // These settings match drawnArea's, so the faces that ask sets through style sheets are
        // painted.
        area->setAttribute(Qt::WA_TranslucentBackground, false);
        area->setAttribute(Qt::WA_NoSystemBackground, false);
        area->setAttribute(Qt::WA_StyledBackground, true);
        connect(area, &ui::TouchArea::touched, this, [this, value = a.value] { answer(value); });
        *a.key = area;
    }
    auto *close = drawnKeyAt(this, station.palette, QStringLiteral("lbl_exit"), QStringLiteral("X"), CloseKey);
    // The X answers Cancel, as Escape does.
    connect(close, &ui::TouchArea::touched, this, [this] { answer(Cancel); });
    lbl_Message = new QLabel(this);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setWordWrap(true);
    lbl_Message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Left of the close key, down to the answers.
    ui::placeTwips(lbl_Message, 840, 360, CloseKey.left() - 120 - 840, 1620);
    ui::Set_Font(lbl_Message, QString(), QStringLiteral("Arial"), 14, true, ui::color(station.palette.clr_Text));
}

qint16 Form_AlertYesNo::ask(const QString &question)
{
    // Asked with the captions and prominence of a default Answers.
    return ask(question, Answers());
}

qint16 Form_AlertYesNo::ask(const QString &question, const Answers &answers)
{
    lbl_Message->setText(question);
    const Palette &p = m_station.palette;
    const auto rgb = [](const Rgb &c) { return ui::color(c).name(); };
    const std::pair<QLabel *, qint16> keys[] = {{lbl_Yes, Yes}, {lbl_no, No}, {lbl_Cancel, Cancel}};
    const QString captions[] = {answers.yes, answers.no, answers.cancel};
    for (size_t i = 0; i < std::size(keys); ++i) {
        QLabel *key = keys[i].first;
        // At most one key matches; if prominent names none of the three, all three are outlined.
        const bool prominent = keys[i].second == answers.prominent;
        // The prominent answer filled with the accent, the others outlined.
        key->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: %3px solid %4; border-radius: 8px; }")
                               .arg(rgb(prominent ? p.clr_Accent : p.clr_Panel), rgb(prominent ? p.clr_Panel : p.clr_Text))
                               .arg(prominent ? 3 : 2)
                               .arg(rgb(prominent ? p.clr_Text : p.clr_Panel_Border)));
        ui::Set_Font(key, captions[i], QStringLiteral("Arial"), 13, true,
                     ui::color(prominent ? p.clr_Panel : p.clr_Text));
    }
    fitToMessage(this, m_background, lbl_Message, 1620, {lbl_Yes, lbl_no, lbl_Cancel}, {2120, 2120, 2120});
    // Preset so that any exec ending that does not go through answer returns Cancel.
    intInput = Cancel;
    exec();
    return intInput;
}

void Form_AlertYesNo::answer(qint16 value)
{
    intInput = value;
    // Only Cancel rejects, so exec's result tells Cancel apart from the two real answers.
    done(value == Cancel ? Rejected : Accepted);
}

void Form_AlertYesNo::reject()
{
    // Escape or closing the window answers Cancel.
    answer(Cancel);
}

void Form_AlertYesNo::keyPressEvent(QKeyEvent *event)
{
    // Alt must be the only modifier: Alt+Shift+Y is no answer.
    if (event->modifiers() == Qt::AltModifier) {
        switch (event->key()) {
        case Qt::Key_Y:
            answer(Yes);
            return;
        case Qt::Key_N:
            answer(No);
            return;
        case Qt::Key_O:
            // Alt+O answers Cancel.
            answer(Cancel);
            return;
        default:
            break;
        }
    }
    // Escape counts only when no modifier is held.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        answer(Cancel);
        return;
    }
    // Any other key goes unhandled to the parent; QDialog's own key handling is not called.
    event->ignore();
}

} // namespace sd
