#pragma once

#include "station/StationContext.h"
#include "support/FakeConnection.h"
#include "support/QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace sd::test {

// A test with its own station context on a scripted database: statements
// sent are in `fake.sent`, every message box shown is in `messages`.
class FakeStationTest : public ::testing::Test
{
protected:
    FakeStationTest()
    {
        station.messageBox.setHandler([this](const QString &text) { messages.append(text); });
        station.db.setConnection_String(QStringLiteral("DSN=FAKE"));
    }

    FakeDatabase fake;
    StationContext station{fake.factory()};
    QStringList messages;
};

} // namespace sd::test
