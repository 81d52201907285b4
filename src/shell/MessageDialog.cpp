/*
 * Builds the station's modal message box: a word-wrapped label above three buttons, coloured by a
 * style sheet made from the station's palette. showText and askText set the text, show OK alone or
 * Yes with Cancel, fit the dialog's height to the text and run it with exec. OK and Yes accept the
 * dialog and Cancel rejects it, so askText is true only after Yes. The width is fixed and only the
 * height follows the text.
 */
#include "MessageDialog.h"

#include "Look.h"
#include "Scale.h"

#include "station/StationContext.h"

#include <QLabel>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sd {

MessageDialog::MessageDialog(StationContext &station, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MessageBox"));
    setModal(true);
    const Palette &p = station.palette;
    // Placeholders: %1 panel background, %2 accent for borders and pressed buttons, %3 button
    // background and pressed text, %4 text colour.
    setStyleSheet(QStringLiteral("QDialog#MessageBox { background: %1; border: 3px solid %2; }"
                                 "QPushButton { background: %3; color: %4; border: 2px solid %2;"
                                 " border-radius: 6px; }"
                                 "QPushButton:pressed { background: %2; color: %3; }")
                      .arg(ui::color(p.clr_Panel).name(), ui::color(p.clr_Accent).name(),
                           ui::color(p.clr_Window).name(), ui::color(p.clr_Text).name()));

    lbl_Message = new QLabel(this);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setWordWrap(true);
    // Plain text, so characters from the database are never read as rich-text markup.
    lbl_Message->setTextFormat(Qt::PlainText);
    lbl_Message->setTextInteractionFlags(Qt::NoTextInteraction);
    ui::Set_Font(lbl_Message, QString(), QStringLiteral("Arial"), 14, true, ui::color(p.clr_Text));

    const auto button = [this, &p](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(ui::px(QSize(160, 64)));
        // Buttons take no keyboard focus and respond to touches and clicks.
        b->setFocusPolicy(Qt::NoFocus);
        ui::Set_Font(b, QString(), QStringLiteral("Arial"), 18, true, ui::color(p.clr_Text));
        return b;
    };
    cmd_OK = button("cmd_OK", QStringLiteral("OK"));
    cmd_Yes = button("cmd_Yes", QStringLiteral("Yes"));
    cmd_Cancel = button("cmd_Cancel", QStringLiteral("Cancel"));
    connect(cmd_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmd_Yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(32);
    // Stretches on both sides centre the visible buttons; hidden buttons take no room in the row.
    buttons->addStretch();
    for (QPushButton *b : {cmd_OK, cmd_Yes, cmd_Cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::px(32), ui::px(28), ui::px(32), ui::px(24));
    layout->setSpacing(ui::px(24));
    layout->addWidget(lbl_Message);
    layout->addLayout(buttons);
    // Only the width is fixed here; fitToText sets the height for each text.
    setFixedWidth(ui::px(640));
}

// Leading and trailing whitespace is also trimmed, so a trailing line break adds no empty line.
void MessageDialog::setText(const QString &text)
{
    // The database's texts break lines with CR LF.
    lbl_Message->setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed());
}

void MessageDialog::fitToText()
{
    // As tall as the text needs at the dialog's width, every line whole.
    const QMargins margins = layout()->contentsMargins();
    // The label gets the height its text needs at the room left between the margins.
    lbl_Message->setFixedHeight(lbl_Message->heightForWidth(width() - margins.left() - margins.right()));
    // The layout is activated so the label's new height counts before the total height is read.
    layout()->activate();
    setFixedHeight(layout()->totalHeightForWidth(width()));
}

void MessageDialog::showText(const QString &text)
{
    setText(text);
    cmd_OK->show();
    cmd_Yes->hide();
    cmd_Cancel->hide();
    fitToText();
    // The result is ignored: any way of closing ends the call.
    exec();
}

bool MessageDialog::askText(const QString &text)
{
    setText(text);
    cmd_OK->hide();
    cmd_Yes->show();
    cmd_Cancel->show();
    fitToText();
    // Cancel, or any other way of closing, gives false.
    return exec() == QDialog::Accepted;
}

} // namespace sd
