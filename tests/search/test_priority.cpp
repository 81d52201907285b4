// The priority dialog: five options, the exit that keeps the last choice,
// and the place it reopens at.

#include "search/Form_Priority.h"
#include "shell/Scale.h"
#include "support/StationFixture.h"

using namespace sd;

namespace {

// Fixture whose choose() pairs each dialog showing with the touch it plays, so every showModal has
// a handler waiting.
class PriorityDialog : public sd::test::StationTest
{
protected:
    Form_Priority &dialog() { return windows->priority(); }
    // Shows the dialog and touches `control` in it.
    void choose(const QString &control)
    {
        // The handler is registered before showModal because showModal does not return until the
        // dialog is closed.
        whenModal(QStringLiteral("Form_Priority"), [this, control] { EXPECT_TRUE(touch(control)); });
        dialog().showModal();
    }
};

TEST_F(PriorityDialog, EachOptionGivesItsCodeAndDescription)
{
    // Option 0 is the default: its code is empty and its description names all samples.
    const struct
    {
        int option;
        const char *code;
        const char *description;
    } options[] = {
        {1, "RUSH", "Rush\r\nAll rush samples"},     {2, "CRITICAL", "Critical\r\nSamples rated severe"},
        {3, "URGENT", "Urgent\r\nOld samples"},      {4, "RETEST", "Retest\r\nQC related samples"},
        {0, "", "Default\r\nAll Samples"},
    };
    for (const auto &o : options) {
        choose(QStringLiteral("lbl_opt_%1").arg(o.option));
        EXPECT_TRUE(dialog().bSelected) << o.option;
        EXPECT_EQ(dialog().strPriority, QLatin1String(o.code));
        EXPECT_EQ(dialog().strPriority_desc, QLatin1String(o.description));
    }
    // Codes compare in their exact case.
    EXPECT_EQ(Form_Priority::Priority_Desc(QStringLiteral("rush")), u"Default\r\nAll Samples");
}

// After RUSH is chosen, exit clears bSelected but leaves the code and description from that
// choice.
TEST_F(PriorityDialog, ExitKeepsTheLastChoiceAndSaysNothingWasChosen)
{
    choose(QStringLiteral("lbl_opt_1"));
    choose(QStringLiteral("lbl_exit"));
    EXPECT_FALSE(dialog().bSelected);
    EXPECT_EQ(dialog().strPriority, u"RUSH");
    EXPECT_EQ(dialog().strPriority_desc, u"Rush\r\nAll rush samples");
}

TEST_F(PriorityDialog, OpensAtItsRememberedPlace)
{
    // Global position of the window's top-left, so the dialog's place is compared relative to the
    // window.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    QPoint shownAt;
    const auto where = [&] {
        whenModal(QStringLiteral("Form_Priority"), [&] {
            shownAt = dialog().pos() - origin;
            EXPECT_TRUE(touch(QStringLiteral("lbl_exit")));
        });
        dialog().showModal();
        return shownAt;
    };
    EXPECT_EQ(where(), QPoint(0, 0));
    // Remembered places are scaled before showing: 1500 and 750 land at px(100) and px(50), one
    // fifteenth of each.
    dialog().intPriorityWin_Left = 1500;
    dialog().intPriorityWin_Top = 750;
    EXPECT_EQ(where(), QPoint(ui::px(100), ui::px(50)));
    // Showing the dialog leaves the remembered values unchanged.
    EXPECT_EQ(dialog().intPriorityWin_Left, 1500);
    EXPECT_EQ(dialog().intPriorityWin_Top, 750);
}

} // namespace
