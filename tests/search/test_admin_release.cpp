// An administrator's release of a stale hold in the search window: the
// held racks with holder and age, RELEASE after a question, the rack back
// in the queue and the rack log naming the administrator; nobody else is
// offered it.

#include "rack/RackScreenTest.h"
#include "search/Form_Search.h"

#include <QListWidget>

using namespace sd;

namespace {

class AdminRelease : public sd::test::RackScreenTest
{
protected:
    void SetUp() override {}
    Form_Search &search() { return windows->search(); }

    QStringList heldLines()
    {
        QStringList lines;
        if (auto *list = control<QListWidget>(QStringLiteral("lst_held")))
            for (int i = 0; i < list->count(); ++i)
                lines.append(list->item(i)->text());
        return lines;
    }
    void touchHeldRow(int row)
    {
        auto *list = control<QListWidget>(QStringLiteral("lst_held"));
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->count());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    }
};

TEST_F(AdminRelease, AnAdministratorReleasesAHoldOnTheHoldersBehalfAndTheLogNamesHer)
{
    login(QStringLiteral("admin1"));
    ASSERT_EQ(holderOf(4105), u"1002");
    whenModal(QStringLiteral("Form_Search"), [this] {
        // Tomas Velde's hold of SCR-105, six days old, and the
        // administrator's own rack on screen, in the order they were taken.
        const QStringList held = heldLines();
        ASSERT_EQ(held.size(), 2);
        EXPECT_EQ(held.at(0), u"SCR-105  Tomas Velde at VISUAL, since 2024-03-12 09:30 (5 d)");
        EXPECT_TRUE(held.at(1).startsWith(u"SCR-102  Petra Lindqvist at SPAT, since ")) << qPrintable(held.at(1));
        touchHeldRow(0);
        whenModal(QStringLiteral("MessageBox"), [this] {
            EXPECT_EQ(caption(QStringLiteral("lbl_Message")),
                      u"Release SCR-105, held by Tomas Velde at VISUAL since 2024-03-12 09:30 (5 d)? Their unsaved "
                      u"ratings stay in their station's journal.");
            EXPECT_TRUE(touch(QStringLiteral("cmd_Yes")));
        });
        expectMessage(QStringLiteral("Rack SCR-105 released on behalf of Tomas Velde by Petra Lindqvist"));
        EXPECT_TRUE(touch(QStringLiteral("cmd_Release")));
        ASSERT_EQ(heldLines().size(), 1);
        EXPECT_TRUE(heldLines().at(0).startsWith(u"SCR-102  Petra Lindqvist"));
        EXPECT_TRUE(touch(QStringLiteral("lbl_exit")));
    });
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_2")));

    EXPECT_EQ(holderOf(4105), QString());
    // The holder's give-back, then the administrator's line.
    EXPECT_EQ(column(QStringLiteral("select emp_num || ' ' || station || ' ' || action || ' ' || error "
                                    "from labrack.dbo.rack_log where rack_id = 4105 order by log_id desc")).mid(0, 2),
              (QStringList{QStringLiteral("1004 SPAT RELEASE 0"), QStringLiteral("1002 VISUAL PUT 0")}));
}

TEST_F(AdminRelease, ReleaseIsNotOfferedToOtherEmployeesNorAnsweredForThem)
{
    login(QStringLiteral("bench1"));
    whenModal(QStringLiteral("Form_Search"), [this] {
        EXPECT_FALSE(isShown(QStringLiteral("lst_held")));
        EXPECT_FALSE(isShown(QStringLiteral("cmd_Release")));
        EXPECT_TRUE(search().holds().isEmpty());
        EXPECT_TRUE(touch(QStringLiteral("lbl_exit")));
    });
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_2")));

    // The database refuses a release sent in a technician's name.
    RackHold hold;
    hold.rackId = 4105;
    hold.holder = 1002;
    hold.station = QStringLiteral("VISUAL");
    QString message;
    EXPECT_FALSE(RackHolds::release(station.db, hold, 1001, QStringLiteral("SPAT"), &message).isYes());
    EXPECT_EQ(message, u"Employee 1001 is not an active administrator; the rack was not released.");
    EXPECT_EQ(holderOf(4105), u"1002");
    // Nor is a hold released that is no longer the one the administrator saw.
    hold.holder = 1003;
    EXPECT_FALSE(RackHolds::release(station.db, hold, 1004, QStringLiteral("SPAT"), &message).isYes());
    EXPECT_EQ(message, u"Rack SCR-105 is held by Tomas Velde at VISUAL now; nothing was released.");
    EXPECT_EQ(holderOf(4105), u"1002");
}

} // namespace
