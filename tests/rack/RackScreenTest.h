#pragma once

#include "rack/Form_Rack.h"
#include "screening/Screen.h"
#include "shell/Look.h"
#include "shell/Shape.h"
#include "shell/TouchArea.h"
#include "support/StationFixture.h"

#include <QListWidget>
#include <QTest>

namespace sd::test {

// The station after a login at a SPAT station: the rack screen shows the
// first rack of the queue, SCR-102.
class RackScreenTest : public StationTest
{
protected:
    void SetUp() override { login(QStringLiteral("bench1")); }

    Form_Rack &rackScreen() { return windows->rack(); }
    QString rackShown() { return caption(QStringLiteral("lbl_rackDesc")); }
    QString picture(const QString &name) const
    {
        auto *label = control<QLabel>(name);
        return label ? ui::pictureOf(label) : QStringLiteral("<not shown>");
    }
    // The border and back colour of slot k's box.
    QColor border(int k) { return shape(k)->BorderColor(); }
    QColor back(int k) { return shape(k)->BackColor(); }
    ui::Shape *shape(int k)
    {
        return rackScreen().findChild<ui::Shape *>(QStringLiteral("shp_sample_%1").arg(k));
    }
    QColor foreColor(const QString &name)
    {
        return rackScreen().findChild<QWidget *>(name)->palette().color(QPalette::WindowText);
    }
    // The screening record of slot k of the rack on screen.
    Screen *record(int k) { return dynamic_cast<Screen *>(windows->work().Current_Rack.Pos(k + 1)->Rec()); }
    // Opens slot k and changes its water rating, as the test screen would.
    void openAndRate(int k, const QString &h2oFree = QStringLiteral("NEG"))
    {
        EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(k)));
        ASSERT_EQ(station.Selected_Position, k);
        record(k)->setH2O_Free(h2oFree);
    }
    // Touches a line of the search window's rack list.
    void touchListRow(int row)
    {
        auto *list = control<QListWidget>(QStringLiteral("lst_os"));
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->count());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    }
    QStringList listed()
    {
        QStringList lines;
        if (auto *list = control<QListWidget>(QStringLiteral("lst_os"))) {
            for (int i = 0; i < list->count(); ++i)
                lines.append(list->item(i)->text());
        }
        return lines;
    }
    // Touches FIND, keys the digits on the search window's pad and Go.
    void findWorkOrder(const QString &digits)
    {
        whenModal(QStringLiteral("Form_Search"), [this, digits] {
            for (const QChar digit : digits)
                EXPECT_TRUE(touch(QStringLiteral("lbl_no_%1").arg(digit)));
            EXPECT_TRUE(touch(QStringLiteral("lbl_Go")));
        });
        EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_2")));
    }
    // What the save question is answered, when it comes.
    void answerQuestion(const char *answer)
    {
        whenModal(QStringLiteral("Form_AlertYesNo"), [this, answer] {
            EXPECT_EQ(windows->existingHeader()->statusLine(), u"save edited results?");
            EXPECT_TRUE(touch(QLatin1String(answer)));
        });
    }
    // An alert is expected whose message starts with `opening`.
    void expectAlert(const QString &opening)
    {
        whenModal(QStringLiteral("Form_Alert"), [this, opening] {
            const QString message = caption(QStringLiteral("lbl_Message"));
            EXPECT_TRUE(message.startsWith(opening)) << message.toStdString();
            EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
        });
    }
    QString storedWater(int labId)
    {
        const QStringList water = column(
            QStringLiteral("select h2o_free from lab.dbo.testgroup_screen where lab_id = %1").arg(labId));
        return water.isEmpty() ? QStringLiteral("<none>") : water.first();
    }
};

inline QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

} // namespace sd::test
