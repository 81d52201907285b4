// The simulated balance: a placed bottle settles, taking a weight waits for
// it, tare, overload and a pulled plug; and the station without a balance.

#include "balance/BalanceFactory.h"
#include "balance/NoBalance.h"
#include "balance/SimulatedBalance.h"

#include "db/Settings.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace sd;

TEST(SimulatedBalance, APlacedBottleSwingsThenSettlesAndATakenWeightWaitsForIt)
{
    SimulatedBalance balance;
    // With these timings the first stable zero and the settled bottle both arrive well inside the
    // 2000 and 3000 ms waits below.
    balance.setTimings({.tickMs = 10, .settleMs = 300});
    QSignalSpy taken(&balance, &Balance::weightTaken);
    QSignalSpy notTaken(&balance, &Balance::weightNotTaken);
    balance.start();
    ASSERT_TRUE(balance.isConnected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance.reading().stable; }, 2000));
    EXPECT_EQ(balance.reading().weight, u"0.0000");

    balance.placeBottle(12.3456);
    QStringList unstable;
    // The weight is asked for before the bottle has settled; the handler connected next records
    // every unstable weight shown while the request waits, so the swing is counted only after the
    // request.
    balance.takeWeight(2000);
    QObject::connect(&balance, &Balance::readingChanged, [&] {
        if (!balance.reading().stable)
            unstable.append(balance.reading().weight);
    });
    // This wait is longer than the 2000 ms given to takeWeight, so an empty notTaken below shows
    // the weight came from settling and not from a timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taken.isEmpty(); }, 3000));
    const BalanceReading reading = taken.first().value(0).value<BalanceReading>();
    EXPECT_EQ(reading.weight, u"12.3456");
    EXPECT_EQ(reading.unit, u"g");
    EXPECT_TRUE(reading.stable);
    EXPECT_GE(unstable.size(), 3) << "the reading swung before it settled";
    EXPECT_TRUE(notTaken.isEmpty());

    // Tared with the bottle on, the reading settles on zero; a new load
    // counts from there.
    QSignalSpy tared(&balance, &Balance::tared);
    balance.tare();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tared.isEmpty(); }, 1000));
    EXPECT_EQ(balance.reading().weight, u"0.0000");
    balance.placeBottle(13.0);
    // After the tare at 12.3456 g, placing 13.0 g must read 13.0 - 12.3456 = 0.6544, given to four
    // decimals.
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance.reading().stable && balance.reading().weight == u"0.6544"; }, 2000));
}

TEST(SimulatedBalance, OverloadAndAPulledPlugAreSaidOnceAndEndAWeightBeingTaken)
{
    SimulatedBalance balance;
    balance.setTimings({.tickMs = 10, .settleMs = 100});
    QSignalSpy errors(&balance, &Balance::error);
    QSignalSpy disconnects(&balance, &Balance::disconnected);
    QSignalSpy notTaken(&balance, &Balance::weightNotTaken);
    balance.start();

    // One gram over capacity; the pending takeWeight must end with the overload message instead of
    // a weight.
    balance.placeBottle(SimulatedBalance::CapacityGrams + 1);
    balance.takeWeight(2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notTaken.isEmpty(); }, 1000));
    EXPECT_EQ(notTaken.first().value(0).toString(), Balance::OverloadMessage);
    // The extra 100 ms lets further readings arrive, so a count of one shows the overload error is
    // not repeated with each reading.
    QTest::qWait(100);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(balance.reading().isValid());

    balance.removeBottle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance.reading().stable; }, 1000));
    balance.takeWeight(5000);
    // Unplugging twice: the weight still being taken ends with the lost message, and the second
    // call adds no further notTaken or disconnected signal. The counts are checked at once,
    // without running the event loop.
    balance.unplug();
    balance.unplug();
    // Two in all: the overload refusal above and this lost one.
    EXPECT_EQ(notTaken.size(), 2);
    EXPECT_EQ(notTaken.last().value(0).toString(), Balance::LostMessage);
    EXPECT_EQ(disconnects.size(), 1);
    balance.plugIn();
    EXPECT_TRUE(balance.isConnected());
}

TEST(Balance, TheSettingsChooseTheBackEndAndNoneRefusesEverythingWithThePadMessage)
{
    QTemporaryDir dir;
    const struct
    {
        const char *file;
        const char *backend;
    } cases[] = {
        {"", "none"},
        {"[balance]\nbackend=simulated\n", "simulated"},
        {"[balance]\nbackend=sics\nport=/dev/serial/by-id/nothing-here\n", "sics"},
        {"[balance]\nbackend=scale9000\n", "none"},
    };
    // An empty file and an unknown backend both fall back to none; sics is chosen from the
    // settings even though its port path names no device.
    for (const auto &c : cases) {
        QFile file(dir.filePath("station.conf"));
        // Truncate rewrites the same file each round, so no earlier section is left behind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        const Settings settings(file.fileName(), {});
        EXPECT_EQ(makeBalance(settings)->backendName(), QLatin1String(c.backend)) << c.file;
    }

    NoBalance none;
    QSignalSpy disconnects(&none, &Balance::disconnected);
    QSignalSpy errors(&none, &Balance::error);
    QSignalSpy notTaken(&none, &Balance::weightNotTaken);
    none.start();
    none.tare();
    none.zero();
    none.takeWeight(1000);
    EXPECT_TRUE(errors.isEmpty()) << "answers come from the event loop";
    // The two errors and the one refusal follow the tare, zero and takeWeight calls here; start
    // gives the single disconnect checked next, and all carry the same no-balance message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 2 && notTaken.size() == 1; }, 1000));
    EXPECT_EQ(disconnects.size(), 1);
    EXPECT_EQ(disconnects.first().value(0).toString(), Balance::NoBalanceMessage);
    EXPECT_EQ(notTaken.first().value(0).toString(), Balance::NoBalanceMessage);
}
