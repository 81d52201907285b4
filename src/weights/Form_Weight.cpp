/*
 * Builds the touch panel for one sample: lines describing the sample, the balance's live reading,
 * TARE/ZERO/TAKE WEIGHT keys and a numeric pad. It turns either a typed entry or a reading taken
 * from the balance into the weight of the open Weights record. showSample sets which record is
 * open, and keep is the single path by which typed, cleared and taken weights reach that record,
 * emitting weightKept when one is accepted. The Balance's signals drive the reading display, the
 * key states and the message line. standingNotice picks what stays on the message line between
 * messages. A 100 ms timer refreshes the countdown while the balance is taking a weight.
 */
#include "Form_Weight.h"

#include "Weights.h"

#include "balance/Balance.h"
#include "shell/DrawnKey.h"
#include "shell/Look.h"
#include "shell/Scale.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString Font = QStringLiteral("Eurostile");
// Every key is at least this tall and wide, in logical pixels: a fingertip.
constexpr int KeyPixels = 56;

QString rgb(const Rgb &c)
{
    return ui::color(c).name();
}

} // namespace

Form_Weight::Form_Weight(StationContext &station, Balance &balance, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_balance(balance)
{
    setObjectName(QStringLiteral("Form_Weight"));
    createControls();
    connectBalance();
    m_takeClock.setInterval(100);
    connect(&m_takeClock, &QTimer::timeout, this, &Form_Weight::showTakeTime);
    showSample(nullptr, {}, {}, {});
    showReading();
    showBalanceState();
}

Form_Weight::~Form_Weight()
{
    if (m_balance.isTaking())
        m_balance.cancelTake();
}

ui::TouchArea *Form_Weight::key(const QString &name, const QString &caption, int pointSize)
{
    const Palette &p = m_station.palette;
    ui::TouchArea *area = ui::drawnKey(name, this, p);
    // The minimum size passes through ui::px, so keys stay fingertip-sized at any display scale.
    area->setMinimumSize(ui::px(KeyPixels), ui::px(KeyPixels));
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui::Set_Font(area, caption, Font, pointSize, true, ui::color(p.clr_Text));
    return area;
}

void Form_Weight::createControls()
{
    const Palette &p = m_station.palette;
    ui::setBackground(this, ui::color(p.clr_Window));
    setAutoFillBackground(true);
    // Each line is a bold, word-wrapped label in the panel font, with the given point size and
    // colour, named for lookup by object name.
    const auto label = [this, &p](const QString &name, int pointSize, const Rgb &colour) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        l->setWordWrap(true);
        ui::Set_Font(l, QString(), Font, pointSize, true, ui::color(colour));
        return l;
    };

    // The sample.
    lbl_WorkOrder = label(QStringLiteral("lbl_WorkOrder"), 16, AccentOnWindow);
    lbl_TestGroup = label(QStringLiteral("lbl_TestGroup"), 12, p.clr_Text);
    lbl_Target = label(QStringLiteral("lbl_Target"), 12, p.clr_Text);
    lbl_Weight = label(QStringLiteral("lbl_Weight"), 16, p.clr_Text);
    lbl_Stored = label(QStringLiteral("lbl_Stored"), 11, AccentOnWindow);

    // The balance.
    lbl_Reading = label(QStringLiteral("lbl_Reading"), 26, p.clr_Text);
    lbl_Reading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl_Reading->setWordWrap(false);
    lbl_Stable = label(QStringLiteral("lbl_Stable"), 12, p.clr_Text);
    lbl_Stable->setAlignment(Qt::AlignCenter);
    lbl_Stable->setWordWrap(false);
    lbl_Stable->setMinimumWidth(150);
    lbl_Balance = label(QStringLiteral("lbl_Balance"), 11, p.clr_Text);
    lbl_TakeTime = label(QStringLiteral("lbl_TakeTime"), 11, AccentOnWindow);
    // Every line keeps its room, filled or empty, and the message line the
    // room of the longest message: nothing moves when a sample opens or a
    // message comes or goes, so a finger lands on the key it aimed at.
    lbl_Balance->setFixedHeight(3 * lbl_Balance->fontMetrics().lineSpacing() + 4);
    lbl_Balance->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel *line : {lbl_WorkOrder, lbl_TestGroup, lbl_Target, lbl_Weight, lbl_Stored, lbl_TakeTime}) {
        line->setWordWrap(false);
        line->setFixedHeight(line->fontMetrics().lineSpacing() + 2);
    }
    lbl_Tare = key(QStringLiteral("lbl_Tare"), QStringLiteral("TARE"), 16);
    lbl_Zero = key(QStringLiteral("lbl_Zero"), QStringLiteral("ZERO"), 16);
    lbl_TakeWeight = key(QStringLiteral("lbl_TakeWeight"), QStringLiteral("TAKE WEIGHT"), 16);
    for (ui::TouchArea *big : {lbl_Tare, lbl_Zero, lbl_TakeWeight})
        big->setMinimumHeight(72);
    connect(lbl_Tare, &ui::TouchArea::touched, this, &Form_Weight::lbl_Tare_Click);
    connect(lbl_Zero, &ui::TouchArea::touched, this, &Form_Weight::lbl_Zero_Click);
    connect(lbl_TakeWeight, &ui::TouchArea::touched, this, &Form_Weight::lbl_TakeWeight_Click);

    // The pad. Its display is never typed into.
    txt_Entry = new QLineEdit(this);
    txt_Entry->setObjectName(QStringLiteral("txt_Entry"));
    txt_Entry->setReadOnly(true);
    txt_Entry->setFocusPolicy(Qt::NoFocus);
    txt_Entry->setAlignment(Qt::AlignRight);
    txt_Entry->setMinimumHeight(KeyPixels);
    ui::Set_Font(txt_Entry, QString(), Font, 20, true, ui::color(p.clr_Input_Text));
    auto *pad = new QGridLayout;
    pad->setSpacing(6);
    pad->addWidget(txt_Entry, 0, 0, 1, 4);
    // The locale's decimal point is used both as a key caption here and as the check in
    // lbl_key_Click, so the two always match.
    const QString point = QLocale().decimalPoint();
    // Row r of this table goes to grid row r + 1, under the entry display. The empty cell is
    // skipped and taken by the backspace key at (4, 2). CLEAR spans grid rows 1 and 2 of column 3,
    // and ENTER spans rows 3 and 4.
    const QString keys[4][3] = {{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")},
                                {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")},
                                {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                                {QStringLiteral("0"), point, QString()}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QString &caption = keys[row][column];
            if (caption.isEmpty())
                continue;
            const QString name = caption == point ? QStringLiteral("lbl_key_point") : QStringLiteral("lbl_key_") + caption;
            ui::TouchArea *area = key(name, caption, 20);
            area->setTag(caption);
            pad->addWidget(area, row + 1, column);
            // Each key's lambda captures its own caption by value.
            connect(area, &ui::TouchArea::touched, this, [this, caption] { lbl_key_Click(caption); });
        }
    }
    ui::TouchArea *back = key(QStringLiteral("lbl_Back"), QStringLiteral("\u232B"), 20);
    pad->addWidget(back, 4, 2);
    connect(back, &ui::TouchArea::touched, this, &Form_Weight::lbl_Back_Click);
    ui::TouchArea *clear = key(QStringLiteral("lbl_Clear"), QStringLiteral("CLEAR"), 14);
    pad->addWidget(clear, 1, 3, 2, 1);
    connect(clear, &ui::TouchArea::touched, this, &Form_Weight::lbl_Clear_Click);
    ui::TouchArea *enter = key(QStringLiteral("lbl_Enter"), QStringLiteral("ENTER"), 14);
    pad->addWidget(enter, 3, 3, 2, 1);
    connect(enter, &ui::TouchArea::touched, this, &Form_Weight::lbl_Enter_Click);

    auto *reading = new QHBoxLayout;
    reading->addWidget(lbl_Reading, 1);
    reading->addWidget(lbl_Stable);
    auto *balanceKeys = new QHBoxLayout;
    balanceKeys->setSpacing(8);
    balanceKeys->addWidget(lbl_Tare, 1);
    balanceKeys->addWidget(lbl_Zero, 1);
    // TAKE WEIGHT has a stretch of 2 against 1 for each of TARE and ZERO, so it takes about half
    // the row.
    balanceKeys->addWidget(lbl_TakeWeight, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    layout->addWidget(lbl_WorkOrder);
    layout->addWidget(lbl_TestGroup);
    layout->addWidget(lbl_Target);
    layout->addWidget(lbl_Weight);
    layout->addWidget(lbl_Stored);
    layout->addSpacing(8);
    layout->addLayout(reading);
    layout->addWidget(lbl_Balance);
    layout->addLayout(balanceKeys);
    layout->addWidget(lbl_TakeTime);
    layout->addSpacing(8);
    layout->addLayout(pad, 1);
}

void Form_Weight::connectBalance()
{
    connect(&m_balance, &Balance::readingChanged, this, &Form_Weight::showReading);
    connect(&m_balance, &Balance::connected, this, [this] {
        // When the tare was lost, that notice is said instead of the connection message.
        say(m_balance.tareLost().isEmpty() ? QStringLiteral("The balance is connected.") : m_balance.tareLost());
        showBalanceState();
    });
    connect(&m_balance, &Balance::disconnected, this, [this](const QString &why) {
        // The reason is kept so that standingNotice can repeat it for as long as the balance stays
        // disconnected.
        m_offline = why;
        say(why);
        showBalanceState();
    });
    connect(&m_balance, &Balance::tareWasLost, this, &Form_Weight::say);
    connect(&m_balance, &Balance::error, this, [this](const QString &message) {
        say(message);
        // A fault of the live reading is said until the reading is good.
        m_problemShown = message == m_balance.problem() ? message : QString();
    });
    connect(&m_balance, &Balance::tared, this, [this] { say(QStringLiteral("Tared.")); });
    connect(&m_balance, &Balance::zeroed, this, [this] { say(QStringLiteral("Zeroed.")); });
    connect(&m_balance, &Balance::weightTaken, this, &Form_Weight::weightTaken);
    connect(&m_balance, &Balance::weightNotTaken, this, [this](const QString &why) {
        say(why);
        showBalanceState();
    });
}

QString Form_Weight::standingNotice() const
{
    // Priority: the disconnection reason, then a lost tare, then the balance's current problem,
    // which may be empty.
    if (!m_balance.isConnected())
        return m_offline;
    if (!m_balance.tareLost().isEmpty())
        return m_balance.tareLost();
    return m_balance.problem();
}

void Form_Weight::showSample(Weights *record, const QString &workOrder, const QString &testGroup,
                             const QString &targetWeight)
{
    // Opening another sample, or none, cancels a take in progress, so a reading is never kept on
    // the wrong record.
    if (m_balance.isTaking())
        m_balance.cancelTake();
    m_record = record;
    lbl_WorkOrder->setText(record ? QStringLiteral("Work order %1").arg(workOrder) : QStringLiteral("No sample"));
    lbl_TestGroup->setText(testGroup.isEmpty() ? QString() : QStringLiteral("Test group %1").arg(testGroup));
    lbl_Target->setText(targetWeight.isEmpty() ? QString() : QStringLiteral("Target weight %1 g").arg(targetWeight));
    // Nothing of the sample before stays: only what still holds of the
    // balance is said.
    txt_Entry->clear();
    lbl_Stored->clear();
    say(standingNotice());
    showRecord();
    showBalanceState();
}

void Form_Weight::showRecord()
{
    const QString held = m_record ? m_record->heldWeight() : QString();
    lbl_Weight->setText(held.isEmpty() ? QStringLiteral("No weight") : QStringLiteral("Weight %1 g").arg(held));
    const bool open = m_record != nullptr;
    // Every touch key except the three balance keys (the whole pad) works only while a record is
    // open. The balance keys follow showBalanceState.
    for (QWidget *w : findChildren<ui::TouchArea *>()) {
        if (w != lbl_Tare && w != lbl_Zero && w != lbl_TakeWeight)
            w->setEnabled(open);
    }
}

void Form_Weight::showReading()
{
    // Example: "X" was said as a fault and the balance's problem is now empty. The line goes back
    // to the standing notice only if it still reads "X", so a newer message is not overwritten.
    if (!m_problemShown.isEmpty() && m_balance.problem() != m_problemShown) {
        // The fault is over (a reading in grams again, the load off): its
        // notice goes.
        if (lbl_Balance->text() == m_problemShown)
            say(standingNotice());
        m_problemShown.clear();
    }
    const BalanceReading reading = m_balance.reading();
    const Palette &p = m_station.palette;
    QString mark;
    Rgb back = p.clr_Muted;
    // An invalid reading shows FAULT when the balance reports a problem, and NO READING otherwise.
    // Only a valid reading gets the green (stable) or orange (unstable) background.
    if (!m_balance.problem().isEmpty() && !reading.isValid()) {
        lbl_Reading->setText(QStringLiteral("- - -"));
        mark = QStringLiteral("FAULT");
    } else if (!reading.isValid()) {
        lbl_Reading->setText(QStringLiteral("- - -"));
        mark = QStringLiteral("NO READING");
    } else {
        lbl_Reading->setText(reading.weight + u' ' + reading.unit);
        mark = reading.stable ? QStringLiteral("STABLE") : QStringLiteral("UNSTABLE");
        back = reading.stable ? Rgb{40, 140, 60} : Rgb{190, 90, 20};
    }
    // A valid reading in another unit is marked NOT GRAMS but keeps its stable or unstable colour.
    if (!reading.inGrams() && reading.isValid())
        mark = QStringLiteral("NOT GRAMS");
    lbl_Stable->setText(mark);
    // The Stable property is true only for a valid, stable reading in grams.
    lbl_Stable->setProperty("Stable", reading.isValid() && reading.stable && reading.inGrams());
    lbl_Stable->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 4px; }").arg(rgb(back)));
}

void Form_Weight::showBalanceState()
{
    const bool connected = m_balance.isConnected();
    lbl_Tare->setEnabled(connected);
    lbl_Zero->setEnabled(connected);
    // TAKE WEIGHT needs a connected balance, an open record and no take already running.
    lbl_TakeWeight->setEnabled(connected && m_record && !m_balance.isTaking());
    if (m_balance.isTaking()) {
        m_takeClock.start();
    } else {
        m_takeClock.stop();
        lbl_TakeTime->clear();
    }
    showTakeTime();
}

void Form_Weight::showTakeTime()
{
    if (!m_balance.isTaking())
        return;
    // Rounds up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2 s, 1 ms gives 1 s and 0 ms
    // gives 0 s.
    const int seconds = (m_balance.takeRemainingMs() + 999) / 1000;
    lbl_TakeTime->setText(QStringLiteral("Waiting for a stable reading: %1 s").arg(seconds));
}

void Form_Weight::say(const QString &message)
{
    lbl_Balance->setText(message);
}

void Form_Weight::lbl_key_Click(const QString &key)
{
    QString entry = txt_Entry->text();
    const QString point = QLocale().decimalPoint();
    // The entry stops growing at MaxEntryLength characters, and a second decimal point is refused.
    if (entry.size() >= MaxEntryLength || (key == point && entry.contains(point)))
        return;
    // A leading point gets a 0 in front of it: typing the point and then 5 gives "0.5".
    if (key == point && entry.isEmpty())
        entry = QStringLiteral("0");
    entry += key;
    txt_Entry->setText(entry);
    lbl_Stored->setText(Weights::storageNotice(entry));
}

void Form_Weight::lbl_Back_Click()
{
    // Chopping one character only from a non-empty text keeps chopped within the string's length.
    txt_Entry->setText(txt_Entry->text().chopped(txt_Entry->text().isEmpty() ? 0 : 1));
    lbl_Stored->setText(Weights::storageNotice(txt_Entry->text()));
}

void Form_Weight::lbl_Enter_Click()
{
    if (txt_Entry->text().isEmpty())
        return;
    // A typed weight is marked HowTyped. After it is kept, the message line goes back to the
    // standing notice; after a refusal, keep has already said why.
    if (keep(txt_Entry->text(), Weights::HowTyped, QStringLiteral("nothing was kept")))
        say(standingNotice());
}

void Form_Weight::lbl_Clear_Click()
{
    txt_Entry->clear();
    // The pad is emptied and an empty weight is sent through keep as typed, with no outcome text
    // for a refusal.
    keep(QString(QLatin1String("")), Weights::HowTyped, QString());
}

bool Form_Weight::keep(const QString &weight, const QString &how, const QString &outcome)
{
    // With no open record, nothing is kept.
    if (!m_record)
        return false;
    // A weight the record would refuse with its message box is refused
    // here, on the panel's message line: no dialog stops the balance.
    const Weights::Reading reading = Weights::readWeight(weight);
    if (reading.explained()) {
        say(Weights::refusal(reading, outcome));
        return false;
    }
    // When the record itself refuses the weight, keep returns false and says nothing here.
    if (!m_record->Weight_Assigned(weight))
        return false;
    m_record->setHowGot(how);
    txt_Entry->clear();
    lbl_Stored->setText(Weights::storageNotice(weight));
    showRecord();
    // The record now holds the weight. Form_Weighing answers by redrawing the slot and journalling
    // it.
    emit weightKept();
    return true;
}

void Form_Weight::lbl_Tare_Click()
{
    m_balance.tare();
}

void Form_Weight::lbl_Zero_Click()
{
    m_balance.zero();
}

void Form_Weight::lbl_TakeWeight_Click()
{
    // Touches are ignored with no open record or while a take is already running.
    if (!m_record || m_balance.isTaking())
        return;
    // A balance whose tare is gone gives no weight: said at once.
    if (!m_balance.tareLost().isEmpty()) {
        say(m_balance.tareLost());
        return;
    }
    // The message line is emptied while the balance waits. showBalanceState then starts the
    // countdown and disables TAKE WEIGHT.
    say(QString());
    m_balance.takeWeight(m_takeTimeoutMs);
    showBalanceState();
}

void Form_Weight::weightTaken(const BalanceReading &reading)
{
    // The take has ended, so this stops the countdown and enables TAKE WEIGHT again.
    showBalanceState();
    const QString weight = Weights::fromBalance(reading.weight);
    const Weights::Reading read = Weights::readWeight(weight);
    // A value that reads as no weight and carries no explanation gets this generic message. An
    // explained one goes on to keep, which says its refusal.
    if (read.kind != Weights::Reading::Kind::Weight && !read.explained()) {
        say(QStringLiteral("The balance sent %1 %2, which is no weight: nothing was taken.").arg(reading.weight, reading.unit));
        return;
    }
    if (!keep(weight, Weights::HowTaken, QStringLiteral("nothing was taken")))
        return;
    // takenWeightKept follows weightKept from keep, so the slot is journalled before Form_Weighing
    // moves on to the next one.
    const QString answer = QStringLiteral("Taken %1 g, stored as %2 g.").arg(read.weight, read.stored);
    say(answer);
    emit takenWeightKept(answer);
}

} // namespace sd
