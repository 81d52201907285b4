#pragma once

#include "KeyboardKeys.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace sd {

class PasswordFieldStyle;
class StationContext;

namespace ui {
class TouchArea;
}

// The on-screen keyboard: a keyboard picture with a touch area over each
// painted key, the input field, a description line and the CAPS indicator.
// The caller prepares it, shows it modally, reads UserInput and closes it.
class Form_KeyInput : public QDialog
{
    Q_OBJECT

public:
    static constexpr int KeyCount = keyboard::KeyCount;

    Form_KeyInput(StationContext &station, QWidget *parent);

    // The caller's preparation: the character typed characters show as
    // (none: plain text) and the description line.
    void setPasswordChar(QChar character);
    void setDescription(const QString &text);

    // Shows the keyboard over its owner, starting afresh, and returns when
    // the input was entered or cancelled.
    void showModal();
    // The caller is done: typed text and result are forgotten, CAPS is off.
    void closeInput();

    bool isEntered() const { return m_isEntered; }
    QString UserInput() const { return m_userInput; }

    ui::TouchArea *key(int index) const { return m_keys[index]; }

    void Finish_Input(bool entered);
    void Do_Key_Command(const QString &command);

public slots:
    void reject() override;

private:
    void createControls();
    void keyTouched(int index);
    void setCaps(bool on);

    StationContext &m_station;
    PasswordFieldStyle *m_fieldStyle = nullptr;
    QLabel *m_keyPad = nullptr;
    QLineEdit *txt_Input = nullptr;
    QLabel *lbl_Desc = nullptr;
    QLabel *lbl_CAPS = nullptr;
    ui::TouchArea *m_keys[KeyCount] = {};
    bool m_isEntered = false;
    QString m_userInput;
};

} // namespace sd
