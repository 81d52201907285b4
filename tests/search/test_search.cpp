// The search window on its own: the digit pad, the automatic choice of the
// previous or next rack, the list and its refresh, over the SPAT queue of
// the demo lab database (SCR-102, SCR-103, SCR-101, SCR-106, SCR-104).

#include "rack/RackScreenTest.h"
#include "search/Form_Search.h"

#include <QLineEdit>

using namespace sd;

namespace {

class SearchWindow : public sd::test::RackScreenTest
{
protected:
    Form_Search &search() { return windows->search(); }
    QString keyed() { return control<QLineEdit>(QStringLiteral("txt_wo"))->text(); }
    // Shows the window for `action`, plays `touches` in it when it shows.
    void show(const QString &action, std::function<void()> touches = {})
    {
        if (touches)
            whenModal(QStringLiteral("Form_Search"), std::move(touches));
        search().strAction = action;
        search().showModal();
    }
};

TEST_F(SearchWindow, PadKeysAtMostEightDigitsAndGoPadsThemWithZeros)
{
    show(QStringLiteral("FIND"), [this] {
        EXPECT_TRUE(touch(QStringLiteral("lbl_Go"))); // nothing keyed: nothing happens
        for (const char *key : {"lbl_no_1", "lbl_no_2", "lbl_no_3"})
            EXPECT_TRUE(touch(QLatin1String(key)));
        EXPECT_EQ(keyed(), u"123");
        // On no rack: the padded number stays and so does the window.
        EXPECT_TRUE(touch(QStringLiteral("lbl_Go")));
        EXPECT_EQ(keyed(), u"00000123");
        EXPECT_TRUE(touch(QStringLiteral("lbl_Clear")));
        EXPECT_EQ(keyed(), QString());
        for (int digit = 1; digit <= 9; ++digit)
            EXPECT_TRUE(touch(QStringLiteral("lbl_no_%1").arg(digit)));
        EXPECT_EQ(keyed(), u"12345678");
        EXPECT_TRUE(touch(QStringLiteral("lbl_exit")));
    });
    EXPECT_EQ(search().strRackDesc, QString());
    EXPECT_EQ(search().intRackIndex, -1);
    EXPECT_FALSE(search().bSampleFound);
}

// The automatic choice of PREV and NEXT from the rack on screen.
TEST_F(SearchWindow, NeighbourIsChosenWithoutShowingTheWindow)
{
    const struct
    {
        const char *current;
        bool resultsSaved;
        const char *action;
        const char *chosen;
        int place;
    } cases[] = {
        {"SCR-103", false, "NEXT", "SCR-101", 2},
        {"SCR-103", false, "PREV", "SCR-102", 0},
        {"SCR-104", false, "NEXT", "SCR-102", 0}, // the last: back to the first
        {"SCR-102", false, "PREV", "SCR-102", 0}, // the first stays the first
        {"SCR-105", false, "NEXT", "SCR-102", 0}, // not in the list
        {"SCR-103", true, "NEXT", "SCR-102", 0},  // right after a save
    };
    for (const auto &c : cases) {
        windows->work().Current_Rack.setRack_Desc(QLatin1String(c.current));
        station.Results_Saved = c.resultsSaved;
        show(QLatin1String(c.action));
        EXPECT_EQ(search().strRackDesc, QLatin1String(c.chosen)) << c.current << " " << c.action;
        EXPECT_EQ(search().ItemCurrent, c.place) << c.current << " " << c.action;
        EXPECT_EQ(search().Items, 5);
        EXPECT_TRUE(station.Racks_Found);
    }
}

TEST_F(SearchWindow, FindWithASingleRackChoosesItWithoutShowingTheWindow)
{
    station.Priority_Filter = QStringLiteral("URGENT");
    show(QStringLiteral("FIND"));
    EXPECT_EQ(search().strRackDesc, u"SCR-103");
    EXPECT_EQ(search().Items, 1);
    EXPECT_EQ(search().ItemCurrent, 0);
}

TEST_F(SearchWindow, EmptyQueueShowsTheEmptyListEvenForNext)
{
    station.Priority_Filter = QStringLiteral("NOSUCH");
    show(QStringLiteral("NEXT"), [this] {
        EXPECT_EQ(listed(), QStringList());
        EXPECT_TRUE(touch(QStringLiteral("lbl_exit")));
    });
    EXPECT_FALSE(station.Racks_Found);
    EXPECT_EQ(search().strRackDesc, QString());
}

TEST_F(SearchWindow, RefreshCountsTheListOnceAndADoubleTouchTakesALine)
{
    show(QStringLiteral("FIND"), [this] {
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
    EXPECT_EQ(search().strRackDesc, u"SCR-106");
    EXPECT_EQ(search().intRackIndex, 3);
    EXPECT_EQ(search().ItemCurrent, 3);
}

} // namespace
