/*
 * Runs the on-screen keyboard dialog. createControls lays a touch area from the keyboard table
 * over each painted key. Each touch either inserts its character, cased by the CAPS indicator's
 * tag, or runs a command. Enter and Cancel, whether touched or typed as Return or Escape, all go
 * through Finish_Input, which stores the result and the typed text, clears the field and ends the
 * modal loop that showModal started. Callers set the password character and description, call
 * showModal, read isEntered and UserInput, then call closeInput to forget them and turn CAPS off.
 */
#include "Form_KeyInput.h"

#include "KeyboardKeys.h"
#include "Look.h"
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

    // Qt asks the style which character a line edit draws in password mode; only that hint is
    // answered here, and every other hint goes to the wrapped platform style.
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

void placeAt(QWidget *control, const keyboard::Place &place)
{
    ui::placeTwips(control, place.left, place.top, place.width, place.height);
}

// Values of lbl_CAPS's Tag property: the CAPS state is always read from this tag, never from the
// label's visible text.
const QString CapsOn = QStringLiteral("ON");
const QString CapsOff = QStringLiteral("OFF");

} // namespace

Form_KeyInput::Form_KeyInput(StationContext &station, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_station(station)
    , m_fieldStyle(new PasswordFieldStyle)
{
    // QWidget::setStyle does not take ownership of the style, so the dialog, as its parent, is
    // what deletes it.
    m_fieldStyle->setParent(this);
    setObjectName(QStringLiteral("Form_KeyInput"));
    setModal(true);
    createControls();
}

void Form_KeyInput::createControls()
{
    // The picture is drawn at the scale of the touch areas over it: both
    // come from the one key table, in twips of the keyboard's design.
    m_keyPad = new QLabel(this);
    m_keyPad->setObjectName(QStringLiteral("img_KeyPad"));
    ui::showPicture(m_keyPad, m_station, QStringLiteral("dlg_keyboard.bmp"));
    ui::placeTwips(m_keyPad, 0, 0, keyboard::WidthTwips, keyboard::HeightTwips);
    // The dialog is exactly the picture's size, so key places given in design twips line up with
    // the painted keys.
    setFixedSize(m_keyPad->size());

    lbl_Desc = new QLabel(QStringLiteral("Description"), this);
    lbl_Desc->setObjectName(QStringLiteral("lbl_Desc"));
    placeAt(lbl_Desc, keyboard::DescPlace);
    ui::Set_Font(lbl_Desc, lbl_Desc->text(), QStringLiteral("Arial Narrow"), 26, true, QColor(255, 255, 255));

    lbl_CAPS = new QLabel(this);
    lbl_CAPS->setObjectName(QStringLiteral("lbl_CAPS"));
    placeAt(lbl_CAPS, keyboard::CapsPlace);
    ui::Set_Font(lbl_CAPS, QString(), QStringLiteral("Arial"), 18, true, QColor(0, 255, 0));

    txt_Input = new QLineEdit(this);
    txt_Input->setObjectName(QStringLiteral("txt_Input"));
    placeAt(txt_Input, keyboard::InputPlace);
    ui::Set_Font(txt_Input, QString(), QStringLiteral("Arial"), 30, true, QColor(0, 255, 0));
    txt_Input->setFrame(false);
    txt_Input->setTextMargins(6, 0, 6, 0);
    QPalette field = txt_Input->palette();
    field.setColor(QPalette::Base, QColor(74, 74, 74));
    txt_Input->setPalette(field);
    txt_Input->setStyle(m_fieldStyle);
    // Typing comes from the touch keys (or a keyboard): no input method.
    txt_Input->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Return from a physical keyboard counts as Enter.
    connect(txt_Input, &QLineEdit::returnPressed, this, [this] { Finish_Input(true); });

    for (int i = 0; i < KeyCount; ++i) {
        auto *area = new ui::TouchArea(QStringLiteral("lbl_Key_%1").arg(i), this);
        const keyboard::Key &key = keyboard::Keys[i];
        area->setTag(QLatin1String(key.tag));
        area->setProperty("Index", i);
        ui::placeTwips(area, key.left, key.top, key.width, keyboard::KeySide);
        // Each area passes its own table index, which keyTouched uses to read back that key's tag.
        connect(area, &ui::TouchArea::touched, this, [this, i] { keyTouched(i); });
        m_keys[i] = area;
    }
    // Starts hidden with the CAPS tag set to OFF, the value the key handlers compare against.
    closeInput();
}

void Form_KeyInput::setPasswordChar(QChar character)
{
    // A null character means plain text; the style keeps whatever character it had before.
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
    // exec blocks until Finish_Input calls done, whether by Enter, Cancel, Return or Escape.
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
    // Any tag containing CMD anywhere is a command. Any other tag is inserted as trimBlanks gives
    // it, upper-cased when the CAPS tag is ON and lower-cased otherwise.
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
    // A command name matching none of these branches does nothing.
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
        // Toggles by the tag, not the text: OFF turns CAPS on; ON turns it off, and the label's
        // text is then written again.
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
    // done runs only while the dialog shows, so a call while it is hidden just records the result;
    // done is what ends exec in showModal.
    if (isVisible())
        done(entered ? Accepted : Rejected);
}

// Finish_Input ends with done rather than reject, so this override is not entered again.
void Form_KeyInput::reject()
{
    // Escape or closing the window cancels.
    Finish_Input(false);
}

} // namespace sd
