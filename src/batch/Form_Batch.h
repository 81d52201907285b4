#pragma once

#include "BatchWork.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace sd {

class Balance;
class Form_Weight;
class MessageDialog;
class StationContext;
class StationWindows;
class Weights;

namespace ui {
class TouchArea;
}

// The batch screen of a batch station, in place of the rack screen: the
// open batch of the station's instrument and test group with its positions
// in order, the racks that can go on the instrument with the samples of the
// one chosen, and the weight panel on the station's balance for the chosen
// position. Touching a rack's sample, or scanning its bottle, puts it into
// the next free position; DELETE, CLOSE UP (shown while deleted positions
// leave gaps), SAVE BATCH and EXPORT AND CLOSE act on the batch, those
// that change what the instrument is told asked first.
class Form_Batch : public QWidget
{
    Q_OBJECT

public:
    Form_Batch(StationContext &station, StationWindows &windows, QWidget *parent);
    ~Form_Batch() override;

    BatchWork &work() { return m_work; }
    Form_Weight &weightPanel() { return *m_panel; }
    // The position open on the weight panel, -1 when none.
    int selectedPosition() const { return m_selected; }

    // Stands below the banner over the whole screen, reads the open batch
    // and the racks, and starts the balance.
    void Init();
    // A bottle scanned: its sample goes into the batch.
    void Scan_Work_Order(const QString &text);
    // Before the station leaves the batch (log-out, Exit): changes not
    // saved are asked about. False when the technician stays.
    bool Leave_Batch();
    // After a login: the technician's unsaved batch positions that the work
    // journal kept are offered back, when the open batch is still the one
    // they were made on.
    void Offer_Restore();
    // SIGTERM or SIGHUP: what is unsaved stays in the work journal.
    void Stop_Batch();

    void lbl_position_Click(int index);
    void lbl_rack_Click(int index);
    void lbl_rackSample_Click(int index);
    void cmd_Delete_Click();
    // Numbers the positions afresh without gaps, asked first.
    void cmd_CloseUp_Click();
    void cmd_Save_Click();
    void cmd_Export_Click();

private:
    // Form_Batch_Layout.cpp
    void createControls();
    ui::TouchArea *key(const QString &name, const QString &caption, int pointSize);
    ui::TouchArea *row(const QString &name, const QString &caption, QWidget *parent);
    QScrollArea *list(QWidget *&content, QVBoxLayout *&rows);
    void placeInScreen();
    // A position's weight in grams as the station writes numbers.
    static QString weightText(const QVariant &weight);

    // Form_Batch.cpp
    void showBatch();
    void showPositions();
    void showRacks();
    void showRackSamples();
    void openPosition(int index);
    void addSample(const BatchWork::RackSample &sample);
    void weightKept();
    void openNextUnweighed();
    // Keeps the batch's unsaved changes in the work journal, or lets them
    // go once nothing is unsaved.
    void journalBatch();
    bool ask(const QString &question);
    void say(const QString &text);
    QString batchTitle() const;

    StationContext &m_station;
    StationWindows &m_windows;
    BatchWork m_work;
    std::unique_ptr<Balance> m_noBalance;
    Balance *m_balance = nullptr;
    // The open position's weight as the weight panel keeps it.
    std::unique_ptr<Weights> m_weight;
    QPointer<MessageDialog> m_question;
    int m_selected = -1;
    QStringList m_racks;
    QString m_rack;
    QList<BatchWork::RackSample> m_rackSamples;

    QLabel *lbl_Batch = nullptr;
    QLabel *lbl_Count = nullptr;
    QLabel *lbl_Racks = nullptr;
    QLabel *lbl_RackSamples = nullptr;
    QWidget *m_positionList = nullptr;
    QVBoxLayout *m_positionRows = nullptr;
    QWidget *m_rackList = nullptr;
    QVBoxLayout *m_rackRows = nullptr;
    QWidget *m_sampleList = nullptr;
    QVBoxLayout *m_sampleRows = nullptr;
    ui::TouchArea *cmd_Delete = nullptr;
    ui::TouchArea *cmd_CloseUp = nullptr;
    ui::TouchArea *cmd_Save = nullptr;
    ui::TouchArea *cmd_Export = nullptr;
    Form_Weight *m_panel = nullptr;
};

} // namespace sd
