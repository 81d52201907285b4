// The search window on its own (the digit pad, the list and its refresh)
// and the queue's choice without it, over the SPAT queue of the demo lab
// database (SCR-102, SCR-103, SCR-101, SCR-106, SCR-104).

#include "rack/RackScreenTest.h"
#include "rack/RackWork.h"
#include "search/Form_Search.h"

#include <QLineEdit>

using namespace sd;

namespace {

class SearchWindow : public sd::test::RackScreenTest
{
protected:
    Form_Search &search() { return windows->search(); }
    QString keyed() { return control<QLineEdit>(QStringLiteral("txt_wo"))->text(); }
    // Reads the queue as the rack screen does, shows the window over it and
    // plays `touches` in it; answers the choice handed back.
    RackChoice show(std::function<void()> touches)
    {
        whenModal(QStringLiteral("Form_Search"), std::move(touches));
        windows->work().queue.load(station.Current_Test_Group, station.Priority_Filter);
        return search().showModal();
    }
};

TEST_F(SearchWindow, PadKeysAtMostEightDigitsAndGoPadsThemWithZeros)
{
    const RackChoice choice = show([this] {
        EXPECT_TRUE(touch(QStringLiteral("lbl_Go"))); // nothing keyed: nothing happens
        for (const char *key : {"lbl_no_1", "lbl_no_2", "lbl_no_3"})
            EXPECT_TRUE(touch(QLatin1String(key)));
        EXPECT_EQ(keyed(), u"123");
        // On no rack: the window says so; the padded number stays and so
        // does the window.
        expectMessage(QStringLiteral("Work order 00000123 is on no rack of the queue."));
        EXPECT_TRUE(touch(QStringLiteral("lbl_Go")));
        EXPECT_EQ(keyed(), u"00000123");
        EXPECT_TRUE(touch(QStringLiteral("lbl_Clear")));
        EXPECT_EQ(keyed(), QString());
        for (int digit = 1; digit <= 9; ++digit)
            EXPECT_TRUE(touch(QStringLiteral("lbl_no_%1").arg(digit)));
        EXPECT_EQ(keyed(), u"12345678");
        EXPECT_TRUE(touch(QStringLiteral("lbl_exit")));
    });
    EXPECT_EQ(choice.rackDesc, QString());
    EXPECT_FALSE(choice.sampleFound);
    EXPECT_EQ(search().intRackIndex, -1);
}

// The rack chosen without asking the technician: PREV and NEXT from the
// rack on screen, FIND with a single rack; the others are the window's.
TEST_F(SearchWindow, QueueChoosesTheNeighbourOrTheOneRackWithoutTheWindow)
{
    const struct
    {
        const char *priority;
        const char *current;
        bool resultsSaved;
        const char *action;
        const char *chosen; // nullptr: the technician chooses
        int place;
        int items;
    } cases[] = {
        {"", "SCR-103", false, "NEXT", "SCR-101", 2, 5},
        {"", "SCR-103", false, "PREV", "SCR-102", 0, 5},
        {"", "SCR-104", false, "NEXT", "SCR-102", 0, 5}, // the last: back to the first
        {"", "SCR-102", false, "PREV", "SCR-102", 0, 5}, // the first stays the first
        {"", "SCR-105", false, "NEXT", "SCR-102", 0, 5}, // not in the list
        {"", "SCR-103", true, "NEXT", "SCR-101", 2, 5},  // right after a save: on to the next
        {"", "SCR-103", true, "PREV", "SCR-102", 0, 5},  // right after a save: the first
        {"URGENT", "SCR-102", false, "FIND", "SCR-103", 0, 1},
        {"", "SCR-102", false, "FIND", nullptr, 0, 5},
        {"NOSUCH", "SCR-102", false, "NEXT", nullptr, 0, 0}, // the window shows the empty list
    };
    RackQueue &queue = windows->work().queue;
    for (const auto &c : cases) {
        const QString what = QStringLiteral("%1 %2 %3").arg(QLatin1String(c.priority), QLatin1String(c.current),
                                                            QLatin1String(c.action));
        EXPECT_EQ(queue.load(QStringLiteral("SCREEN"), QLatin1String(c.priority)), c.items > 0) << qPrintable(what);
        EXPECT_FALSE(queue.failed());
        const std::optional<int> place =
            queue.chooseWithoutAsking(QLatin1String(c.action), QLatin1String(c.current), c.resultsSaved);
        ASSERT_EQ(place.has_value(), c.chosen != nullptr) << qPrintable(what);
        if (!place)
            continue;
        const RackChoice choice = queue.choiceAt(*place);
        EXPECT_EQ(choice.rackDesc, QLatin1String(c.chosen)) << qPrintable(what);
        EXPECT_EQ(choice.current, c.place) << qPrintable(what);
        EXPECT_EQ(choice.items, c.items) << qPrintable(what);
    }
}

TEST_F(SearchWindow, EmptyQueueShowsTheEmptyListEvenForNext)
{
    station.Priority_Filter = QStringLiteral("NOSUCH");
    whenModal(QStringLiteral("Form_Search"), [this] {
        EXPECT_EQ(listed(), QStringList());
        EXPECT_TRUE(touch(QStringLiteral("lbl_exit")));
    });
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_FALSE(station.Racks_Found);
    EXPECT_EQ(rackShown(), u"SCR-102");
}

TEST_F(SearchWindow, RefreshCountsTheListOnceAndADoubleTouchTakesALine)
{
    const RackChoice choice = show([this] {
        EXPECT_TRUE(touch(QStringLiteral("lbl_Refresh")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_Refresh")));
        EXPECT_EQ(search().Items, 5);
        EXPECT_EQ(listed().size(), 5);
        auto *list = control<QListWidget>(QStringLiteral("lst_os"));
        const QPoint line = list->visualItemRect(list->item(3)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, line);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, line);
        // Never left waiting when the double touch went unnoticed.
        if (search().isVisible()) {
            EXPECT_TRUE(touch(QStringLiteral("lbl_exit"))) << "the double touch took no rack";
        }
    });
    EXPECT_EQ(choice.rackDesc, u"SCR-106");
    EXPECT_EQ(choice.current, 3);
    EXPECT_EQ(choice.items, 5);
    EXPECT_EQ(search().intRackIndex, 3);
}

} // namespace
