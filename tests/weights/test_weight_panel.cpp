// The weight panel on its own, on a fresh demo lab database: the pad, the
// simulated balance, the stored-as notice and the balance's faults, touched
// as a finger would.

#include "weights/Form_Weight.h"

#include "balance/NoBalance.h"
#include "balance/SimulatedBalance.h"
#include "shell/TouchArea.h"
#include "support/LabDbFixture.h"
#include "weights/Weights.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace sd;

namespace {

const QString Refused = QStringLiteral("A negative weight value is not a valid");

// The panel showing TBN sample 512 (work order 00000512), run 1.
class WeightPanelTest : public sd::test::LabDbTest
{
protected:
    void SetUp() override
    {
        station.palette.Init_Colors(); // as the login window does at start-up
        station.Current_Test_Group = QStringLiteral("TBN");
        record.setLab_Id(QStringLiteral("512"));
        record.setRun_no(1);
        record.setStatus(QStringLiteral("READY"));
        balance.setTimings({.tickMs = 10, .settleMs = 300});
    }

    void open(Balance &onBench)
    {
        panel = std::make_unique<Form_Weight>(station, onBench);
        panel->setTakeTimeoutMs(3000);
        panel->resize(520, 760);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->showSample(&record, QStringLiteral("00000512"), QStringLiteral("TBN"), QString());
        kept = std::make_unique<QSignalSpy>(panel.get(), &Form_Weight::weightKept);
    }

    ::testing::AssertionResult touch(const QString &name)
    {
        auto *area = panel->findChild<QWidget *>(name);
        if (!area)
            return ::testing::AssertionFailure() << "no control " << name.toStdString();
        if (!area->isVisible() || !area->isEnabled())
            return ::testing::AssertionFailure() << name.toStdString() << " is not shown or not enabled";
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        return ::testing::AssertionSuccess();
    }
    void keyIn(const QString &keys)
    {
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
    bool enabled(const char *name) const { return panel->findChild<QWidget *>(QLatin1String(name))->isEnabled(); }
    QString stored()
    {
        return column(QStringLiteral("select weight from lab.dbo.testgroup_tbn where lab_id = 512 "
                                                      "and run_no = 1"))
            .value(0, QStringLiteral("?"));
    }

    Weights record{station};
    SimulatedBalance balance;
    std::unique_ptr<Form_Weight> panel;
    std::unique_ptr<QSignalSpy> kept;
};

} // namespace

TEST_F(WeightPanelTest, APadWeightShowsWhatIsStoredBeforeItIsKeptAndSavesJustThat)
{
    open(balance);
    EXPECT_EQ(text("lbl_WorkOrder"), u"Work order 00000512");
    EXPECT_EQ(text("lbl_TestGroup"), u"Test group TBN");
    EXPECT_FALSE(panel->findChild<QLabel *>(QStringLiteral("lbl_Target"))->isVisible());
    EXPECT_EQ(text("lbl_Weight"), u"No weight");
    for (ui::TouchArea *key : panel->findChildren<ui::TouchArea *>()) {
        EXPECT_GE(key->width(), 40) << key->objectName().toStdString();
        EXPECT_GE(key->height(), 40) << key->objectName().toStdString();
    }

    keyIn(QStringLiteral(".876549"));
    ASSERT_TRUE(touch(QStringLiteral("lbl_Back")));
    ASSERT_TRUE(touch(QStringLiteral("lbl_key_point"))); // one decimal point only
    EXPECT_EQ(text("txt_Entry"), u"0.87654");
    EXPECT_EQ(text("lbl_Stored"), u"0.87654 g is stored as 0.876");
    EXPECT_EQ(kept->size(), 0);
    ASSERT_TRUE(touch(QStringLiteral("lbl_Enter")));
    EXPECT_EQ(kept->size(), 1);
    EXPECT_EQ(text("lbl_Weight"), u"Weight 0.87654 g");
    EXPECT_EQ(text("lbl_Stored"), u"0.87654 g is stored as 0.876");
    EXPECT_EQ(text("txt_Entry"), QString());
    ASSERT_TRUE(record.Save_Weight());
    EXPECT_EQ(stored(), u"0.876");
    EXPECT_EQ(record.Status(), u"DONE");
    panel->showRecord();
    EXPECT_EQ(text("lbl_Weight"), u"Weight 0.876 g");

    // Zero is refused with the record's own message; the weight stays.
    keyIn(QStringLiteral("0"));
    ASSERT_TRUE(touch(QStringLiteral("lbl_Enter")));
    EXPECT_EQ(messages, QStringList{Refused});
    EXPECT_EQ(kept->size(), 1);
    EXPECT_EQ(text("lbl_Weight"), u"Weight 0.876 g");

    // CLEAR empties the weight: saved as null, the test READY again.
    ASSERT_TRUE(touch(QStringLiteral("lbl_Clear")));
    EXPECT_EQ(kept->size(), 2);
    EXPECT_EQ(text("lbl_Weight"), u"No weight");
    ASSERT_TRUE(record.Save_Weight());
    EXPECT_EQ(stored(), QString());
    EXPECT_EQ(record.Status(), u"READY");
}

TEST_F(WeightPanelTest, TakeWeightWaitsVisiblyForTheBalanceToSettleAndKeepsOnlyAStableReading)
{
    balance.start();
    open(balance);
    balance.placeBottle(1.25);
    ASSERT_TRUE(touch(QStringLiteral("lbl_TakeWeight")));
    EXPECT_FALSE(enabled("lbl_TakeWeight"));
    EXPECT_TRUE(text("lbl_TakeTime").startsWith(u"Waiting for a stable reading: ")) << text("lbl_TakeTime").toStdString();
    EXPECT_EQ(text("lbl_Stable"), u"UNSTABLE");
    EXPECT_EQ(text("lbl_Weight"), u"No weight");
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept->size() == 1; }, 3000));
    EXPECT_EQ(text("lbl_Weight"), u"Weight 1.2500 g");
    EXPECT_EQ(text("lbl_Stored"), u"1.2500 g is stored as 1.250");
    EXPECT_EQ(text("lbl_Stable"), u"STABLE");
    EXPECT_EQ(text("lbl_Reading"), u"1.2500 g");
    EXPECT_EQ(text("lbl_TakeTime"), QString());
    EXPECT_TRUE(enabled("lbl_TakeWeight"));

    // A reading that does not settle in time is not kept.
    balance.setTimings({.tickMs = 10, .settleMs = 60000});
    panel->setTakeTimeoutMs(300);
    balance.placeBottle(2.5);
    ASSERT_TRUE(touch(QStringLiteral("lbl_TakeWeight")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled("lbl_TakeWeight"); }, 3000));
    EXPECT_EQ(text("lbl_Balance"), u"The balance did not settle within 1 s: no weight was taken.");
    EXPECT_EQ(text("lbl_Weight"), u"Weight 1.2500 g");
    EXPECT_EQ(kept->size(), 1);
}

TEST_F(WeightPanelTest, ABalanceUnpluggedIsSaidOnceThePadWorksAndTakeWeightWorksOnceItIsBack)
{
    balance.start();
    open(balance);
    balance.placeBottle(1.25);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("lbl_Stable") == u"STABLE"; }, 3000));

    balance.unplug();
    EXPECT_EQ(text("lbl_Balance"), Balance::LostMessage);
    EXPECT_EQ(text("lbl_Stable"), u"NO READING");
    EXPECT_FALSE(enabled("lbl_TakeWeight"));
    EXPECT_FALSE(enabled("lbl_Tare"));
    EXPECT_FALSE(enabled("lbl_Zero"));
    keyIn(QStringLiteral("2.5"));
    ASSERT_TRUE(touch(QStringLiteral("lbl_Enter")));
    EXPECT_EQ(text("lbl_Weight"), u"Weight 2.5 g");

    balance.plugIn();
    EXPECT_EQ(text("lbl_Balance"), u"The balance is back: tare it again before taking a weight.");
    ASSERT_TRUE(touch(QStringLiteral("lbl_Tare")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("lbl_Balance") == u"Tared."; }, 3000));
    balance.placeBottle(3.0);
    ASSERT_TRUE(touch(QStringLiteral("lbl_TakeWeight")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept->size() == 2; }, 3000));
    EXPECT_EQ(text("lbl_Weight"), u"Weight 1.7500 g");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(WeightPanelTest, WithoutABalanceThePadAloneTakesWeights)
{
    NoBalance none;
    none.start();
    open(none);
    EXPECT_EQ(text("lbl_Balance"), Balance::NoBalanceMessage);
    EXPECT_FALSE(enabled("lbl_TakeWeight"));
    EXPECT_EQ(text("lbl_Reading"), u"- - -");
    keyIn(QStringLiteral("12.5"));
    ASSERT_TRUE(touch(QStringLiteral("lbl_Enter")));
    EXPECT_EQ(text("lbl_Weight"), u"Weight 12.5 g");
    EXPECT_EQ(text("lbl_Stored"), QString());
    ASSERT_TRUE(record.Save_Weight());
    EXPECT_EQ(stored(), u"12.5");
}
