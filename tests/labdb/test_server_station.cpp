// A station whose connection string names the lab database's server: the
// real windows log in, take a rack, rate and save, and the server's own
// tables show the results.

#include "rack/RackScreenTest.h"
#include "support/PgServer.h"

namespace sd::test {
namespace {

class ServerStation : public RackScreenTest
{
protected:
    ServerStation()
    {
        if (lab.ready())
            station.db.setConnection_String(lab.stationConnectionString());
    }
    void SetUp() override {} // the test logs in once the server is there

    PgLabDatabase lab;
};

TEST_F(ServerStation, ATechnicianTakesARackRatesAndSavesAndTheServerHoldsIt)
{
    SAMPLEDESK_NEED_PG_SERVER();
    ASSERT_TRUE(lab.ready()) << qPrintable(lab.error);

    login(QStringLiteral("bench1"));
    ASSERT_EQ(rackShown(), u"SCR-102");
    EXPECT_EQ(lab.column(QStringLiteral("select curr_user || ' ' || curr_station from labrack.racks "
                                        "where rack_id = 4102")),
              QStringList{QStringLiteral("1001 SPAT")});

    // The free water of 823 and 824, by the reference pictures.
    const QStringList scale = Screen::WaterScale.split(u'~');
    const struct
    {
        int slot;
        int labId;
        int picture;
    } rated[] = {{2, 823, 3}, {4, 824, 2}};
    for (const auto &r : rated) {
        EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(r.slot)));
        ASSERT_EQ(station.Selected_Position, r.slot);
        EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_pic_%1").arg(r.picture)));
    }
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_TRUE(station.Results_Saved);

    for (const auto &r : rated) {
        SCOPED_TRACE(r.labId);
        EXPECT_EQ(lab.column(QStringLiteral("select coalesce(h2o_free, '-') || ' ' || status_spat "
                                            "from lab.testgroup_screen where lab_id = %1 and run_no = 1")
                                 .arg(r.labId)),
                  QStringList{scale.at(r.picture) + QStringLiteral(" -1")});
        // The station reads its own save back through the same connection.
        EXPECT_EQ(storedWater(r.labId), scale.at(r.picture));
    }
}

} // namespace
} // namespace sd::test
