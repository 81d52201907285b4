// A station whose connection string names the lab database's server: the
// real windows log in, take a rack, rate and save, and the server's own
// tables show the results; a station day of touches reads back the same on
// the server as on the embedded file.

#include "rack/RackScreenTest.h"
#include "shell/Form_Login.h"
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

// One day's touches: SCR-102's water rated on three samples and saved,
// NEXT, 812 found by its work order and rated, saved, logged out.
class StationDayOnBoth : public ServerStation
{
protected:
    void rateWater(int k, int free, int emul)
    {
        EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(k)));
        ASSERT_EQ(station.Selected_Position, k);
        EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_pic_%1").arg(free)));
        EXPECT_TRUE(touch(QStringLiteral("img_opt_9")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_pic_%1").arg(emul)));
    }
    void day()
    {
        now = QDateTime(QDate(2024, 3, 18), QTime(8, 0));
        login(QStringLiteral("bench1"));
        ASSERT_EQ(rackShown(), u"SCR-102");
        rateWater(2, 1, 0);
        rateWater(4, 3, 2);
        rateWater(7, 5, 1);
        EXPECT_TRUE(touch(QStringLiteral("img_save")));
        EXPECT_TRUE(station.Results_Saved);
        advance(60);
        EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
        EXPECT_NE(rackShown(), u"SCR-102");
        findWorkOrder(QStringLiteral("812"));
        ASSERT_EQ(rackShown(), u"SCR-101");
        rateWater(11, 4, 2);
        EXPECT_TRUE(touch(QStringLiteral("img_save")));
        EXPECT_TRUE(touch(QStringLiteral("img_Login")));
        EXPECT_TRUE(windows->login().isVisible());
    }
    // What a station that made none of it reads back.
    QStringList readBack(const QString &connectionString)
    {
        StationContext fresh;
        fresh.db.setConnection_String(connectionString);
        QStringList lines;
        for (const char *sql : {
                 "select lab_id || ' ' || run_no || ' ' || coalesce(h2o_free, '-') || ' ' || coalesce(h2o_emul, '-') "
                 "|| ' ' || status_spat || ' ' || status_visual from lab.dbo.testgroup_screen order by lab_id, run_no",
                 "select lab_id || ' ' || test_group || ' ' || run_no || ' ' || status from lab.dbo.lab_tracking "
                 "order by lab_id, test_group, run_no",
                 "select lab_id || ' ' || priority from lab.dbo.samples order by lab_id",
                 "select upper(action) || ' ' || rack_id || ' ' || emp_num || ' ' || error from labrack.dbo.rack_log "
                 "order by log_id",
                 "select rack_id || ' ' || coalesce(curr_user, 0) from labrack.dbo.racks order by rack_id",
             })
            lines += firstColumn(fresh.db, QString::fromUtf8(sql));
        return lines;
    }
};

TEST_F(StationDayOnBoth, AStationDayReadsBackTheSameOnTheServerAsOnTheFile)
{
    SAMPLEDESK_NEED_PG_SERVER();
    ASSERT_TRUE(lab.ready()) << qPrintable(lab.error);

    station.db.setConnection_String(labDb.connectionString());
    day();
    const QStringList onFile = readBack(labDb.connectionString());

    station.db.setConnection_String(lab.stationConnectionString());
    day();
    const QStringList onServer = readBack(lab.stationConnectionString());

    EXPECT_GT(onFile.size(), 100);
    const QStringList scale = Screen::WaterScale.split(u'~');
    const QString last = QStringLiteral("812 1 %1 %2 ").arg(scale.at(4), scale.at(2));
    EXPECT_TRUE(std::any_of(onFile.cbegin(), onFile.cend(), [&](const QString &line) { return line.startsWith(last); }))
        << "the day's last rating is on the file";
    EXPECT_EQ(onServer, onFile);
}

} // namespace
} // namespace sd::test
