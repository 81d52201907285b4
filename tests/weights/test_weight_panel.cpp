// The weight panel on its own, on a fresh demo lab database: the pad, the
// simulated balance, the stored-as notice and the balance's faults, touched
// as a finger would.

#include "weights/Form_Weight.h"

#include "../balance/PtyBalance.h"

#include "balance/NoBalance.h"
#include "balance/SicsBalance.h"
#include "balance/SimulatedBalance.h"
#include "shell/TouchArea.h"
#include "support/LabDbFixture.h"
#include "weights/Weights.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

using namespace sd;
using sd::test::PtyBalance;

namespace {

// The panel showing TBN sample 512 (work order 00000512), run 1.
class WeightPanelTest : public sd::test::LabDbTest
{
protected:
    // Runs before each test: it picks the TBN test group, which is why stored() reads
    // lab.dbo.testgroup_tbn. It also gives the record lab id 512, run 1 and status READY, the
    // state the first test expects a save to turn into DONE. The simulated balance is not started
    // here; only the tests that need live readings start it.
    void SetUp() override
    {
        station.palette.Init_Colors(); // as the login window does at start-up
        station.Current_Test_Group = QStringLiteral("TBN");
        record.setLab_Id(QStringLiteral("512"));
        record.setRun_no(1);
        record.setStatus(QStringLiteral("READY"));
        // A placed bottle settles after settleMs, well inside the 3000 ms take timeout that open()
        // sets. The second test raises settleMs to 60000 to make a take run out of time.
        balance.setTimings({.tickMs = 10, .settleMs = 300});
    }

    // Builds the panel on whichever balance the test passes and waits until the window is exposed,
    // so that clicks reach laid-out widgets. Only then does it show the sample. The weightKept spy
    // is attached last, so its count starts at zero whatever showSample does.
    void open(Balance &onBench)
    {
        panel = std::make_unique<Form_Weight>(station, onBench);
        // SicsPanelTest lowers this to 1000 ms, which is the "1 s" in the not-settled messages of
        // its rows.
        panel->setTakeTimeoutMs(3000);
        panel->resize(520, 760);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // An empty target weight string leaves lbl_Target empty, as the first test checks.
        panel->showSample(&record, QStringLiteral("00000512"), QStringLiteral("TBN"), QString());
        kept = std::make_unique<QSignalSpy>(panel.get(), &Form_Weight::weightKept);
    }

    ::testing::AssertionResult touch(const QString &name)
    {
        // Looks the control up by object name among all of the panel's descendants. A missing,
        // hidden or disabled control is reported as a failure with its name instead of being
        // clicked, just as a finger could not press it.
        auto *area = panel->findChild<QWidget *>(name);
        if (!area)
            return ::testing::AssertionFailure() << "no control " << name.toStdString();
        if (!area->isVisible() || !area->isEnabled())
            return ::testing::AssertionFailure() << name.toStdString() << " is not shown or not enabled";
        // Sends a left-button press and release at the centre of the control's own rectangle.
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        return ::testing::AssertionSuccess();
    }
    void keyIn(const QString &keys)
    {
        // Maps each character to a key name: "." becomes lbl_key_point and a digit d becomes
        // lbl_key_d. For example, "2.5" touches lbl_key_2, lbl_key_point, lbl_key_5.
        for (const QChar c : keys)
            ASSERT_TRUE(touch(c == u'.' ? QStringLiteral("lbl_key_point") : QStringLiteral("lbl_key_") + c));
    }
    QString text(const char *name) const
    {
        if (auto *label = panel->findChild<QLabel *>(QLatin1String(name)))
            return label->text();
        if (auto *edit = panel->findChild<QLineEdit *>(QLatin1String(name)))
            return edit->text();
        return QStringLiteral("<none>");
    }
    // The findChild result is used without a check, so the name passed must exist on the panel.
    bool enabled(const char *name) const { return panel->findChild<QWidget *>(QLatin1String(name))->isEnabled(); }
    QString stored()
    {
        // Reads the weight column of the TBN row for lab id 512, run 1. It falls back to "?" when
        // there is no first value, which keeps a missing row apart from a null weight, read as an
        // empty string.
        return column(QStringLiteral("select weight from lab.dbo.testgroup_tbn where lab_id = 512 "
                                                      "and run_no = 1"))
            .value(0, QStringLiteral("?"));
    }

    // Where every key stands, once the layout has had its say.
    QMap<QString, QRect> keyPlaces()
    {
        // Posted events such as layout requests are delivered first, so the geometry read below is
        // that of the finished layout.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QMap<QString, QRect> places;
        // Each TouchArea's rectangle is taken in panel coordinates and keyed by object name.
        // Comparing two such maps catches any key that moved or changed size.
        for (const ui::TouchArea *key : panel->findChildren<ui::TouchArea *>())
            places.insert(key->objectName(), QRect(key->mapTo(panel.get(), QPoint()), key->size()));
        return places;
    }

    // The panel gets a pointer to this record through showSample, and the tests then check the
    // record and save it directly.
    Weights record{station};
    SimulatedBalance balance;
    // Declared after record and balance, so the fixture destroys the panel before either of them.
    std::unique_ptr<Form_Weight> panel;
    std::unique_ptr<QSignalSpy> kept;
};

// The panel on an MT-SICS balance played on a pseudo-terminal: a quiet
// balance with 12.3456 g on the pan until a test answers otherwise.
class SicsPanelTest : public WeightPanelTest
{
protected:
    // The base SetUp runs first so that the station and record are ready. The pseudo-terminal is
    // plugged in before the balance starts talking to it. The panel opens only after a first
    // 12.3456 g reading has arrived, so every row starts from a live, quiet balance.
    void SetUp() override
    {
        WeightPanelTest::SetUp();
        sics.setTimings({.pollMs = 30, .replyMs = 2000, .settleReplyMs = 3000, .retryMs = 100});
        ASSERT_TRUE(line.plugIn());
        sics.start();
        // Up to 5 s for the first poll answer, longer than the 3 s waits used once the balance is
        // running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sics.reading().weight == u"12.3456"; }, 5000));
        open(sics);
        panel->setTakeTimeoutMs(1000);
    }
    // The panel goes before the balance it shows.
    void TearDown() override { panel.reset(); }

    // The balance polled `n` more times.
    ::testing::AssertionResult polled(int n)
    {
        // Counts the SI commands seen on the line so far and waits until n more have come. For
        // example, with 40 polls seen, polled(2) waits for the 42nd. Failing here means the
        // panel's live readings stopped.
        const int polls = line.count("SI");
        if (!QTest::qWaitFor([&] { return line.count("SI") >= polls + n; }, 3000))
            return ::testing::AssertionFailure() << "the live readings stopped";
        return ::testing::AssertionSuccess();
    }

    // Members are initialised in declaration order, so line must stay above sics, whose
    // initialiser calls line.stationPort(). Both are destroyed before the base class's panel,
    // which is why TearDown resets the panel first.
    PtyBalance line;
    // The SICS balance opens the station end of the pseudo-terminal at 9600 baud.
    SicsBalance sics{line.stationPort(), 9600};
};

} // namespace

TEST_F(WeightPanelTest, APadWeightShowsWhatIsStoredBeforeItIsKeptAndSavesJustThat)
{
    open(balance);
    // These header texts come from the work order and group given to showSample. The empty target
    // leaves lbl_Target empty.
    EXPECT_EQ(text("lbl_WorkOrder"), u"Work order 00000512");
    EXPECT_EQ(text("lbl_TestGroup"), u"Test group TBN");
    EXPECT_EQ(text("lbl_Target"), QString());
    EXPECT_EQ(text("lbl_Weight"), u"No weight");
    // Every key must be at least 40 by 40 pixels, a finger's size.
    for (ui::TouchArea *key : panel->findChildren<ui::TouchArea *>()) {
        EXPECT_GE(key->width(), 40) << key->objectName().toStdString();
        EXPECT_GE(key->height(), 40) << key->objectName().toStdString();
    }

    // Typing ".876549" and then Back removes the final 9. The second point touch is ignored
    // because the entry already holds one. The entry then shows "0.87654", with a 0 in front of
    // the leading point.
    keyIn(QStringLiteral(".876549"));
    ASSERT_TRUE(touch(QStringLiteral("lbl_Back")));
    ASSERT_TRUE(touch(QStringLiteral("lbl_key_point"))); // one decimal point only
    EXPECT_EQ(text("txt_Entry"), u"0.87654");
    // Only five characters reach the database, so 0.87654 is shown as stored rounded to 0.877
    // before anything is kept.
    EXPECT_EQ(text("lbl_Stored"), u"0.87654 g is stored as 0.877");
    EXPECT_EQ(kept->size(), 0);
    ASSERT_TRUE(touch(QStringLiteral("lbl_Enter")));
    EXPECT_EQ(kept->size(), 1);
    // Enter keeps the full typed weight, leaves the notice up and empties the entry for the next
    // weight.
    EXPECT_EQ(text("lbl_Weight"), u"Weight 0.87654 g");
    EXPECT_EQ(text("lbl_Stored"), u"0.87654 g is stored as 0.877");
    EXPECT_EQ(text("txt_Entry"), QString());
    // The save sends the rounded literal and marks the test DONE. showRecord then reads back the
    // 0.877 that the database holds.
    ASSERT_TRUE(record.Save_Weight());
    EXPECT_EQ(stored(), u"0.877");
    EXPECT_EQ(record.Status(), u"DONE");
    panel->showRecord();
    EXPECT_EQ(text("lbl_Weight"), u"Weight 0.877 g");

    // Zero, and a weight the database would keep as zero, are refused on
    // the panel's message line, no dialog; the weight stays.
    const struct
    {
        const char *keys;
        const char *why;
    } refusals[] = {
        {"0", "The weight 0 g is not above zero: nothing was kept."},
        {"0.0004", "The weight 0.0004 g is below the smallest weight the database keeps (0.001 g): nothing was kept."},
    };
    // For each refused entry, Enter shows the reason on lbl_Balance and neither emits weightKept
    // nor changes the kept weight. For example, 0.0004 rounds to 0.000 at three decimals, which
    // the database would keep as zero. Back is then pressed until the entry is empty, so the next
    // case starts clean.
    for (const auto &r : refusals) {
        keyIn(QLatin1String(r.keys));
        ASSERT_TRUE(touch(QStringLiteral("lbl_Enter")));
        EXPECT_EQ(text("lbl_Balance"), QLatin1String(r.why));
        EXPECT_EQ(kept->size(), 1);
        EXPECT_EQ(text("lbl_Weight"), u"Weight 0.877 g");
        while (!text("txt_Entry").isEmpty())
            ASSERT_TRUE(touch(QStringLiteral("lbl_Back")));
    }
    // The fixture collects message boxes here. An empty list shows that the refusals above used no
    // dialog.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // CLEAR empties the weight: saved as null, the test READY again.
    ASSERT_TRUE(touch(QStringLiteral("lbl_Clear")));
    // CLEAR counts as a kept weight too, so it emits weightKept a second time.
    EXPECT_EQ(kept->size(), 2);
    EXPECT_EQ(text("lbl_Weight"), u"No weight");
    // A cleared weight is saved as null, and the status goes from DONE back to READY.
    ASSERT_TRUE(record.Save_Weight());
    EXPECT_EQ(stored(), QString());
    EXPECT_EQ(record.Status(), u"READY");
}

TEST_F(WeightPanelTest, TakeWeightWaitsVisiblyForTheBalanceToSettleAndKeepsOnlyAStableReading)
{
    // The balance is started before the panel opens, so readings are already flowing when the take
    // begins.
    balance.start();
    open(balance);
    balance.placeBottle(1.25);
    ASSERT_TRUE(touch(QStringLiteral("lbl_TakeWeight")));
    // While the take waits, its key is disabled so it cannot be pressed twice. A countdown is
    // shown, the reading is UNSTABLE and the kept weight is untouched.
    EXPECT_FALSE(enabled("lbl_TakeWeight"));
    EXPECT_TRUE(text("lbl_TakeTime").startsWith(u"Waiting for a stable reading: ")) << text("lbl_TakeTime").toStdString();
    EXPECT_EQ(text("lbl_Stable"), u"UNSTABLE");
    EXPECT_EQ(text("lbl_Weight"), u"No weight");
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept->size() == 1; }, 3000));
    // The balance's four-decimal reading is kept as it is, and the notice shows the 1.250 the
    // database will hold. Once the take ends, the countdown clears and the key is enabled again.
    EXPECT_EQ(text("lbl_Weight"), u"Weight 1.2500 g");
    EXPECT_EQ(text("lbl_Stored"), u"1.2500 g is stored as 1.250");
    EXPECT_EQ(text("lbl_Balance"), u"Taken 1.2500 g, stored as 1.250 g.");
    EXPECT_EQ(text("lbl_Stable"), u"STABLE");
    EXPECT_EQ(text("lbl_Reading"), u"1.2500 g");
    EXPECT_EQ(text("lbl_TakeTime"), QString());
    EXPECT_TRUE(enabled("lbl_TakeWeight"));

    // A reading that does not settle in time is not kept.
    balance.setTimings({.tickMs = 10, .settleMs = 60000});
    // With settling at 60 s and the take timeout at 300 ms, the reading can never settle in time.
    // The wait below ends when the key is enabled again after the timeout.
    panel->setTakeTimeoutMs(300);
    balance.placeBottle(2.5);
    ASSERT_TRUE(touch(QStringLiteral("lbl_TakeWeight")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled("lbl_TakeWeight"); }, 3000));
    EXPECT_EQ(text("lbl_Balance"), u"The balance did not settle within 1 s: no weight was taken.");
    // The weight kept earlier survives the failed take, and no new weightKept is emitted.
    EXPECT_EQ(text("lbl_Weight"), u"Weight 1.2500 g");
    EXPECT_EQ(kept->size(), 1);
}

TEST_F(WeightPanelTest, ABalanceUnpluggedIsSaidOnceThePadWorksAndTakeWeightWorksOnceItIsBack)
{
    balance.start();
    open(balance);
    balance.placeBottle(1.25);
    // Waiting for STABLE first means the unplug follows a good reading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("lbl_Stable") == u"STABLE"; }, 3000));

    // Losing the balance disables every key that needs it: take, tare and zero. The pad stays
    // usable, as the 2.5 g entry below shows.
    balance.unplug();
    EXPECT_EQ(text("lbl_Balance"), Balance::LostMessage);
    EXPECT_EQ(text("lbl_Stable"), u"NO READING");
    EXPECT_FALSE(enabled("lbl_TakeWeight"));
    EXPECT_FALSE(enabled("lbl_Tare"));
    EXPECT_FALSE(enabled("lbl_Zero"));
    keyIn(QStringLiteral("2.5"));
    ASSERT_TRUE(touch(QStringLiteral("lbl_Enter")));
    EXPECT_EQ(text("lbl_Weight"), u"Weight 2.5 g");

    // Once the balance is back, the panel asks for a new tare before any take.
    balance.plugIn();
    EXPECT_EQ(text("lbl_Balance"), u"The balance is back: tare it again before taking a weight.");
    ASSERT_TRUE(touch(QStringLiteral("lbl_Tare")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("lbl_Balance") == u"Tared."; }, 3000));
    // The 1.7500 g expected below is 3.0 g less the 1.25 g that was on the pan when it was tared.
    balance.placeBottle(3.0);
    ASSERT_TRUE(touch(QStringLiteral("lbl_TakeWeight")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept->size() == 2; }, 3000));
    EXPECT_EQ(text("lbl_Weight"), u"Weight 1.7500 g");
    // No dialog was raised for the unplug, the return or the takes.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(WeightPanelTest, WithoutABalanceThePadAloneTakesWeights)
{
    // This NoBalance lives in the test body, so the panel must be destroyed before the test
    // returns.
    NoBalance none;
    none.start();
    open(none);
    // Without a balance, the take key stays disabled and the reading shows a placeholder. Only the
    // pad can give a weight.
    EXPECT_EQ(text("lbl_Balance"), Balance::NoBalanceMessage);
    EXPECT_FALSE(enabled("lbl_TakeWeight"));
    EXPECT_EQ(text("lbl_Reading"), u"- - -");
    keyIn(QStringLiteral("12.5"));
    ASSERT_TRUE(touch(QStringLiteral("lbl_Enter")));
    EXPECT_EQ(text("lbl_Weight"), u"Weight 12.5 g");
    // No storage notice appears because 12.5 fits in five characters unchanged.
    EXPECT_EQ(text("lbl_Stored"), QString());
    ASSERT_TRUE(record.Save_Weight());
    EXPECT_EQ(stored(), u"12.5");
    panel.reset(); // before the balance it shows
}

TEST_F(WeightPanelTest, OpeningASampleMovesNoKeyAndLeavesNothingOfTheSampleBefore)
{
    balance.start();
    open(balance);
    // A null record with an empty work order gives the layout with no sample open. Key positions
    // are recorded from it as the reference.
    panel->showSample(nullptr, {}, QStringLiteral("TBN"), {});
    const QMap<QString, QRect> noSample = keyPlaces();
    panel->showSample(&record, QStringLiteral("00000512"), QStringLiteral("TBN"), QString());
    EXPECT_TRUE(keyPlaces() == noSample) << "the keys moved when a sample opened";

    // A reading of 1.0137 is kept in full and stored rounded to 1.014. The longer answer texts
    // must not push any key out of place.
    balance.placeBottle(1.0137);
    ASSERT_TRUE(touch(QStringLiteral("lbl_TakeWeight")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept->size() == 1; }, 3000));
    EXPECT_EQ(text("lbl_Balance"), u"Taken 1.0137 g, stored as 1.014 g.");
    EXPECT_EQ(text("lbl_Stored"), u"1.0137 g is stored as 1.014");
    EXPECT_TRUE(keyPlaces() == noSample) << "the keys moved with the answer";

    // The next sample, with a target weight: nothing of the one before.
    Weights next(station);
    // A new record with a target of 2.5 must clear the previous sample's weight, balance line and
    // notice. Only its own work order and target are shown.
    panel->showSample(&next, QStringLiteral("00000513"), QStringLiteral("TBN"), QStringLiteral("2.5"));
    EXPECT_TRUE(keyPlaces() == noSample) << "the keys moved when the next sample opened";
    EXPECT_EQ(text("lbl_WorkOrder"), u"Work order 00000513");
    EXPECT_EQ(text("lbl_Target"), u"Target weight 2.5 g");
    EXPECT_EQ(text("lbl_Weight"), u"No weight");
    EXPECT_EQ(text("lbl_Balance"), QString());
    EXPECT_EQ(text("lbl_Stored"), QString());
}

// Every reply of the balance, as the reference defines it, and what the
// panel says of it: whether a weight was taken, no dialog ever, the live
// readings never stop, the tare kept unless the balance restarted, and
// whether the notice goes once the balance reads well again.
TEST_F(SicsPanelTest, EveryReplyOfTheBalanceIsSaidOnThePanelWithoutADialog)
{
    // Which control a row presses. None means the reply alone has to produce the panel's text.
    enum class Key { None, Take, Tare, Zero };
    // The + and - replies to a tare or zero each share one message, since both mean the load is
    // outside the range.
    const QString cannotTare = QStringLiteral("The balance cannot tare: the load is outside the taring range.");
    const QString cannotZero = QStringLiteral("The balance cannot zero: the load is outside the zeroing range.");
    const struct
    {
        QByteArray command; // the command the reply answers; empty: sent unasked
        QByteArray reply;
        Key key;
        QString said;
        const char *taken; // the weight the record holds afterwards
        bool passes;       // the notice goes once the balance reads 12.3456 g again
    } rows[] = {
        {"SI", PtyBalance::weightReply("S S", "0.9876", "g"), Key::Take,
         QStringLiteral("Taken 0.9876 g, stored as 0.988 g."), "0.9876", false},
        {"SI", PtyBalance::weightReply("S S", "123.456", "g"), Key::Take,
         QStringLiteral("Taken 123.456 g, stored as 123.5 g."), "123.456", false},
        {"SI", PtyBalance::weightReply("S D", "0.9876", "g"), Key::Take,
         QStringLiteral("The balance did not settle within 1 s: no weight was taken."), "", false},
        {"SI", PtyBalance::weightReply("S S", "0.0000", "g"), Key::Take,
         QStringLiteral("The weight 0.0000 g is not above zero: nothing was taken."), "", false},
        {"SI", PtyBalance::weightReply("S S", "-10.0000", "g"), Key::Take,
         QStringLiteral("The weight -10.0000 g is not above zero: nothing was taken."), "", false},
        {"SI", PtyBalance::weightReply("S S", "0.00001", "g"), Key::Take,
         QStringLiteral("The weight 0.00001 g is below the smallest weight the database keeps (0.001 g): nothing "
                        "was taken."),
         "", false},
        {"SI", PtyBalance::weightReply("S S", "123456.7", "g"), Key::Take,
         QStringLiteral("The weight 123456.7 g is too large for the 5 characters the database keeps: nothing was "
                        "taken."),
         "", false},
        {"SI", PtyBalance::weightReply("S S", "5000.0", "mg"), Key::Take,
         QStringLiteral("The balance weighs in mg: set it to grams (g)."), "", true},
        {"SI", "S I\r\n", Key::Take, QStringLiteral("The balance is busy and sends no reading now (not executable)."),
         "", true},
        {"SI", "S +\r\n", Key::Take, Balance::OverloadMessage, "", true},
        {"SI", "S -\r\n", Key::Take, Balance::UnderloadMessage, "", true},
        {"SI", "ES\r\n", Key::None, QStringLiteral("The balance did not understand the command (syntax error)."), "",
         true},
        {"SI", "ET\r\n", Key::None,
         QStringLiteral("The balance received the command garbled (transmission error)."), "", true},
        {"SI", "EL\r\n", Key::None, QStringLiteral("The balance could not carry out the command (logical error)."),
         "", true},
        {"T", PtyBalance::weightReply("T S", "12.3456", "g"), Key::Tare, QStringLiteral("Tared."), "", false},
        {"T", "T I\r\n", Key::Tare,
         QStringLiteral("The balance cannot tare now: it is busy or the load is not steady (not executable)."), "",
         false},
        {"T", "T +\r\n", Key::Tare, cannotTare, "", false},
        {"T", "T -\r\n", Key::Tare, cannotTare, "", false},
        {"T", "EL\r\n", Key::Tare, QStringLiteral("The balance could not carry out the command (logical error)."), "",
         false},
        {"Z", "Z A\r\n", Key::Zero, QStringLiteral("Zeroed."), "", false},
        {"Z", "Z I\r\n", Key::Zero,
         QStringLiteral("The balance cannot zero now: it is busy or the load is not steady (not executable)."), "",
         false},
        {"Z", "Z +\r\n", Key::Zero, cannotZero, "", false},
        {"Z", "Z -\r\n", Key::Zero, cannotZero, "", false},
        {"", PtyBalance::identity(), Key::None, Balance::RestartedMessage, "", false},
        {"", PtyBalance::identity(), Key::Take, Balance::RestartedMessage, "", false},
    };
    // Each row starts with the record's weights emptied and the sample reopened, so the balance
    // line is empty and heldWeight shows only what this row takes.
    for (const auto &row : rows) {
        SCOPED_TRACE((row.command + " -> " + row.reply.trimmed()).toStdString());
        record.setWeight(QString());
        record.setdflt_Weight(QString());
        panel->showSample(&record, QStringLiteral("00000512"), QStringLiteral("TBN"), QString());
        ASSERT_EQ(text("lbl_Balance"), QString());

        // Only the row's command gets the row's reply, and every other command gets a quiet
        // answer. For SI rows, every poll is answered with the row's reply, so the live reading
        // already shows it before the take.
        line.answer = [&row](const QByteArray &command) {
            return command == row.command ? row.reply : PtyBalance::quietAnswer(command);
        };
        // Two polls under the new answer make sure the panel has seen it before any key is
        // pressed.
        ASSERT_TRUE(polled(2));
        // A row with no command has its reply pushed unasked. The test waits until the balance
        // reports the tare as lost.
        if (row.command.isEmpty()) {
            line.send(row.reply);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !sics.tareLost().isEmpty(); }, 3000));
        }
        const char *key = row.key == Key::Take   ? "lbl_TakeWeight"
                          : row.key == Key::Tare ? "lbl_Tare"
                          : row.key == Key::Zero ? "lbl_Zero"
                                                 : nullptr;
        if (key) {
            ASSERT_TRUE(touch(QLatin1String(key)));
        }
        // The check waits for both the expected text and the end of any take. For example, the "S
        // D" row only ends once the 1 s take timeout passes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return text("lbl_Balance") == row.said && !sics.isTaking(); }, 3000))
            << text("lbl_Balance").toStdString();
        // A taken weight is held only for accepted replies, such as 0.9876. Refused or failed
        // replies leave the empty weight set above.
        EXPECT_EQ(record.heldWeight(), QLatin1String(row.taken));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        // After any reply, the polling continues and the connection stays up. The tare is reported
        // lost only after the identity reply.
        EXPECT_TRUE(polled(2));
        EXPECT_TRUE(sics.isConnected());
        EXPECT_EQ(sics.tareLost().isEmpty(), row.reply != PtyBalance::identity());

        // The balance reads well again.
        line.answer = &PtyBalance::quietAnswer;
        // With quiet answers restored, a 12.3456 reading and two more polls must arrive. Then rows
        // marked passes have their notice cleared, and the others keep it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sics.reading().weight == u"12.3456"; }, 3000));
        ASSERT_TRUE(polled(2));
        EXPECT_EQ(text("lbl_Balance"), row.passes ? QString() : row.said);
        // A lost tare is restored before the next row, so every row starts with the tare kept.
        if (!sics.tareLost().isEmpty()) {
            ASSERT_TRUE(touch(QStringLiteral("lbl_Tare")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return sics.tareLost().isEmpty(); }, 3000));
        }
    }
}
