#pragma once

#include "balance/Balance.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace sd {

class StationContext;
class Weights;

namespace ui {
class TouchArea;
}

// The weight panel of a weighing station, for the sample of the open slot:
// its work order, test group, target weight and the weight its record
// holds; the balance's live reading with its unit and a stable mark, and
// large TARE, ZERO and TAKE WEIGHT keys; a digit pad to type a weight by
// hand, which works also without a balance. The record checks and keeps
// every weight (Weight_Assigned); before a weight longer than the database
// keeps is kept, the panel shows what will be stored.
class Form_Weight : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultTakeTimeoutMs = 10000;
    // The longest weight the pad takes, in characters.
    static constexpr int MaxEntryLength = 9;

    Form_Weight(StationContext &station, Balance &balance, QWidget *parent = nullptr);
    ~Form_Weight() override;

    // The sample shown: its record (nullptr: no sample), work order, test
    // group and target weight (empty: the rack gives none).
    void showSample(Weights *record, const QString &workOrder, const QString &testGroup,
                    const QString &targetWeight);
    void setTakeTimeoutMs(int milliseconds) { m_takeTimeoutMs = milliseconds; }
    // Shows the record's weight again (after a save has changed it).
    void showRecord();

    void lbl_key_Click(const QString &key);
    void lbl_Back_Click();
    void lbl_Enter_Click();
    void lbl_Clear_Click();
    void lbl_Tare_Click();
    void lbl_Zero_Click();
    void lbl_TakeWeight_Click();

signals:
    // The record kept a new weight (typed, taken or cleared).
    void weightKept();
    // A weight taken from the balance was kept (after weightKept); `answer`
    // says what was taken and what is stored ("Taken 0.9876 g, stored as
    // 0.988 g.").
    void takenWeightKept(const QString &answer);

private:
    void createControls();
    void connectBalance();
    ui::TouchArea *key(const QString &name, const QString &caption, int pointSize);
    // Keeps a weight in the record, typed or taken (Weights::HowTyped,
    // HowTaken), or says on the message line why not, ending in `outcome`
    // ("nothing was kept").
    bool keep(const QString &weight, const QString &how, const QString &outcome);
    // What still holds of the balance when nothing else is said: no
    // balance, its tare lost, a fault of its reading; empty when all is well.
    QString standingNotice() const;
    void showReading();
    void showBalanceState();
    void showTakeTime();
    void say(const QString &message);
    void weightTaken(const BalanceReading &reading);

    StationContext &m_station;
    Balance &m_balance;
    Weights *m_record = nullptr;
    int m_takeTimeoutMs = DefaultTakeTimeoutMs;
    // Why there is no balance, as it last said.
    QString m_offline = Balance::NoBalanceMessage;
    // The fault of the live reading the message line says.
    QString m_problemShown;
    QTimer m_takeClock;

    QLabel *lbl_WorkOrder = nullptr;
    QLabel *lbl_TestGroup = nullptr;
    QLabel *lbl_Target = nullptr;
    QLabel *lbl_Weight = nullptr;
    QLabel *lbl_Stored = nullptr;
    QLabel *lbl_Reading = nullptr;
    QLabel *lbl_Stable = nullptr;
    QLabel *lbl_Balance = nullptr;
    QLabel *lbl_TakeTime = nullptr;
    QLineEdit *txt_Entry = nullptr;
    ui::TouchArea *lbl_Tare = nullptr;
    ui::TouchArea *lbl_Zero = nullptr;
    ui::TouchArea *lbl_TakeWeight = nullptr;
};

} // namespace sd
