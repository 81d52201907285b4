// The count panel's controls and layout. The design, in pixels from the
// panel's top left corner: the work order and the test's state across the
// top, the ISO 4406 code under them, the eight fields (volume and the seven
// channels) in a column on the left with the digit pad beside them, the
// pad's message, SAVE COUNT and the database's answer under the pad, and
// REDO with the test actions in a row at the bottom. Every touch target is
// at least 50 design pixels high; the design is drawn larger on a large
// screen and smaller on a small one, never so small that a target is
// under 40 pixels, and stretched across a room wider than its shape.

#include "Form_Count.h"

#include "shell/DrawnKey.h"
#include "shell/Form_Header.h"
#include "shell/Look.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace sd {

namespace {

constexpr int DesignWidth = 480;
constexpr int DesignHeight = 656;
constexpr double SmallestScale = 0.78; // the 52-pixel rows stay 40 pixels
constexpr double LargestScale = 2.4;
constexpr int Margin = 8;

constexpr int FieldTop = 152;
constexpr int FieldPitch = 56;
constexpr int FieldHeight = 52;
constexpr int NameWidth = 96;
constexpr int BoxLeft = 100;
constexpr int BoxWidth = 124;

constexpr int PadLeft = 240;
constexpr int PadWidth = 240;
constexpr int Key = 56;
constexpr int KeyGap = 6;
constexpr int BottomTop = 604;
constexpr int BottomHeight = 52;

const Rgb SlotBack{44, 61, 77};
const Rgb Rising{214, 69, 65};
// The answers' green and red on the window's grey, light enough to read
// there (4.5:1).
const Rgb TakenText{110, 225, 120};
const Rgb RisingText{255, 175, 165};

QString rgb(const Rgb &c)
{
    return ui::color(c).name();
}

// The pad: each key's name suffix, caption, row, column and width in keys.
struct PadKey
{
    const char *name;
    const char *caption;
    int row;
    int column;
    int span;
};
constexpr PadKey PadKeys[] = {
    {"7", "7", 0, 0, 1},        {"8", "8", 0, 1, 1},         {"9", "9", 0, 2, 1},
    {"Del", "DEL", 0, 3, 1},    {"4", "4", 1, 0, 1},         {"5", "5", 1, 1, 1},
    {"6", "6", 1, 2, 1},        {"Clear", "CLR", 1, 3, 1},   {"1", "1", 2, 0, 1},
    {"2", "2", 2, 1, 1},        {"3", "3", 2, 2, 1},         {"Point", ".", 2, 3, 1},
    {"0", "0", 3, 0, 2},        {"Next", "NEXT", 3, 2, 2},
};

} // namespace

ui::TouchArea *Form_Count::createButton(const QString &name, const QString &caption)
{
    auto *button = ui::drawnArea(name, this);
    button->setText(caption);
    button->setAlignment(Qt::AlignCenter);
    const Palette &p = m_station.palette;
    button->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 2px solid %3; border-radius: 6px; }"
                                         "QLabel:disabled { color: %4; border-color: %5; }")
                              .arg(rgb(p.clr_Panel), rgb(p.clr_Text), rgb(p.clr_Panel_Border), rgb(DimmedText),
                                   rgb(p.clr_Muted)));
    return button;
}

void Form_Count::createControls()
{
    const auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    lbl_WorkOrder = label("lbl_WorkOrder");
    lbl_TestState = label("lbl_TestState");
    lbl_CodeCaption = label("lbl_CodeCaption");
    lbl_CodeCaption->setText(QStringLiteral("ISO 4406"));
    lbl_CodeCaption->setAlignment(Qt::AlignCenter);
    lbl_Code = label("lbl_Code");
    lbl_Code->setAlignment(Qt::AlignCenter);
    lbl_Rising = label("lbl_Rising");
    lbl_PadMessage = label("lbl_PadMessage");
    lbl_PadMessage->setWordWrap(true);
    lbl_PadMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_Answer = label("lbl_Answer");
    lbl_Answer->setWordWrap(true);
    lbl_Answer->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (int field = 0; field < Fields; ++field) {
        const auto k = size_t(field);
        lbl_FieldName[k] = new QLabel(field == 0 ? QStringLiteral("Volume mL")
                                                 : QStringLiteral("%1 µm").arg(iso4406::ChannelMicrometres[k - 1]),
                                      this);
        lbl_FieldName[k]->setObjectName(QStringLiteral("lbl_FieldName_%1").arg(field));
        lbl_FieldName[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lbl_Field[k] = ui::drawnArea(
            field == 0 ? QStringLiteral("lbl_Volume") : QStringLiteral("lbl_Count_%1").arg(field - 1), this);
        lbl_Field[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        connect(lbl_Field[k], &ui::TouchArea::touched, this, [this, field] { selectField(field); });
    }
    for (size_t i = 0; i < std::size(PadKeys); ++i) {
        const QString key = QLatin1String(PadKeys[i].name);
        lbl_Pad[i] = createButton(QStringLiteral("lbl_Pad_") + key, QLatin1String(PadKeys[i].caption));
        connect(lbl_Pad[i], &ui::TouchArea::touched, this, [this, key] { padKey(key); });
    }
    lbl_SaveCount = createButton(QStringLiteral("lbl_SaveCount"), QStringLiteral("SAVE COUNT"));
    const Palette &p = m_station.palette;
    lbl_SaveCount->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border: 2px solid %1; border-radius: 6px; }"
                       "QLabel:disabled { background: %3; color: %4; border-color: %5; }")
            .arg(rgb(p.clr_Accent), rgb(p.clr_Panel), rgb(p.clr_Panel), rgb(DimmedText), rgb(p.clr_Muted)));
    connect(lbl_SaveCount, &ui::TouchArea::touched, this, &Form_Count::saveCount);
    lbl_Redo = createButton(QStringLiteral("lbl_Redo"), QStringLiteral("REDO"));
    connect(lbl_Redo, &ui::TouchArea::touched, this, &Form_Count::redo);

    ui::setBackground(this, ui::color(p.clr_Window));
    lbl_WorkOrder->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(AccentOnWindow)));
    lbl_TestState->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(p.clr_Text)));
    lbl_CodeCaption->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 2px solid %3;")
                                       .arg(rgb(p.clr_Text), rgb(p.clr_Panel), rgb(p.clr_Panel_Border)));
    lbl_Code->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 2px solid %3;")
                                .arg(rgb(p.clr_Text), rgb(p.clr_Panel), rgb(p.clr_Accent)));
    lbl_Rising->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(RisingText)));
    lbl_PadMessage->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(AccentOnWindow)));
    lbl_Answer->setStyleSheet(answerStyle(true));
    for (QLabel *name : lbl_FieldName)
        name->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(p.clr_Text)));
}

void Form_Count::createActionButtons()
{
    if (!lbl_Action.isEmpty())
        return;
    const QStringList actions = m_count.testActions();
    for (const QString &action : actions) {
        ui::TouchArea *button = createButton(QStringLiteral("lbl_Action_") + action, action);
        connect(button, &ui::TouchArea::touched, this, [this, action] { testAction(action); });
        lbl_Action << button;
    }
    if (!actions.isEmpty()) {
        placeActionButtons();
        for (ui::TouchArea *button : std::as_const(lbl_Action))
            button->show();
    }
}

QString Form_Count::fieldStyle(bool selected, bool rising) const
{
    const Palette &p = m_station.palette;
    const Rgb back = rising ? Rgb{110, 38, 44} : SlotBack;
    const Rgb border = selected ? p.clr_Accent : rising ? Rising : p.clr_Panel_Border;
    return QStringLiteral("QLabel { background: %1; color: %2; border: %3px solid %4; padding-right: 6px; }"
                          "QLabel:disabled { color: %5; }")
        .arg(rgb(back), rgb(p.clr_Text))
        .arg(selected ? 4 : 2)
        .arg(rgb(border), rgb(p.clr_Muted));
}

QString Form_Count::answerStyle(bool taken) const
{
    return QStringLiteral("color: %1;").arg(rgb(taken ? TakenText : RisingText));
}

int Form_Count::px(double design) const
{
    return int(std::nearbyint(design * m_scale));
}

int Form_Count::pxAcross(double design) const
{
    return int(std::nearbyint(design * m_scaleAcross));
}

void Form_Count::setFont(QWidget *control, double points, bool bold)
{
    QFont font = control->font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(std::max(10, px(points * 4.0 / 3.0)));
    font.setBold(bold);
    control->setFont(font);
}

void Form_Count::Resize_Interface()
{
    // The room right of the rack, under the banner.
    QWidget *screen = parentWidget();
    const int top = m_windows.header().height();
    const int left = ui::pixels(std::nearbyint(m_station.Test_Panel_Left * 14.181));
    setGeometry(left, top, screen->width() - left, screen->height() - top);

    // Next to the rack, a margin to every side.
    const double fit = std::min(double(width() - 4 * Margin) / DesignWidth, double(height() - 2 * Margin) / DesignHeight);
    m_scale = std::clamp(fit, SmallestScale, LargestScale);
    // A wide room is used across: the fields and keys grow wider.
    m_scaleAcross = std::max(m_scale, double(width() - 4 * Margin) / DesignWidth);
    const int x0 = 2 * Margin;
    const int y0 = Margin;
    const auto place = [&](QWidget *control, double x, double y, double w, double h) {
        control->setGeometry(x0 + pxAcross(x), y0 + px(y), pxAcross(w), px(h));
    };

    place(lbl_WorkOrder, 0, 0, DesignWidth, 34);
    setFont(lbl_WorkOrder, 18, true);
    place(lbl_TestState, 0, 34, DesignWidth, 22);
    setFont(lbl_TestState, 10, false);
    place(lbl_CodeCaption, 0, 62, 120, 58);
    setFont(lbl_CodeCaption, 12, true);
    place(lbl_Code, 124, 62, DesignWidth - 124, 58);
    setFont(lbl_Code, 28, true);
    place(lbl_Rising, 0, 122, DesignWidth, 26);
    setFont(lbl_Rising, 10, true);

    for (int field = 0; field < Fields; ++field) {
        const int y = FieldTop + field * FieldPitch;
        place(lbl_FieldName[size_t(field)], 0, y, NameWidth - 8, FieldHeight);
        setFont(lbl_FieldName[size_t(field)], 12, true);
        ui::TouchArea *box = lbl_Field[size_t(field)];
        place(box, BoxLeft, y, BoxWidth, FieldHeight);
        setFont(box, 16, true);
        // Every digit a field takes is shown: the font gives way to the
        // longest value (the border and the padding of fieldStyle aside).
        const QString longest = field == 0 ? QString(iso4406::MaxVolumeDigits, u'8') + u'.'
                                           : QString(iso4406::MaxCountDigits, u'8');
        QFont font = box->font();
        while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(longest) > box->width() - 20)
            font.setPixelSize(font.pixelSize() - 1);
        box->setFont(font);
    }
    for (size_t i = 0; i < std::size(PadKeys); ++i) {
        const PadKey &k = PadKeys[i];
        place(lbl_Pad[i], PadLeft + k.column * (Key + KeyGap), FieldTop + k.row * (Key + KeyGap),
              k.span * Key + (k.span - 1) * KeyGap, Key);
        setFont(lbl_Pad[i], k.caption[1] ? 11 : 18, true);
    }
    const int padBottom = FieldTop + 4 * (Key + KeyGap);
    place(lbl_PadMessage, PadLeft, padBottom, PadWidth, 62);
    setFont(lbl_PadMessage, 10, true);
    place(lbl_SaveCount, PadLeft, padBottom + 66, PadWidth, 58);
    setFont(lbl_SaveCount, 14, true);
    place(lbl_Answer, PadLeft, padBottom + 130, PadWidth, BottomTop - padBottom - 134);
    setFont(lbl_Answer, 10, true);
    placeActionButtons();
}

void Form_Count::placeActionButtons()
{
    // REDO and the test actions share the bottom row.
    QList<ui::TouchArea *> row{lbl_Redo};
    row << lbl_Action;
    const int count = int(row.size());
    const double width = std::min(150.0, (DesignWidth - (count - 1) * KeyGap) / double(count));
    const int x0 = 2 * Margin;
    for (int i = 0; i < count; ++i) {
        row[i]->setGeometry(x0 + pxAcross(i * (width + KeyGap)), Margin + px(BottomTop), pxAcross(width),
                            px(BottomHeight));
        setFont(row[i], 11, true);
    }
}

} // namespace sd
