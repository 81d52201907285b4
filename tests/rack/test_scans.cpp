// Bottle scans: a barcode scanner types the work order on the bottle's
// label like a keyboard, faster than a person, and ends with Enter.

#include "rack/RackScreenTest.h"

#include "shell/Form_KeyInput.h"
#include "shell/Form_Login.h"

#include <QLineEdit>
#include <QTest>

using namespace sd;
using namespace sd::test;

namespace {

// Real key presses for `text` and then `end`, each `gapMs` after the one
// before, sent to `widget`.
void typeKeys(QWidget *widget, const QString &text, int gapMs, Qt::Key end = Qt::Key_unknown)
{
    for (const QChar c : text) {
        QTest::keyPress(widget, c.toLatin1(), Qt::NoModifier, gapMs);
        QTest::keyRelease(widget, c.toLatin1());
    }
    if (end != Qt::Key_unknown) {
        QTest::keyPress(widget, end, Qt::NoModifier, gapMs);
        QTest::keyRelease(widget, end);
    }
}

void scan(QWidget *widget, const QString &text, int gapMs, Qt::Key end = Qt::Key_Return)
{
    typeKeys(widget, text, gapMs, end);
}

class Scans : public RackScreenTest
{
protected:
    // A loaded test machine may deliver keys late: keys 10 ms apart and
    // 200 ms apart stay well on either side of this.
    void SetUp() override
    {
        RackScreenTest::SetUp();
        station.Scan_Gap_Ms = 100;
    }
};

} // namespace

TEST_F(Scans, AScanOpensTheSampleOnItsRackAndTypingDoesNothing)
{
    ASSERT_EQ(rackShown(), u"SCR-102");
    // Typed by a person: nothing happens.
    scan(&rackScreen(), QStringLiteral("00000812"), 200);
    EXPECT_EQ(rackShown(), u"SCR-102");
    EXPECT_EQ(station.Selected_Position, -1);

    // Scanned: sample 812 waits on SCR-101, in slot 12.
    scan(&rackScreen(), QStringLiteral("00000812"), 10);
    EXPECT_EQ(rackShown(), u"SCR-101");
    EXPECT_EQ(station.Selected_Position, 11);
    EXPECT_EQ(station.Active_Sample_Key, u"00000812");

    // A sample on the rack on screen opens at once.
    scan(&rackScreen(), QStringLiteral("00000803"), 10);
    EXPECT_EQ(rackShown(), u"SCR-101");
    EXPECT_EQ(station.Selected_Position, 2);
}

TEST_F(Scans, AScanOfNoWorkOrderSaysSoAndTheTimingAndEndKeyAreSettings)
{
    expectMessage(QStringLiteral("\"ABC\", which is no work order"));
    scan(&rackScreen(), QStringLiteral("ABC"), 10);
    EXPECT_EQ(rackShown(), u"SCR-102");

    // A slower scanner and Tab at its end, as set.
    station.Scan_Gap_Ms = 300;
    station.Scan_End_Key = QStringLiteral("tab");
    scan(&rackScreen(), QStringLiteral("00000812"), 200, Qt::Key_Return);
    EXPECT_EQ(rackShown(), u"SCR-102");
    scan(&rackScreen(), QStringLiteral("00000812"), 200, Qt::Key_Tab);
    EXPECT_EQ(rackShown(), u"SCR-101");
    EXPECT_EQ(station.Selected_Position, 11);
}

TEST_F(StationTest, AScanOnThePasswordKeyboardTypesIntoThePassword)
{
    // Scanned keys on the keyboard are typing: Enter hands the password
    // over, here a wrong one.
    whenModal(QStringLiteral("Form_KeyInput"), [this] {
        auto *field = control<QLineEdit>(QStringLiteral("txt_Input"));
        ASSERT_NE(field, nullptr);
        typeKeys(field, QStringLiteral("00000812"), 10);
        EXPECT_EQ(field->text(), u"00000812");
        whenModal(QStringLiteral("Form_Alert"), [this] {
            EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"Invalid login provided, please try again.");
            EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
        });
        typeKeys(field, QString(), 10, Qt::Key_Return);
    });
    EXPECT_TRUE(touch(QStringLiteral("cmd_Login")));
    EXPECT_TRUE(windows->login().isVisible());
}
