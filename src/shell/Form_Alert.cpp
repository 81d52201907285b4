#include "Form_Alert.h"

#include "Look.h"
#include "TouchArea.h"

#include "station/StationContext.h"

#include <QKeyEvent>
#include <QLabel>

namespace sd {

Form_Alert::Form_Alert(StationContext &station, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_station(station)
{
    setObjectName(QStringLiteral("Form_Alert"));
    setModal(true);
    ui::dialogBackground(station, this, QStringLiteral("img_Alert"), QStringLiteral("dlg_alert.bmp"), 7965,
                         3135);
    lbl_Message = new QLabel(this);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setWordWrap(true);
    lbl_Message->setAlignment(Qt::AlignCenter);
    ui::placeTwips(lbl_Message, 690, 360, 6555, 1365);
    auto *ok = ui::touchAreaAt(this, QStringLiteral("lbl_ok"), 2850, 1950, 2295, 975);
    connect(ok, &ui::TouchArea::touched, this, &QDialog::accept);
}

void Form_Alert::showModal()
{
    m_station.Hibernate_State.alertOpened();
    ui::Set_Font(lbl_Message, QString(), QStringLiteral("Arial"), 14, true, ui::color(m_station.palette.clr_Text));
    lbl_Message->setText(Message);
    exec();
}

void Form_Alert::done(int result)
{
    QDialog::done(result);
    m_station.Hibernate_State.alertClosed();
}

Form_AlertYesNo::Answers Form_AlertYesNo::saveAnswers()
{
    return {QStringLiteral("YES \u2013 SAVE"), QStringLiteral("NO \u2013 DISCARD"), QStringLiteral("CANCEL \u2013 STAY"),
            Yes};
}

Form_AlertYesNo::Form_AlertYesNo(StationContext &station, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_station(station)
{
    setObjectName(QStringLiteral("Form_AlertYesNo"));
    setModal(true);
    ui::dialogBackground(station, this, QStringLiteral("Image1"), QStringLiteral("dlg_question.bmp"), 7965,
                         3135);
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
        auto *area = ui::touchAreaAt(this, QLatin1String(a.name), a.left, 2120, a.width, 870);
        area->setAlignment(Qt::AlignCenter);
        area->setWordWrap(true);
        area->setAttribute(Qt::WA_TranslucentBackground, false);
        area->setAttribute(Qt::WA_NoSystemBackground, false);
        area->setAttribute(Qt::WA_StyledBackground, true);
        connect(area, &ui::TouchArea::touched, this, [this, value = a.value] { answer(value); });
        *a.key = area;
    }
    auto *close = ui::touchAreaAt(this, QStringLiteral("lbl_exit"), 7080, 120, 735, 615);
    connect(close, &ui::TouchArea::touched, this, [this] { answer(Cancel); });
    lbl_Message = new QLabel(this);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setWordWrap(true);
    lbl_Message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui::placeTwips(lbl_Message, 840, 360, 6150, 1620);
    ui::Set_Font(lbl_Message, QString(), QStringLiteral("Arial"), 14, true, ui::color(station.palette.clr_Text));
}

qint16 Form_AlertYesNo::ask(const QString &question)
{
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
        const bool prominent = keys[i].second == answers.prominent;
        // The prominent answer filled with the accent, the others outlined.
        key->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: %3px solid %4; border-radius: 8px; }")
                               .arg(rgb(prominent ? p.clr_Accent : p.clr_Panel), rgb(prominent ? p.clr_Panel : p.clr_Text))
                               .arg(prominent ? 3 : 2)
                               .arg(rgb(prominent ? p.clr_Text : p.clr_Panel_Border)));
        ui::Set_Font(key, captions[i], QStringLiteral("Arial"), 13, true,
                     ui::color(prominent ? p.clr_Panel : p.clr_Text));
    }
    intInput = Cancel;
    exec();
    return intInput;
}

void Form_AlertYesNo::answer(qint16 value)
{
    intInput = value;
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
            answer(Cancel);
            return;
        default:
            break;
        }
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        answer(Cancel);
        return;
    }
    event->ignore();
}

} // namespace sd
