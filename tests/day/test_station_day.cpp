// A whole station day on the real windows over a fresh demo lab database:
// log in, rate every sample of the first rack on the picture panel, save,
// NEXT, FIND by work order, hibernate and come back, log out; a fresh
// station then reads back every rating, status and rack hold as made.

#include "rack/RackScreenTest.h"
#include "shell/Form_Login.h"

using namespace sd;

namespace {

class StationDay : public sd::test::RackScreenTest
{
protected:
    void SetUp() override {} // the day starts with its own login

    // Opens slot k and rates both water fields by reference pictures.
    void rateWater(int k, int free, int emul)
    {
        EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(k)));
        ASSERT_EQ(station.Selected_Position, k);
        EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_pic_%1").arg(free)));
        EXPECT_TRUE(touch(QStringLiteral("img_opt_9")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_pic_%1").arg(emul)));
    }
};

QString code(int picture)
{
    return Screen::WaterScale.split(u'~').at(picture);
}

TEST_F(StationDay, EveryRatingStatusAndRackHoldReachesTheDatabaseAsMade)
{
    // Lab id -> "free emul" as rated.
    QMap<int, QString> rated;

    login(QStringLiteral("bench1"));
    ASSERT_EQ(rackShown(), u"SCR-102");
    // Every sample of SCR-102 is opened; the ten still to test are rated.
    const std::pair<int, int> samples[] = {{0, 821}, {1, 822}, {2, 823}, {4, 824}, {5, 825}, {7, 826},
                                           {8, 827}, {10, 828}, {11, 829}, {14, 830}, {15, 831}, {18, 832}};
    for (const auto &[k, labId] : samples) {
        if (labId <= 822) {
            EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(k)));
            EXPECT_EQ(station.Selected_Position, k);
            continue;
        }
        const int free = labId % 6;
        const int emul = (labId + 2) % 6;
        rateWater(k, free, emul);
        rated.insert(labId, code(free) + u' ' + code(emul));
    }
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_TRUE(station.Results_Saved);

    // NEXT: the rack goes back, the next one of the queue is taken.
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    const QString next = windows->work().Current_Rack.Rack_id();
    EXPECT_NE(rackShown(), u"SCR-102");

    // FIND by work order: SCR-101 opens with 812's slot.
    findWorkOrder(QStringLiteral("812"));
    ASSERT_EQ(rackShown(), u"SCR-101");
    ASSERT_EQ(station.Selected_Position, 11);
    rateWater(11, 5, 1);
    rated.insert(812, code(5) + u' ' + code(1));

    // Idle until the station hibernates; the same technician comes back to
    // the open slot with its ratings, and saves.
    advance(300);
    windows->login().Timer1_Timer();
    ASSERT_EQ(station.Hibernate_State, u"HIBERNATE");
    login(QStringLiteral("bench1"));
    EXPECT_EQ(station.Hibernate_State, u"ACTIVE");
    EXPECT_EQ(station.Selected_Position, 11);
    EXPECT_EQ(record(11)->H2O_Free(), code(5));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));

    // Log out: nothing asked, the rack goes back.
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    EXPECT_TRUE(windows->login().isVisible());

    // Read back by a station that made none of it.
    StationContext fresh;
    fresh.db.setConnection_String(labDb.connectionString());
    const auto read = [&fresh](const QString &sql) { return sd::test::firstColumn(fresh.db, sql); };
    for (auto it = rated.cbegin(); it != rated.cend(); ++it) {
        EXPECT_EQ(read(QStringLiteral("select h2o_free || ' ' || h2o_emul || ' ' || status_spat from "
                                      "lab.dbo.testgroup_screen where lab_id = %1 and run_no = 1")
                           .arg(it.key())),
                  QStringList{it.value() + QStringLiteral(" 0")})
            << it.key();
    }
    // Water alone completes no test: every one stays READY, 821 and 822
    // as they were.
    EXPECT_EQ(read(QStringLiteral("select status from lab.dbo.lab_tracking where test_group = 'SCREEN' and lab_id "
                                  "in (812, 823, 824, 825, 826, 827, 828, 829, 830, 831, 832) group by status")),
              QStringList{QStringLiteral("READY")});
    EXPECT_EQ(read(QStringLiteral("select status from lab.dbo.lab_tracking where test_group = 'SCREEN' and lab_id "
                                  "in (821, 822) order by lab_id")),
              (QStringList{QStringLiteral("DONE"), QStringLiteral("PENDING")}));
    // 806's visual ratings on SCR-101 were not saved over.
    EXPECT_EQ(read(QStringLiteral("select silt || coalesce(h2o_free, '-') from lab.dbo.testgroup_screen where lab_id = 806")),
              QStringList{QStringLiteral("VLITE-")});
    // Each rack taken once and given back once, in order; none held now.
    EXPECT_EQ(read(QStringLiteral("select upper(action) || ' ' || rack_id || ' ' || error from labrack.dbo.rack_log "
                                  "where emp_num = 1001 order by log_id")),
              (QStringList{QStringLiteral("GET 4102 0"), QStringLiteral("PUT 4102 0"), QStringLiteral("GET %1 0").arg(next),
                           QStringLiteral("PUT %1 0").arg(next), QStringLiteral("GET 4101 0"),
                           QStringLiteral("PUT 4101 0")}));
    EXPECT_EQ(read(QStringLiteral("select count(*) from labrack.dbo.racks where curr_user = 1001")),
              QStringList{QStringLiteral("0")});
}

} // namespace
