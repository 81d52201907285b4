// A weighing station on a fresh demo lab database: the rack screen with the
// weight panel beside it, the MT-SICS balance played on a pseudo-terminal,
// weights taken, typed, cleared and saved, and the faults around them.

#include "../balance/PtyBalance.h"

#include "balance/Balance.h"
#include "balance/SicsBalance.h"
#include "rack/Form_Rack.h"
#include "rack/RackWork.h"
#include "support/StationFixture.h"
#include "weights/Form_Weighing.h"
#include "weights/Form_Weight.h"
#include "weights/Weights.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace sd;
using sd::test::PtyBalance;

namespace {

class WeighingStation : public sd::test::StationTest
{
protected:
    WeighingStation()
    {
        balance.setTimings({.pollMs = 30, .replyMs = 2000, .settleReplyMs = 3000, .retryMs = 100});
        // The pan holds `onPan`, stable unless told otherwise.
        line.answer = [this](const QByteArray &command) {
            if (command == "SI" || command == "S")
                return QByteArray(stable ? "S S " : "S D ") + onPan + " g\r\n";
            return PtyBalance::quietAnswer(command);
        };
    }
    // The windows go before the balance they show.
    ~WeighingStation() override { windows.reset(); }

    // A SCALE station weighing `group` logs in; the line is plugged in
    // first when `plugged`.
    void start(const QString &group, bool plugged = true)
    {
        if (plugged)
            ASSERT_TRUE(line.plugIn());
        station.balance = &balance;
        station.Station_Type = StationType::ofName(QStringLiteral("SCALE"));
        station.Station_Test_Group = group;
        login(QStringLiteral("bench3"));
        ASSERT_EQ(caption(QStringLiteral("lbl_rackDesc")), u"WGT-201");
        if (plugged)
            ASSERT_TRUE(QTest::qWaitFor([this] { return balance.reading().isValid(); }, 5000));
        auto *panel = dynamic_cast<Form_Weighing *>(windows->existingWorkPanel());
        ASSERT_NE(panel, nullptr);
        panel->weightPanel().setTakeTimeoutMs(2000);
    }

    // The slots the rack screen draws with a sample, in order.
    QList<int> samples()
    {
        QList<int> found;
        for (int k = 0; k < Form_Rack::Slots; ++k) {
            const RackPositions *slot = windows->work().Current_Rack.Pos(k + 1);
            if (slot && !slot->Sample_Desc().isEmpty())
                found.append(k);
        }
        return found;
    }
    Weights *record(int k) { return dynamic_cast<Weights *>(windows->work().Current_Rack.Pos(k + 1)->Rec()); }
    QString labId(int k) { return windows->work().Current_Rack.Pos(k + 1)->Lab_Id(); }

    ::testing::AssertionResult takeWeight()
    {
        if (auto result = touch(QStringLiteral("lbl_TakeWeight")); !result)
            return result;
        if (!QTest::qWaitFor([this] { return !balance.isTaking(); }, 5000))
            return ::testing::AssertionFailure() << "the balance is still taking";
        return ::testing::AssertionSuccess();
    }
    void keyIn(const QString &keys)
    {
        for (const QChar key : keys)
            EXPECT_TRUE(touch(key == u'.' ? QStringLiteral("lbl_key_point") : QStringLiteral("lbl_key_") + key));
        EXPECT_TRUE(touch(QStringLiteral("lbl_Enter")));
    }
    // The weight the result table and the tracking table hold for a sample.
    QString stored(const QString &suffix, const QString &id)
    {
        const QStringList weight = column(
            QStringLiteral("select coalesce(weight, 'null') from lab.dbo.testgroup_%1 where lab_id = %2 and run_no = 1")
                .arg(suffix, id));
        return weight.value(0, QStringLiteral("<none>"));
    }
    QString tracked(const QString &id)
    {
        const QStringList weight = column(
            QStringLiteral("select coalesce(weight, 'null') from lab.dbo.lab_tracking where lab_id = %1 and "
                           "test_group = '%2'")
                .arg(id, station.Station_Test_Group));
        return weight.value(0, QStringLiteral("<none>"));
    }

    // Whether a label of the station window shows `text` (in any letter
    // case: the banner writes its status line in lower case).
    bool shown(const QString &text)
    {
        const QList<QLabel *> labels = windows->stationWindow().findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) {
            return label->isVisible() && label->text().compare(text, Qt::CaseInsensitive) == 0;
        });
    }

    PtyBalance line;
    SicsBalance balance{line.stationPort(), 9600};
    QByteArray onPan = "1.25";
    bool stable = true;
};

struct Group
{
    const char *name;
    const char *suffix;
    bool tracked; // the tracking table gets the weight too
};

class WeighsAGroup : public WeighingStation, public ::testing::WithParamInterface<Group>
{
};

} // namespace

// A weight taken from the balance shows in its slot and moves on to the next
// slot without one; a typed one is kept the same way; the save stores both
// as literals and the slots are done; a cleared weight saves null, READY.
TEST_P(WeighsAGroup, TakesTypesSavesAndClearsWeights)
{
    const Group group = GetParam();
    start(QLatin1String(group.name));
    const QList<int> filled = samples();
    ASSERT_GE(filled.size(), 2);
    const int a = filled[0], b = filled[1];
    const QString idA = labId(a), idB = labId(b);

    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(a)));
    EXPECT_EQ(caption(QStringLiteral("lbl_TestGroup")), QStringLiteral("Test group %1").arg(group.name));
    EXPECT_TRUE(takeWeight());
    EXPECT_EQ(record(a)->heldWeight(), u"1.25");
    EXPECT_EQ(caption(QStringLiteral("lbl_Result_%1").arg(a)), u"1.25 g");
    EXPECT_EQ(station.Selected_Position, b) << "TAKE WEIGHT moves on to the next slot without a weight";

    keyIn(QStringLiteral("2.5"));
    EXPECT_EQ(caption(QStringLiteral("lbl_Result_%1").arg(b)), u"2.5 g");
    EXPECT_EQ(station.Selected_Position, b) << "a typed weight stays on its slot";

    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored(QLatin1String(group.suffix), idA), u"1.25");
    EXPECT_EQ(stored(QLatin1String(group.suffix), idB), u"2.5");
    EXPECT_EQ(tracked(idA), group.tracked ? QStringLiteral("1.25") : QStringLiteral("null"));
    EXPECT_EQ(record(a)->Status(), u"DONE");
    EXPECT_EQ(windows->work().Current_Rack.Pos(b + 1)->Status(), u"DONE");
    EXPECT_EQ(caption(QStringLiteral("lbl_Result_%1").arg(a)), u"1.25 g") << "the saved weight stays in its slot";
    EXPECT_TRUE(station.Results_Saved);

    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(b)));
    EXPECT_TRUE(touch(QStringLiteral("lbl_Clear")));
    EXPECT_EQ(caption(QStringLiteral("lbl_Result_%1").arg(b)), QString());
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored(QLatin1String(group.suffix), idB), u"null");
    EXPECT_EQ(record(b)->Status(), u"READY");
}

INSTANTIATE_TEST_SUITE_P(WeighingStation, WeighsAGroup,
                         ::testing::Values(Group{"TBN", "tbn", true}, Group{"kf", "kf", false}),
                         [](const auto &info) { return std::string(info.param.suffix); });

// No balance at the login: the pad works and the balance connects by
// itself once plugged in. Unplugged while weighing: one message, the
// weights taken stay, TAKE WEIGHT works again once it is back. An unstable
// reading is never taken.
TEST_F(WeighingStation, WorksWithoutTheBalanceAndTakesItBackWhenItComes)
{
    start(QStringLiteral("TBN"), false);
    const QList<int> filled = samples();
    ASSERT_GE(filled.size(), 3);
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(filled[0])));
    EXPECT_EQ(caption(QStringLiteral("lbl_Balance")), Balance::NoBalanceMessage);
    EXPECT_FALSE(control(QStringLiteral("lbl_TakeWeight"))->isEnabled());
    keyIn(QStringLiteral("1.5"));
    EXPECT_EQ(record(filled[0])->heldWeight(), u"1.5");

    ASSERT_TRUE(line.plugIn());
    ASSERT_TRUE(QTest::qWaitFor([this] { return balance.reading().isValid(); }, 5000));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(filled[1])));
    stable = false;
    EXPECT_TRUE(takeWeight());
    EXPECT_EQ(record(filled[1])->heldWeight(), QString()) << "an unstable reading was taken";
    stable = true;
    EXPECT_TRUE(takeWeight());
    EXPECT_EQ(record(filled[1])->heldWeight(), u"1.25");

    QSignalSpy lost(&balance, &Balance::disconnected);
    line.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !balance.isConnected(); }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(lost.size(), 1) << "one message while the balance is away";
    EXPECT_EQ(caption(QStringLiteral("lbl_Balance")), Balance::LostMessage);
    EXPECT_EQ(record(filled[0])->heldWeight(), u"1.5");
    EXPECT_EQ(record(filled[1])->heldWeight(), u"1.25");

    // Back: its tare may be gone with it, so a weight is taken only after
    // a new tare.
    onPan = "0.876";
    ASSERT_TRUE(line.plugIn());
    ASSERT_TRUE(QTest::qWaitFor([this] { return balance.isConnected() && balance.reading().isValid(); }, 5000));
    const int open = station.Selected_Position;
    EXPECT_TRUE(takeWeight());
    EXPECT_EQ(record(open)->heldWeight(), QString());
    EXPECT_EQ(caption(QStringLiteral("lbl_Balance")), Balance::BackMessage);
    EXPECT_TRUE(touch(QStringLiteral("lbl_Tare")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return caption(QStringLiteral("lbl_Balance")) == u"Tared."; }, 5000));
    EXPECT_TRUE(takeWeight());
    EXPECT_EQ(record(open)->heldWeight(), u"0.876");
}

// The database gone at the save: its message once, then the count; the
// weights stay and save once it is back.
TEST_F(WeighingStation, UnreachableAtTheSaveSaysSoOnceAndSavesOnceBack)
{
    start(QStringLiteral("TBN"));
    const QList<int> filled = samples();
    ASSERT_GE(filled.size(), 2);
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(filled[0])));
    keyIn(QStringLiteral("1.1"));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(filled[1])));
    keyIn(QStringLiteral("1.2"));

    moveDatabase(true);
    expectMessage(QStringLiteral("cannot be reached"));
    whenModal(QStringLiteral("Form_Alert"), [this] {
        EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"2 samples could not be saved.");
        EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
    });
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_FALSE(station.Results_Saved);
    EXPECT_EQ(record(filled[0])->heldWeight(), u"1.1");

    moveDatabase(false);
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored(QStringLiteral("tbn"), labId(filled[0])), u"1.1");
    EXPECT_EQ(stored(QStringLiteral("tbn"), labId(filled[1])), u"1.2");
    EXPECT_TRUE(station.Results_Saved);
}

// A database whose file is damaged at the save: one message for the rack,
// the rest of the weights wait for the next save, and none counts as saved.
TEST_F(WeighingStation, DamagedDatabaseAtTheSaveSaysSoOnceAndTheRestWaits)
{
    start(QStringLiteral("TBN"));
    const QList<int> filled = samples();
    ASSERT_GE(filled.size(), 2);
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(filled[0])));
    keyIn(QStringLiteral("1.1"));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(filled[1])));
    keyIn(QStringLiteral("1.2"));

    QFile file(labDb.path());
    ASSERT_TRUE(file.resize(0));
    expectMessage(QStringLiteral("damaged"));
    whenModal(QStringLiteral("Form_Alert"), [this] {
        EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"2 samples could not be saved.");
        EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
    });
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_FALSE(station.Results_Saved);
    EXPECT_EQ(record(filled[0])->heldWeight(), u"1.1");
    EXPECT_EQ(record(filled[1])->heldWeight(), u"1.2");
}

// Logging out with a weight not saved asks first, as at the rating
// stations; Yes saves it before the station leaves the rack.
TEST_F(WeighingStation, LeavingWithAnUnsavedWeightAsksAndSaves)
{
    start(QStringLiteral("KF"));
    const QList<int> filled = samples();
    ASSERT_GE(filled.size(), 1);
    const QString id = labId(filled[0]);
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(filled[0])));
    keyIn(QStringLiteral("0.95"));
    whenModal(QStringLiteral("Form_AlertYesNo"), [this] {
        EXPECT_EQ(windows->existingHeader()->statusLine(), u"save edited results?");
        EXPECT_TRUE(touch(QStringLiteral("lbl_Yes")));
    });
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    EXPECT_EQ(stored(QStringLiteral("kf"), id), u"0.95");
    EXPECT_EQ(holderOf(4201), QString()) << "the rack was not given back";
}

// A weight is stored rounded to what the database's five characters hold,
// and what was taken and what is stored stay in sight after TAKE WEIGHT has
// moved on: on the weighed slot's line and on the banner's status line;
// the panel shows nothing of it under the next sample.
TEST_F(WeighingStation, ATakenWeightIsStoredRoundedAndTheAnswerStaysInSightAfterTheMove)
{
    start(QStringLiteral("KF"));
    const QList<int> filled = samples();
    ASSERT_GE(filled.size(), 2);
    const int a = filled[0], b = filled[1];
    onPan = "0.9876";
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(a)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return balance.reading().weight == u"0.9876"; }, 5000));
    EXPECT_TRUE(takeWeight());
    EXPECT_EQ(station.Selected_Position, b);
    EXPECT_EQ(caption(QStringLiteral("lbl_Result_%1").arg(a)), u"0.9876 \u2192 0.988 g");
    // The whole line inside its slot, at the smallest screen's scale too.
    auto *line = control<QLabel>(QStringLiteral("lbl_Result_%1").arg(a));
    EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(line->text()), line->width());
    EXPECT_TRUE(shown(QStringLiteral("Taken 0.9876 g, stored as 0.988 g.")));
    EXPECT_EQ(caption(QStringLiteral("lbl_Balance")), QString());
    EXPECT_EQ(caption(QStringLiteral("lbl_Stored")), QString());

    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored(QStringLiteral("kf"), labId(a)), u"0.988");
    EXPECT_EQ(caption(QStringLiteral("lbl_Result_%1").arg(a)), u"0.988 g");
}

// A balance that restarts between two polls (a short power cut) has lost
// its tare and reads the gross weight: TAKE WEIGHT is refused until a tare,
// and nothing gross is stored.
TEST_F(WeighingStation, ABalanceThatRestartsBetweenTwoPollsGivesNoWeightUntilANewTare)
{
    start(QStringLiteral("TBN"));
    const QList<int> filled = samples();
    ASSERT_GE(filled.size(), 1);
    const int a = filled[0];
    // The pan's gross load and the balance's tare: SI answers the net.
    struct Pan
    {
        double gross = 10.0;
        double tare = 0;
    };
    const auto pan = std::make_shared<Pan>();
    double &gross = pan->gross;
    double &tare = pan->tare;
    line.answer = [pan](const QByteArray &command) {
        if (command == "SI")
            return PtyBalance::weightReply("S S", QByteArray::number(pan->gross - pan->tare, 'f', 4), "g");
        if (command == "T") {
            pan->tare = pan->gross;
            return PtyBalance::weightReply("T S", QByteArray::number(pan->tare, 'f', 4), "g");
        }
        return PtyBalance::quietAnswer(command);
    };
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(a)));
    EXPECT_TRUE(touch(QStringLiteral("lbl_Tare")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return caption(QStringLiteral("lbl_Balance")) == u"Tared."; }, 5000));
    gross = 12.5;
    ASSERT_TRUE(QTest::qWaitFor([this] { return balance.reading().weight == u"2.5000"; }, 5000));

    // The blip: the balance forgets its tare and says who it is, unasked.
    tare = 0;
    line.send(PtyBalance::identity());
    ASSERT_TRUE(QTest::qWaitFor([this] { return balance.reading().weight == u"12.5000"; }, 5000));
    EXPECT_EQ(caption(QStringLiteral("lbl_Balance")), Balance::RestartedMessage);
    EXPECT_TRUE(takeWeight());
    EXPECT_EQ(record(a)->heldWeight(), QString());
    EXPECT_EQ(caption(QStringLiteral("lbl_Balance")), Balance::RestartedMessage);
    EXPECT_EQ(station.Selected_Position, a);
    EXPECT_FALSE(record(a)->isChanged());
    EXPECT_EQ(stored(QStringLiteral("tbn"), labId(a)), u"null");

    // Tared again with the bottle off the pan, then weighed: the net.
    gross = 10.0;
    EXPECT_TRUE(touch(QStringLiteral("lbl_Tare")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return caption(QStringLiteral("lbl_Balance")) == u"Tared."; }, 5000));
    gross = 12.5;
    ASSERT_TRUE(QTest::qWaitFor([this] { return balance.reading().weight == u"2.5000"; }, 5000));
    EXPECT_TRUE(takeWeight());
    EXPECT_EQ(record(a)->heldWeight(), u"2.5000");
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored(QStringLiteral("tbn"), labId(a)), u"2.5");
}
