// Several stations on one database file: two stations (threads with their
// own connections, then two and four separate processes) take and give back
// the same rack many times. At any moment at most one of them holds it, and the
// rack log shows every take followed by the same station's give-back.

#include "LabEngineProbe.h"
#include "RackContention.h"

#include <thread>

namespace sd::test {
namespace {

constexpr int Rounds = 150;

void expectIntactRack(LabEngineProbe &lab)
{
    EXPECT_EQ(integrityCheck(lab.file.path()), QStringLiteral("ok"));
    EXPECT_EQ(lab.column(QStringLiteral("select coalesce(curr_user, 'free') from labrack.dbo.racks where rack_id = 4101")),
              QStringList{"free"});
}

TEST(LabDbRackAcquisition, TwoConnectionsInThreadsNeverHoldTheRackTogether)
{
    LabEngineProbe lab;
    ContentionReport first, second;
    std::thread a([&] { first = contendForRack(lab.file.path(), 1001, QStringLiteral("SPAT"), Rounds); });
    std::thread b([&] { second = contendForRack(lab.file.path(), 1002, QStringLiteral("VISUAL"), Rounds); });
    a.join();
    b.join();

    EXPECT_EQ(first.faults, QStringList());
    EXPECT_EQ(second.faults, QStringList());
    EXPECT_EQ(first.taken + first.refused, Rounds);
    EXPECT_EQ(second.taken + second.refused, Rounds);
    EXPECT_GT(first.taken + second.taken, 0);
    const QMap<QString, int> grants = replayRackLog(lab.column(RackLogStatement));
    EXPECT_EQ(grants.value(QStringLiteral("1001")), first.taken);
    EXPECT_EQ(grants.value(QStringLiteral("1002")), second.taken);
    expectIntactRack(lab);
}

// Two and four station processes on one file.
TEST(LabDbRackAcquisition, StationProcessesNeverHoldTheRackTogether)
{
    for (const int stations : {2, 4}) {
        SCOPED_TRACE(stations);
        LabEngineProbe lab;
        const QMap<QString, int> reported = runStationProcesses(lab.file.path(), stations, Rounds);
        const QMap<QString, int> grants = replayRackLog(lab.column(RackLogStatement));
        int taken = 0;
        for (const QString &emp : reported.keys()) {
            EXPECT_EQ(grants.value(emp), reported.value(emp)) << qPrintable(emp);
            taken += reported.value(emp);
        }
        EXPECT_GT(taken, 0);
        expectIntactRack(lab);
    }
}

} // namespace
} // namespace sd::test
