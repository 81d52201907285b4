#pragma once

#include <QDialog>
#include <QString>

namespace sd {

class StationContext;

// A small dialog in which one of five priority classes is chosen; it hides
// itself and keeps the choice for the next showing. It applies no filter:
// a caller reads bSelected and strPriority and sets the filter itself.
class Form_Priority : public QDialog
{
    Q_OBJECT

public:
    Form_Priority(StationContext &station, QWidget *parent);

    // Where the dialog stands over the station window, in twips; it
    // reopens where it was.
    qint16 intPriorityWin_Top = 0;
    qint16 intPriorityWin_Left = 0;
    QString strPriority;      // "RUSH", "CRITICAL", "URGENT", "RETEST", or empty for all
    QString strPriority_desc; // name, CR LF, description
    bool bSelected = false;   // false when left with the exit key

    // Shows the dialog modally until an option or the exit is touched.
    void showModal();
    // A code's display text; any code but the four (exact case) is Default.
    static QString Priority_Desc(const QString &code);

    void lbl_opt_Click(int index);
    void lbl_exit_Click();

private:
    QWidget *m_owner;
};

} // namespace sd
