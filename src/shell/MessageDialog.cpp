#include "MessageDialog.h"

#include "Look.h"

#include "station/StationContext.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

MessageDialog::MessageDialog(StationContext &station, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MessageBox"));
    setModal(true);
    const Palette &p = station.palette;
    setStyleSheet(QStringLiteral("QDialog#MessageBox { background: %1; border: 3px solid %2; }"
                                 "QPushButton { background: %3; color: %4; border: 2px solid %2;"
                                 " border-radius: 6px; }"
                                 "QPushButton:pressed { background: %2; color: %3; }")
                      .arg(ui::color(p.clr_Panel).name(), ui::color(p.clr_Accent).name(),
                           ui::color(p.clr_Window).name(), ui::color(p.clr_Text).name()));

    lbl_Message = new QLabel(this);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setWordWrap(true);
    lbl_Message->setTextFormat(Qt::PlainText);
    lbl_Message->setTextInteractionFlags(Qt::NoTextInteraction);
    ui::Set_Font(lbl_Message, QString(), QStringLiteral("Arial"), 14, true, ui::color(p.clr_Text));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmd_OK"));
    ok->setFixedSize(160, 64);
    ok->setFocusPolicy(Qt::NoFocus);
    ui::Set_Font(ok, QString(), QStringLiteral("Arial"), 18, true, ui::color(p.clr_Text));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(24);
    layout->addWidget(lbl_Message);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setFixedWidth(640);
}

void MessageDialog::showText(const QString &text)
{
    // The database's texts break lines with CR LF.
    lbl_Message->setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed());
    adjustSize();
    exec();
}

} // namespace sd
