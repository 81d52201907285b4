// The MT-SICS balance driven through a pseudo-terminal pair, with the test
// playing the balance on the other end.

#include "PtyBalance.h"

#include "balance/SicsBalance.h"

#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace sd;
using sd::test::PtyBalance;

namespace {

// A station's balance on a fresh line, with short waits so the faults show
// quickly.
class SicsBalanceTest : public ::testing::Test
{
protected:
    SicsBalanceTest() { balance.setTimings({.pollMs = 30, .replyMs = 2000, .settleReplyMs = 3000, .retryMs = 100}); }

    // Plugs the line in and waits until the station reads 12.3456 g.
    ::testing::AssertionResult connectBalance()
    {
        if (!line.plugIn())
            return ::testing::AssertionFailure() << "socat did not make the line";
        balance.start();
        if (!QTest::qWaitFor([&] { return balance.reading().weight == u"12.3456"; }, 5000))
            return ::testing::AssertionFailure() << "no reading; commands: " << line.commands.size();
        return ::testing::AssertionSuccess();
    }

    // Answers SI with `reply` (the line end added) and the rest as a quiet
    // balance.
    void answerLive(const QByteArray &reply)
    {
        line.answer = [reply](const QByteArray &command) {
            return command == "SI" ? reply + "\r\n" : PtyBalance::quietAnswer(command);
        };
    }

    QStringList texts(const QSignalSpy &spy) const
    {
        QStringList all;
        for (const QList<QVariant> &signal : spy)
            all.append(signal.value(0).toString());
        return all;
    }

    PtyBalance line;
    SicsBalance balance{line.stationPort(), 9600};
    QSignalSpy connects{&balance, &Balance::connected};
    QSignalSpy disconnects{&balance, &Balance::disconnected};
    QSignalSpy errors{&balance, &Balance::error};
    QSignalSpy taken{&balance, &Balance::weightTaken};
    QSignalSpy notTaken{&balance, &Balance::weightNotTaken};
};

const QString SyntaxError = QStringLiteral("The balance did not understand the command (syntax error).");
const QString LogicalError = QStringLiteral("The balance could not carry out the command (logical error).");
const QString Busy = QStringLiteral("The balance is busy and sends no reading now (not executable).");
const QString CannotTare = QStringLiteral("The balance cannot tare: the load is outside the taring range.");
const QString CannotZero = QStringLiteral("The balance cannot zero: the load is outside the zeroing range.");

} // namespace

TEST_F(SicsBalanceTest, AsksTheSerialNumberAtConnectionThenPollsTheLiveReadingAndSaysEachFaultOnce)
{
    ASSERT_TRUE(connectBalance());
    EXPECT_EQ(line.commands.value(0), QByteArray("I4"));
    EXPECT_EQ(balance.serialNumber(), u"B000012345");
    EXPECT_EQ(line.count("@"), 0) << "the balance is not reset: a tare made on it stays";
    EXPECT_EQ(line.commands.value(1), QByteArray("SI"));
    EXPECT_EQ(connects.size(), 1);
    EXPECT_TRUE(balance.reading().stable);
    EXPECT_EQ(balance.reading().unit, u"g");

    const struct
    {
        QByteArray reply;
        const char *weight; // "" when there is no reading
        const char *unit;
        bool stable;
        QString problem;
    } cases[] = {
        {"S D      12.3001 g", "12.3001", "g", false, {}},
        {"S S       0.8765 g", "0.8765", "g", true, {}},
        {"S S     -  0.0012 g", "-0.0012", "g", true, {}},
        {"S +", "", "", false, Balance::OverloadMessage},
        {"S -", "", "", false, Balance::UnderloadMessage},
        {"S I", "", "", false, Busy},
        {"ES", "", "", false, SyntaxError},
        {"S S     876.5 mg", "876.5", "mg", true, QStringLiteral("The balance weighs in mg: set it to grams (g).")},
        {"S S      12.3456 g", "12.3456", "g", true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        errors.clear();
        answerLive(c.reply);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return balance.reading().weight == QLatin1String(c.weight) && balance.problem() == c.problem; },
            3000));
        // Several more readings: a fault is said once, not at every reading.
        const int polls = line.count("SI");
        ASSERT_TRUE(QTest::qWaitFor([&] { return line.count("SI") >= polls + 4; }, 3000));
        EXPECT_EQ(balance.reading().unit, QLatin1String(c.unit));
        EXPECT_EQ(balance.reading().stable, c.stable);
        EXPECT_EQ(texts(errors), c.problem.isEmpty() ? QStringList() : QStringList{c.problem});
    }
    EXPECT_TRUE(balance.isConnected());
    EXPECT_EQ(disconnects.size(), 0);
}

// A weight is the first stable live reading in grams after the take: the
// line is never held by a balance that does not settle, so the live
// readings go on and an unsettled balance is never taken for a lost one.
TEST_F(SicsBalanceTest, TakingAWeightWaitsForAStableReadingInGramsOrSaysWhyNot)
{
    ASSERT_TRUE(connectBalance());
    const struct
    {
        const char *name;
        QByteArray liveAfter; // answer to SI once the take began
        const char *weight;   // taken; "" when not
        QString why;          // why not
    } cases[] = {
        {"stable", "S S       0.8765 g", "0.8765", {}},
        {"never stable", "S D       5.0003 g", "",
         QStringLiteral("The balance did not settle within 1 s: no weight was taken.")},
        {"busy", "S I", "", Busy},
        {"overload", "S +", "", Balance::OverloadMessage},
        {"underload", "S -", "", Balance::UnderloadMessage},
        {"logical error", "EL", "", LogicalError},
        {"milligrams", "S S    5000.0 mg", "", QStringLiteral("The balance weighs in mg: set it to grams (g).")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool taking = false;
        line.answer = [&c, &taking](const QByteArray &command) {
            if (command == "SI")
                return taking ? c.liveAfter + "\r\n" : QByteArray("S D       5.0000 g\r\n");
            return PtyBalance::quietAnswer(command);
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return balance.reading().isValid() && !balance.reading().stable; }, 3000));
        taken.clear();
        notTaken.clear();
        taking = true;
        balance.takeWeight(1000);
        EXPECT_TRUE(balance.isTaking());
        ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() + notTaken.size() > 0; }, 3000));
        if (*c.weight) {
            ASSERT_EQ(taken.size(), 1);
            const BalanceReading reading = taken.first().value(0).value<BalanceReading>();
            EXPECT_EQ(reading.weight, QLatin1String(c.weight));
            EXPECT_TRUE(reading.stable);
        } else {
            EXPECT_EQ(taken.size(), 0);
            EXPECT_EQ(texts(notTaken), QStringList{c.why});
        }
        EXPECT_FALSE(balance.isTaking());
        // The next case starts from a quiet balance.
        line.answer = &PtyBalance::quietAnswer;
        ASSERT_TRUE(QTest::qWaitFor([&] { return balance.reading().weight == u"12.3456"; }, 3000));
    }
    EXPECT_EQ(line.count("S"), 0);
    EXPECT_EQ(disconnects.size(), 0);
}

TEST_F(SicsBalanceTest, TareAndZeroAnswerOnceWhateverTheOrderOfATwoLineZeroReply)
{
    ASSERT_TRUE(connectBalance());
    QSignalSpy tared(&balance, &Balance::tared);
    QSignalSpy zeroed(&balance, &Balance::zeroed);
    const struct
    {
        bool zero;
        QByteArray reply;
        int done;
        QString error;
    } cases[] = {
        {false, "T S       0.0000 g\r\n", 1, {}},
        {true, "Z A\r\n", 1, {}},
        {true, "Z D\r\nZ A\r\n", 1, {}},
        {true, "Z A\r\nZ D\r\n", 1, {}},
        {false, "T +\r\n", 0, CannotTare},
        {false, "T -\r\n", 0, CannotTare},
        {false, "T I\r\n", 0,
         QStringLiteral("The balance cannot tare now: it is busy or the load is not steady (not executable).")},
        {true, "Z +\r\n", 0, CannotZero},
        {true, "Z -\r\n", 0, CannotZero},
        {true, "Z I\r\n", 0,
         QStringLiteral("The balance cannot zero now: it is busy or the load is not steady (not executable).")},
        {true, "ES\r\n", 0, SyntaxError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        tared.clear();
        zeroed.clear();
        errors.clear();
        const QByteArray command = c.zero ? "Z" : "T";
        line.answer = [&](const QByteArray &asked) {
            return asked == command ? c.reply : PtyBalance::quietAnswer(asked);
        };
        const int polls = line.count("SI");
        c.zero ? balance.zero() : balance.tare();
        // Done, and live readings again after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return line.count(command) > 0 && line.count("SI") >= polls + 3; }, 3000));
        EXPECT_EQ((c.zero ? zeroed : tared).size(), c.done);
        EXPECT_EQ(texts(errors), c.error.isEmpty() ? QStringList() : QStringList{c.error});
        line.commands.clear();
    }
    EXPECT_EQ(balance.reading().weight, u"12.3456");
    EXPECT_EQ(disconnects.size(), 0);
}

TEST_F(SicsBalanceTest, GarbageAndAnEndlessLineAreDroppedAndTheReadingsGoOn)
{
    ASSERT_TRUE(connectBalance());

    // Bytes no balance sends, unasked, between the replies.
    line.send(QByteArray("\x00\xff\x13junk\r\n\xfe\xfe\xfe\r\n", 14));
    const int polls = line.count("SI");
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.count("SI") >= polls + 4; }, 3000));
    EXPECT_GE(balance.ignoredLines(), 2);
    EXPECT_EQ(balance.reading().weight, u"12.3456");
    EXPECT_TRUE(errors.isEmpty()) << texts(errors).join(u'\n').toStdString();

    // A reply of 10 KB without a line end: dropped with one error, up to
    // the line end that finally comes; the next reply is read.
    line.answer = [](const QByteArray &command) {
        return command == "SI" ? QByteArray(10 * 1024, '7') : PtyBalance::quietAnswer(command);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 3000));
    EXPECT_EQ(texts(errors),
              QStringList{QStringLiteral("The balance sent a line too long to be a reply; it was ignored.")});
    line.answer = &PtyBalance::quietAnswer;
    line.send("77777\r\nS S       7.0000 g\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance.reading().weight == u"7.0000"; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance.reading().weight == u"12.3456"; }, 3000));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(balance.isConnected());
    EXPECT_EQ(disconnects.size(), 0);
}

TEST_F(SicsBalanceTest, TheLineClosedInTheMiddleOfAReadingIsSaidOnceAndTheBalanceComesBackByItself)
{
    ASSERT_TRUE(connectBalance());
    // A take waits on unsettled readings; the next one is cut off half way
    // by the pulled cable.
    line.answer = [](const QByteArray &command) {
        return command == "SI" ? PtyBalance::weightReply("S D", "45.0000", "g") : PtyBalance::quietAnswer(command);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance.reading().weight == u"45.0000"; }, 3000));
    balance.takeWeight(5000);
    line.answer = [](const QByteArray &command) {
        return command == "SI" ? QByteArray() : PtyBalance::quietAnswer(command);
    };
    const int polls = line.count("SI");
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.count("SI") > polls; }, 3000));
    line.send("S S      45.");
    QTest::qWait(20);
    line.unplug();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnects.isEmpty(); }, 3000));
    EXPECT_EQ(texts(disconnects), QStringList{Balance::LostMessage});
    EXPECT_EQ(texts(notTaken), QStringList{Balance::LostMessage});
    EXPECT_TRUE(taken.isEmpty());
    EXPECT_FALSE(balance.isConnected());
    EXPECT_FALSE(balance.reading().isValid());

    // Gone for a while: tried again and again, said once.
    QTest::qWait(600);
    EXPECT_EQ(disconnects.size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << texts(errors).join(u'\n').toStdString();

    // Back: connected by itself; its tare may be gone, so a weight is
    // taken again only after a tare.
    line.commands.clear();
    line.answer = &PtyBalance::quietAnswer;
    ASSERT_TRUE(line.plugIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return connects.size() == 2; }, 3000));
    EXPECT_EQ(line.commands.value(0), QByteArray("I4"));
    EXPECT_EQ(balance.tareLost(), Balance::BackMessage);
    notTaken.clear();
    balance.takeWeight(2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notTaken.isEmpty(); }, 3000));
    EXPECT_EQ(texts(notTaken), QStringList{Balance::BackMessage});
    QSignalSpy tared(&balance, &Balance::tared);
    balance.tare();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tared.isEmpty(); }, 3000));
    EXPECT_EQ(balance.tareLost(), QString());
    balance.takeWeight(2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taken.isEmpty(); }, 3000));
    EXPECT_EQ(taken.first().value(0).value<BalanceReading>().weight, u"12.3456");
    EXPECT_EQ(disconnects.size(), 1);
}

// A balance that powers up sends its identity unasked; one that comes back
// with another serial number is another balance or a restarted one. Either
// way its tare is gone: said once, no weight until a tare or a zero.
TEST_F(SicsBalanceTest, ABalanceThatRestartedHasLostItsTareUntilATareOrZero)
{
    ASSERT_TRUE(connectBalance());
    QSignalSpy lost(&balance, &Balance::tareWasLost);
    QSignalSpy tared(&balance, &Balance::tared);
    QSignalSpy zeroed(&balance, &Balance::zeroed);
    const struct
    {
        const char *name;
        bool zero; // tared again with ZERO instead of TARE
    } cases[] = {{"tared again", false}, {"zeroed again", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        lost.clear();
        taken.clear();
        notTaken.clear();
        // Between two polls, unasked.
        line.send(PtyBalance::identity());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lost.isEmpty(); }, 3000));
        EXPECT_EQ(texts(lost), QStringList{Balance::RestartedMessage});
        balance.takeWeight(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !notTaken.isEmpty(); }, 3000));
        EXPECT_EQ(texts(notTaken), QStringList{Balance::RestartedMessage});
        EXPECT_TRUE(taken.isEmpty());
        c.zero ? balance.zero() : balance.tare();
        ASSERT_TRUE(QTest::qWaitFor([&] { return balance.tareLost().isEmpty(); }, 3000));
        balance.takeWeight(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !taken.isEmpty(); }, 3000));
    }

    // While a weight is being taken: the take ends with the restart.
    line.answer = [](const QByteArray &command) {
        return command == "SI" ? PtyBalance::weightReply("S D", "2.5000", "g") : PtyBalance::quietAnswer(command);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !balance.reading().stable; }, 3000));
    notTaken.clear();
    balance.takeWeight(5000);
    line.send(PtyBalance::identity());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notTaken.isEmpty(); }, 3000));
    EXPECT_EQ(texts(notTaken), QStringList{Balance::RestartedMessage});
    balance.tare();
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance.tareLost().isEmpty(); }, 3000));

    // Another serial number after the line was down.
    line.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !balance.isConnected(); }, 3000));
    line.answer = [](const QByteArray &command) {
        return command == "I4" ? PtyBalance::identity("B000099999") : PtyBalance::quietAnswer(command);
    };
    lost.clear();
    ASSERT_TRUE(line.plugIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance.isConnected() && lost.size() == 2; }, 3000));
    EXPECT_EQ(texts(lost), (QStringList{Balance::BackMessage, Balance::RestartedMessage}));
    EXPECT_EQ(balance.tareLost(), Balance::RestartedMessage);
    EXPECT_EQ(balance.serialNumber(), u"B000099999");
    EXPECT_EQ(disconnects.size(), 1);
}

// A tare on a pan that does not settle takes long: the station says the tare
// was not done and goes on reading; the balance is not taken for lost, and
// a late answer still counts.
TEST_F(SicsBalanceTest, ATareThatDoesNotSettleInTimeIsSaidAndALateAnswerCounts)
{
    balance.setTimings({.pollMs = 30, .replyMs = 2000, .settleReplyMs = 400, .retryMs = 100});
    ASSERT_TRUE(connectBalance());
    QSignalSpy tared(&balance, &Balance::tared);
    line.answer = [](const QByteArray &command) {
        return command == "T" ? QByteArray() : PtyBalance::quietAnswer(command);
    };
    balance.tare();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 3000));
    EXPECT_EQ(texts(errors),
              QStringList{QStringLiteral("The balance did not tare within 1 s: the load did not settle. Tare it again.")});
    const int polls = line.count("SI");
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.count("SI") >= polls + 3; }, 3000));
    line.send(PtyBalance::weightReply("T S", "12.3456", "g"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tared.isEmpty(); }, 3000));
    EXPECT_TRUE(balance.isConnected());
    EXPECT_EQ(disconnects.size(), 0);
}

TEST_F(SicsBalanceTest, NoBalanceAtStartIsSaidOnceAndItConnectsOnceThere)
{
    // No line at all, then a line on which nothing answers, then a balance.
    balance.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !disconnects.isEmpty(); }, 1000));
    EXPECT_EQ(texts(disconnects), QStringList{Balance::NoBalanceMessage});
    balance.takeWeight(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notTaken.isEmpty(); }, 1000));
    EXPECT_EQ(texts(notTaken), QStringList{Balance::NoBalanceMessage});
    QTest::qWait(400);

    line.answer = [](const QByteArray &) { return QByteArray(); };
    ASSERT_TRUE(line.plugIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.count("I4") >= 2; }, 8000)); // asked, no answer, asked again
    EXPECT_EQ(connects.size(), 0);
    EXPECT_EQ(disconnects.size(), 1);

    line.answer = &PtyBalance::quietAnswer;
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance.reading().weight == u"12.3456"; }, 5000));
    EXPECT_EQ(connects.size(), 1);
    EXPECT_EQ(disconnects.size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << texts(errors).join(u'\n').toStdString();
}
