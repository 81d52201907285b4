#pragma once

#include <QDialog>
#include <QString>

#include "rack/RackChoice.h"
#include "rack/RackHolds.h"

#include <QList>
#include <QSize>

class QLabel;
class QLineEdit;
class QListWidget;

namespace sd {

class MessageDialog;
class RackWork;
class StationContext;

// The window through which the technician chooses a rack: the outstanding
// racks of the station's test group (of the queue's priority) as the rack
// screen read the queue, and a digit pad on which a sample's lab number is
// keyed to find its rack. The rack screen shows it only where the queue
// does not choose by itself (PREV, NEXT, a search with one rack). It only
// names a rack; the rack screen loads it.
class Form_Search : public QDialog
{
    Q_OBJECT

public:
    Form_Search(StationContext &station, RackWork &work, QWidget *parent);

    // Set by the rack screen before showing.
    QString strAction; // "FIND", "PREV" or "NEXT"; "FIND" when empty
    bool bSearch = false;
    // Read by the rack screen afterwards.
    qint16 intRackIndex = -1;
    QString strRackDesc; // empty when no rack was chosen
    QString strWo;       // the lab number Go found on another rack
    bool bSampleFound = false;
    qint16 Items = 0;       // racks in the list
    qint16 ItemCurrent = 0; // place of the chosen rack in the list

    // What was chosen, as the rack screen takes it.
    RackChoice choice() const;

    // Lists the queue and shows the window modally until a rack is taken,
    // a sample found or Exit touched; hands back what was chosen.
    RackChoice showModal();

    void lbl_no_Click(int digit);
    void lbl_Go_Click();
    void lbl_Clear_Click();
    void lbl_Refresh_Click();
    void lbl_getRack_Click();
    void lbl_exit_Click();
    // An administrator's release of the highlighted held rack, after a
    // question, on its holder's behalf.
    void cmd_Release_Click();

    // The held racks an administrator is shown (none for anyone else).
    const QList<RackHold> &holds() const { return m_holds; }

private:
    void createControls();
    // The administrator's panel under the pad: the held racks with holder
    // and age, and RELEASE.
    void createHoldControls();
    // Shows the panel and reads the held racks when the employee is an
    // administrator; hides it otherwise.
    void showHolds();
    bool Load_Rack_List(const QString &testGroup);
    // The queue's racks as lines; the one line of a list of one highlighted.
    void showQueue();

    StationContext &m_station;
    RackWork &m_work;
    QListWidget *lst_os = nullptr;
    QLineEdit *txt_wo = nullptr;
    QLabel *lbl_held = nullptr;
    QListWidget *lst_held = nullptr;
    QLabel *cmd_Release = nullptr;
    MessageDialog *m_question = nullptr;
    QList<RackHold> m_holds;
    QSize m_designSize; // without the administrator's panel
};

} // namespace sd
