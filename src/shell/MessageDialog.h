#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace sd {

class StationContext;

// The station's message box: a text and one OK button, or a question with
// Yes and Cancel, sized for a finger and readable at arm's length. The
// station's message functions show it.
class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    MessageDialog(StationContext &station, QWidget *parent);

    // Shows the text modally over the owner until OK is touched.
    void showText(const QString &text);
    // Asks the question modally; true when Yes was touched.
    bool askText(const QString &text);

private:
    void setText(const QString &text);
    void fitToText();

    QLabel *lbl_Message = nullptr;
    QPushButton *cmd_OK = nullptr;
    QPushButton *cmd_Yes = nullptr;
    QPushButton *cmd_Cancel = nullptr;
};

} // namespace sd
