#include "Form_KeyInput.h"

#include "Look.h"
#include "Scale.h"
#include "TouchArea.h"

#include "db/SqlText.h"
#include "station/StationContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>

namespace sd {

// The input field's style: the platform's, but with the caller's password
// character instead of the platform's bullet.
class PasswordFieldStyle : public QProxyStyle
{
public:
    void setPasswordCharacter(QChar character) { m_character = character; }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_character.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_character = u'*';
};

namespace {

struct KeyDesign
{
    const char *tag;
    int left;
    int top;
    int width;
};

constexpr int KeySize = 855;

// The 53 keys in index order, at their twip positions on the picture.
constexpr KeyDesign Keys[Form_KeyInput::KeyCount] = {
    {"`", 480, 2920, KeySize},          {"1", 1560, 2920, KeySize},   {"2", 2580, 2920, KeySize},
    {"3", 3630, 2920, KeySize},         {"4", 4710, 2920, KeySize},   {"5", 5760, 2920, KeySize},
    {"6", 6810, 2920, KeySize},         {"7", 7860, 2920, KeySize},   {"8", 8940, 2920, KeySize},
    {"9", 10020, 2920, KeySize},        {"0", 11070, 2920, KeySize},  {"+", 12150, 2920, KeySize},
    {"Q", 480, 3990, 1365},             {"W", 2070, 3990, KeySize},   {"E", 3150, 3990, KeySize},
    {"R", 4200, 3990, KeySize},         {"T", 5250, 3990, KeySize},   {"Y", 6300, 3990, KeySize},
    {"U", 7350, 3990, KeySize},         {"I", 8430, 3990, KeySize},   {"O", 9480, 3990, KeySize},
    {"P", 10530, 3990, KeySize},        {"CMD_DELETE", 11610, 3990, 1365},
    {"-", 480, 5040, KeySize},          {"A", 1560, 5040, KeySize},   {"S", 2610, 5040, KeySize},
    {"D", 3690, 5040, KeySize},         {"F", 4710, 5040, KeySize},   {"G", 5790, 5040, KeySize},
    {"H", 6840, 5040, KeySize},         {"J", 7890, 5040, KeySize},   {"K", 8940, 5040, KeySize},
    {"L", 10020, 5040, KeySize},        {":", 11070, 5040, KeySize},  {"'", 12150, 5040, KeySize},
    {"Z", 480, 6090, 1365},             {"X", 2100, 6090, KeySize},   {"C", 3150, 6090, KeySize},
    {"V", 4200, 6090, KeySize},         {"B", 5250, 6090, KeySize},   {"N", 6330, 6090, KeySize},
    {"M", 7350, 6090, KeySize},         {",", 8430, 6090, KeySize},   {".", 9510, 6090, KeySize},
    {"?", 10560, 6090, KeySize},        {"CMD_CAPS", 11640, 6090, 1335},
    {"CMD_CANCEL", 480, 7150, 1935},    {"CMD_ALT", 2610, 7150, KeySize},
    {"CMD_SPACE", 3645, 7150, 4035},    {"(", 7890, 7150, KeySize},   {")", 8970, 7150, KeySize},
    {"@", 10040, 7150, KeySize},        {"CMD_ENTER", 11080, 7150, 1935},
};

const QString CapsOn = QStringLiteral("ON");
const QString CapsOff = QStringLiteral("OFF");

} // namespace

Form_KeyInput::Form_KeyInput(StationContext &station, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_station(station)
    , m_fieldStyle(new PasswordFieldStyle)
{
    m_fieldStyle->setParent(this);
    setObjectName(QStringLiteral("Form_KeyInput"));
    setModal(true);
    createControls();
}

void Form_KeyInput::createControls()
{
    m_keyPad = new QLabel(this);
    m_keyPad->setObjectName(QStringLiteral("img_KeyPad"));
    const QPixmap picture = ui::stationPicture(m_station, QStringLiteral("dlg_keyboard.bmp"));
    m_keyPad->setPixmap(picture);
    // The window takes the picture's size (the design's when it is missing).
    const QSize size = ui::px(picture.isNull() ? QSize(900, 560) : picture.size());
    m_keyPad->setGeometry(QRect(QPoint(0, 0), size));
    setFixedSize(size);

    lbl_Desc = new QLabel(QStringLiteral("Description"), this);
    lbl_Desc->setObjectName(QStringLiteral("lbl_Desc"));
    ui::placeTwips(lbl_Desc, 210, 420, 4665, 735);
    ui::Set_Font(lbl_Desc, lbl_Desc->text(), QStringLiteral("Arial Narrow"), 26, true, QColor(255, 255, 255));

    lbl_CAPS = new QLabel(this);
    lbl_CAPS->setObjectName(QStringLiteral("lbl_CAPS"));
    ui::placeTwips(lbl_CAPS, 10800, 480, 1815, 375);
    ui::Set_Font(lbl_CAPS, QString(), QStringLiteral("Arial"), 18, true, QColor(0, 255, 0));

    txt_Input = new QLineEdit(this);
    txt_Input->setObjectName(QStringLiteral("txt_Input"));
    ui::placeTwips(txt_Input, 960, 1680, 11655, 615);
    ui::Set_Font(txt_Input, QString(), QStringLiteral("Arial"), 30, true, QColor(0, 255, 0));
    txt_Input->setFrame(false);
    txt_Input->setTextMargins(6, 0, 6, 0);
    QPalette field = txt_Input->palette();
    field.setColor(QPalette::Base, QColor(74, 74, 74));
    txt_Input->setPalette(field);
    txt_Input->setStyle(m_fieldStyle);
    // Typing comes from the touch keys (or a keyboard): no input method.
    txt_Input->setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(txt_Input, &QLineEdit::returnPressed, this, [this] { Finish_Input(true); });

    for (int i = 0; i < KeyCount; ++i) {
        auto *area = new ui::TouchArea(QStringLiteral("lbl_Key_%1").arg(i), this);
        area->setTag(QLatin1String(Keys[i].tag));
        area->setProperty("Index", i);
        ui::placeTwips(area, Keys[i].left, Keys[i].top, Keys[i].width, KeySize);
        connect(area, &ui::TouchArea::touched, this, [this, i] { keyTouched(i); });
        m_keys[i] = area;
    }
    closeInput();
}

void Form_KeyInput::setPasswordChar(QChar character)
{
    if (character.isNull()) {
        txt_Input->setEchoMode(QLineEdit::Normal);
        return;
    }
    m_fieldStyle->setPasswordCharacter(character);
    txt_Input->setEchoMode(QLineEdit::Password);
}

void Form_KeyInput::setDescription(const QString &text)
{
    lbl_Desc->setText(text);
}

void Form_KeyInput::showModal()
{
    // Nothing of an earlier showing is left: no text, CAPS off.
    txt_Input->clear();
    m_isEntered = false;
    m_userInput.clear();
    txt_Input->setFocus();
    exec();
}

void Form_KeyInput::closeInput()
{
    hide();
    txt_Input->clear();
    m_isEntered = false;
    m_userInput.clear();
    setCaps(false);
}

void Form_KeyInput::setCaps(bool on)
{
    lbl_CAPS->setProperty("Tag", on ? CapsOn : CapsOff);
    lbl_CAPS->setText(on ? QStringLiteral("CAPS On") : QStringLiteral("CAPS off"));
}

void Form_KeyInput::keyTouched(int index)
{
    const QString tag = m_keys[index]->Tag();
    if (tag.contains(QLatin1String("CMD"))) {
        Do_Key_Command(tag);
        return;
    }
    txt_Input->setFocus();
    const QString character = trimBlanks(tag);
    const bool caps = lbl_CAPS->property("Tag").toString() == CapsOn;
    txt_Input->insert(caps ? character.toUpper() : character.toLower());
}

void Form_KeyInput::Do_Key_Command(const QString &command)
{
    const QString name = trimBlanks(command);
    if (name == QLatin1String("CMD_CANCEL")) {
        Finish_Input(false);
    } else if (name == QLatin1String("CMD_DELETE")) {
        txt_Input->setFocus();
        txt_Input->del();
    } else if (name == QLatin1String("CMD_SPACE")) {
        txt_Input->setFocus();
        txt_Input->insert(QStringLiteral(" "));
    } else if (name == QLatin1String("CMD_ENTER")) {
        Finish_Input(true);
    } else if (name == QLatin1String("CMD_CAPS")) {
        const bool wasOff = lbl_CAPS->property("Tag").toString() == CapsOff;
        setCaps(wasOff);
        if (!wasOff)
            lbl_CAPS->setText(QStringLiteral("CAPS Off"));
    }
}

void Form_KeyInput::Finish_Input(bool entered)
{
    m_isEntered = entered;
    m_userInput = entered ? txt_Input->text() : QString();
    // The field never keeps what was typed once the input is handed over.
    txt_Input->clear();
    if (isVisible())
        done(entered ? Accepted : Rejected);
}

void Form_KeyInput::reject()
{
    // Escape or closing the window cancels.
    Finish_Input(false);
}

} // namespace sd
