#pragma once

#include "app/StationWindow.h"
#include "app/TouchDriver.h"
#include "app/WindowRegistry.h"
#include "station/StationContext.h"
#include "support/LabDbFixture.h"
#include "support/QtPrinters.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace sd::test {

// The real station on a fresh embedded demo lab database: the station
// window at 1024 x 768 (offscreen), its registry with the login window, and
// a clock the test moves. Controls are touched by name as a finger would;
// what a modal dialog needs is queued with `whenModal` before the touch
// that opens it. A dialog nobody expected fails the test.
class StationTest : public ::testing::Test
{
protected:
    StationTest();
    ~StationTest() override;
    void TearDown() override;

    // The shown control of that name, cast; nullptr when there is none.
    template<typename T = QWidget>
    T *control(const QString &name) const
    {
        return qobject_cast<T *>(TouchDriver::find(name));
    }
    bool isShown(const QString &name) const { return TouchDriver::find(name) != nullptr; }
    // The caption of a shown label, or "<not shown>".
    QString caption(const QString &name) const;
    // Runs a statement on the station's database: the first column of
    // every row, as text.
    QStringList column(const QString &sql) { return firstColumn(station.db, sql); }
    // The employee number holding a rack, as the rack database says; empty
    // when the rack is free.
    QString holderOf(int rackId);

    // A left-button click in the middle of a shown, enabled control.
    ::testing::AssertionResult touch(const QString &name);
    ::testing::AssertionResult typeOnKeyboard(const QString &text);
    void whenModal(const QString &dialogName, std::function<void()> handler)
    {
        driver.whenModal(dialogName, std::move(handler));
    }
    // Touches Login and types the password on the keyboard, then Enter.
    void login(const QString &password);
    // The one message box expected next: its text contains `part`; OK
    // closes it.
    void expectMessage(const QString &part);
    // The lab file and its journal moved away (the database cannot be
    // reached), or back.
    void moveDatabase(bool away);
    // Moves the station's clock on.
    void advance(int seconds) { now = now.addSecs(seconds); }

    LabDbFile labDb;
    // Runs before the station opens each connection: a test makes the
    // database go away (or come back) at a chosen statement with it.
    std::function<void()> beforeConnection;
    StationContext station{[this](const QString &connectionString) {
        if (beforeConnection)
            beforeConnection();
        return makeConnection(connectionString);
    }};
    QDateTime now{QDate(2024, 3, 18), QTime(8, 0)};
    std::unique_ptr<StationWindow> window;
    std::unique_ptr<WindowRegistry> windows;
    TouchDriver driver;
};

} // namespace sd::test
