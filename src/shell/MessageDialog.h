#pragma once

#include <QDialog>

class QLabel;

namespace sd {

class StationContext;

// The station's message box: a text and one OK button, sized for a finger
// and readable at arm's length. The station's message function shows it.
class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    MessageDialog(StationContext &station, QWidget *parent);

    // Shows the text modally over the owner until OK is touched.
    void showText(const QString &text);

private:
    QLabel *lbl_Message = nullptr;
};

} // namespace sd
