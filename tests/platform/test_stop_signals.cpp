/*
 * Checks that StopSignals turns SIGTERM and SIGHUP, sent to the process with kill, into its
 * stopRequested Qt signal carrying the signal number. Only one instance can hold the signals at a
 * time. Destroying it puts back the handlers that were there before, so a later instance can
 * install again.
 */
#include "platform/StopSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

using sd::StopSignals;

namespace {

// Reads the handler installed for a signal without changing it, because the new action passed to
// sigaction is null.
void (*handlerOf(int signalNumber))(int)
{
    struct sigaction current = {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler;
}

void ignoreSignal(int) {}

} // namespace

TEST(StopSignals, TermAndHangUpSentToTheProcessArriveAsQtSignals)
{
    StopSignals stop;
    ASSERT_TRUE(stop.isInstalled()) << stop.errorString().toStdString();
    QSignalSpy spy(&stop, &StopSignals::stopRequested);

    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    // The signal reaches the object through the event loop, so the test spins it with qWaitFor
    // instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }));
    ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }));
    EXPECT_EQ(spy[0][0].toInt(), SIGTERM);
    EXPECT_EQ(spy[1][0].toInt(), SIGHUP);
}

TEST(StopSignals, OneAtATimeAndTheEarlierHandlersComeBack)
{
    // A recognisable SIGHUP handler lets the test see it replaced and then restored; saved keeps
    // the process's own one for the end.
    struct sigaction before = {};
    before.sa_handler = ignoreSignal;
    struct sigaction saved = {};
    ::sigaction(SIGHUP, &before, &saved);
    {
        StopSignals stop;
        ASSERT_TRUE(stop.isInstalled());
        EXPECT_NE(handlerOf(SIGHUP), &ignoreSignal);
        StopSignals second;
        EXPECT_FALSE(second.isInstalled());
        EXPECT_EQ(second.errorString(), QStringLiteral("The stop signals are already taken by another handler."));
    }
    EXPECT_EQ(handlerOf(SIGHUP), &ignoreSignal);
    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
    ::sigaction(SIGHUP, &saved, nullptr);

    StopSignals again;
    EXPECT_TRUE(again.isInstalled());
}
