// The station at every screen size it is set up on and every station kind:
// every control on the screen, none lying partly over another, every touch
// at least 40 logical and 36 screen pixels, the controls spread over the
// screen and most of its cells holding something, the
// reference pictures and the live view grown into the room, and every text
// readable against what it stands on, measured from the rendered pixels.

#include "LayoutProbe.h"

#include "shell/Scale.h"
#include "shell/TouchArea.h"
#include "support/StationFixture.h"

#include <QCoreApplication>

using namespace sd;
using namespace sd::test;

namespace {

struct Case
{
    int width;
    int height;
    const char *kind;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.kind << " at " << c.width << "x" << c.height;
}

// The live view as designed (262 x 201) at the scale the test screen used
// before the station had one: the largest of 1, 0.95, ... at which its
// column fitted under an unscaled banner.
double formerLiveScale(int screenHeight, const StationType &type)
{
    const int column = type.ratesWater() ? 961 : 769;
    double scale = 1.0;
    while (scale > 0.5 && column * scale > screenHeight - 84)
        scale -= 0.05;
    return scale;
}

// The reference pictures are drawn 238 px wide with texts from 22 px;
// drawn at least 130 logical pixels wide, every text is 12 or more.
constexpr int SmallestReadablePicture = 130;

class StationLayout : public StationTest, public ::testing::WithParamInterface<Case>
{
protected:
    void startAt(const Case &c)
    {
        window->resize(c.width, c.height);
        station.Station_Type = StationType::ofName(QLatin1String(c.kind));
        if (station.Station_Type.weighs())
            station.Station_Test_Group = QStringLiteral("TBN");
        if (station.Station_Type.panel() == WorkPanelKind::Batch) {
            station.Station_Test_Group = QStringLiteral("KF");
            station.Batch_Instrument = QStringLiteral("KF01");
        }
        login(QStringLiteral("bench1"));
    }

    // The first slot still to be tested opened, and at a rating station a
    // field's reference pictures shown: the screen as it is worked at.
    void openWork()
    {
        for (int k = 0; k < 20; ++k) {
            auto *slot = control<ui::TouchArea>(QStringLiteral("lbl_sample_%1").arg(k));
            if (slot && slot->Tag() == u"READY") {
                EXPECT_TRUE(touch(slot->objectName()));
                break;
            }
        }
        for (const char *field : {"img_opt_0", "img_opt_8"}) {
            if (isShown(QLatin1String(field))) {
                EXPECT_TRUE(touch(QLatin1String(field)));
                break;
            }
        }
        QCoreApplication::processEvents();
    }

    // A finished slot's texts are dimmed on purpose: 3:1 is enough.
    bool finished(const QString &name) const
    {
        const qsizetype cut = name.lastIndexOf(u'_');
        const QString prefix = name.left(cut);
        if (prefix != u"lbl_sample" && prefix != u"lbl_Info" && prefix != u"lbl_Result")
            return false;
        auto *slot = control<ui::TouchArea>(QStringLiteral("lbl_sample") + name.mid(cut));
        return slot && slot->Tag() == u"DONE";
    }
};

TEST_P(StationLayout, FillsTheScreenWithFingerSizedControlsAndReadableTexts)
{
    const Case c = GetParam();
    startAt(c);
    openWork();
    const double scale = ui::Scale::factor();
    const QRect screen(0, 0, c.width, c.height);
    const LayoutProbe probe(*window);
    ASSERT_FALSE(probe.controls().isEmpty());
    if (qEnvironmentVariableIsSet("LAYOUT_DEBUG"))
        for (const ShownControl &shown : probe.controls())
            qInfo() << shown.name << shown.rect << shown.textRect << shown.touch << shown.picture;

    for (const ShownControl &shown : probe.controls()) {
        EXPECT_TRUE(screen.contains(shown.rect)) << shown.name.toStdString() << " off the screen";
        if (shown.touch) {
            const int side = std::min(shown.rect.width(), shown.rect.height());
            EXPECT_GE(side / scale, 39.5) << shown.name.toStdString() << " too small a touch";
            EXPECT_GE(side, 36) << shown.name.toStdString() << " too small a touch on the screen";
        }
        if (!shown.textRect.isEmpty()) {
            EXPECT_GE(probe.contrast(shown), finished(shown.name) ? 3.0 : 4.5)
                << shown.name.toStdString() << " \"" << qPrintable(shown.widget->property("text").toString().simplified())
                << "\"";
        }
    }
    EXPECT_EQ(probe.overlaps(), QStringList());
    EXPECT_EQ(probe.textOverText(), QStringList());
    EXPECT_EQ(probe.cutTexts(), QStringList());

    // With a sample open the screen is used: four fifths of it at least
    // hold something. The batch screen's lists fill as the batch grows;
    // with three positions seven tenths.
    const bool batch = station.Station_Type.panel() == WorkPanelKind::Batch;
    EXPECT_GE(probe.gridUse(8, 6), batch ? 0.7 : 0.8);

    const QRect box = probe.boundingBox();
    EXPECT_GE(box.width(), 0.9 * c.width) << box.x() << " " << box.width();
    EXPECT_GE(box.height(), 0.9 * c.height) << box.y() << " " << box.height();

    if (station.Station_Type.panel() == WorkPanelKind::Rating) {
        auto *tile = control(QStringLiteral("shp_pic_0"));
        ASSERT_NE(tile, nullptr);
        if (c.width == 1920 && c.height == 1080) {
            EXPECT_GE(tile->width(), 240);
        }
        if (c.width == 1280 && c.height == 1024) {
            EXPECT_GE(tile->width(), 180);
        }
        EXPECT_GE(control(QStringLiteral("img_sub_opt_0"))->width() / scale, SmallestReadablePicture);
    }
    if (station.Station_Type.takesPictures()) {
        auto *live = control(QStringLiteral("VideoPortal1"));
        ASSERT_NE(live, nullptr);
        const double former = formerLiveScale(c.height, station.Station_Type);
        EXPECT_GE(live->width(), 2 * 262 * former - 1);
        EXPECT_GE(live->height(), 2 * 201 * former - 1);
    }
}

// The login screen: its picture in the middle, Login and Exit on it.
TEST_P(StationLayout, LoginAndExitStandOnTheLoginPicture)
{
    const Case c = GetParam();
    startAt(c);
    ASSERT_TRUE(touch(QStringLiteral("img_Login")));
    ASSERT_TRUE(isShown(QStringLiteral("cmd_Login")));
    const QRect picture = control(QStringLiteral("img_Login_"))->geometry();
    for (const char *name : {"cmd_Login", "cmd_Exit"}) {
        const QRect button = control(QLatin1String(name))->geometry();
        EXPECT_TRUE(picture.contains(button)) << name;
        EXPECT_GE(std::min(button.width(), button.height()) / ui::Scale::factor(), 39.5) << name;
        EXPECT_GE(std::min(button.width(), button.height()), 36) << name;
    }
    EXPECT_TRUE(QRect(0, 0, c.width, c.height).contains(picture));
}

std::vector<Case> allCases()
{
    // The sizes the station is set up on, and the kiosk compositor's output.
    const std::pair<int, int> sizes[] = {{1024, 768}, {1280, 720},  {1280, 800},  {1280, 1024},
                                         {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}};
    std::vector<Case> cases;
    for (const auto &[w, h] : sizes)
        for (const char *kind : {"SPAT", "VISUAL", "SCREENING", "SCALE", "PC", "BATCH"})
            cases.push_back({w, h, kind});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SizesAndKinds, StationLayout, ::testing::ValuesIn(allCases()), [](const auto &info) {
    return std::string(info.param.kind) + "_" + std::to_string(info.param.width) + "x"
           + std::to_string(info.param.height);
});

} // namespace
