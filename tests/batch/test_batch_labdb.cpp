/*
 * Runs Batch and BatchWork against a lab database filled by LabDbTest, so the stored procedures
 * answer for real. Results are read back two ways: through the RecordSets the Batch queries
 * return, and through plain SQL via column(), whose rows storedPositions formats so a whole batch
 * compares as one list. The expectations rest on the fixture's data: batch 7, named KF01-0007, is
 * open for KF on KF01 with three positions, the next new batch gets id 8, and sample 00000501
 * already stands in batch 7. The station's employee is 1003 unless a test sets another.
 */
#include "batch/Batch.h"
#include "batch/BatchWork.h"

#include "support/LabDbFixture.h"

#include <gtest/gtest.h>


using namespace sd;

namespace {

class BatchLabDbTest : public sd::test::LabDbTest
{
protected:
    BatchLabDbTest() { station.employee.setEmp_Num(1003); }

    // The open batches of a test group, as "id name".
    QStringList activeBatches(const QString &testGroup)
    {
        QStringList found;
        for (RecordSet rs = batch.get_active_batch(testGroup); !rs.eof(); rs.moveNext())
            found.append(rs.value(QStringLiteral("BATCH_ID")).toString() + u' '
                         + rs.value(QStringLiteral("BATCH_NAME")).toString());
        return found;
    }
    // The stored positions of a batch, as "position id type weight employee".
    QStringList storedPositions(int batchId)
    {
        // Concatenates with ||, and coalesce turns each null into "-", so an unweighed blank
        // position reads "1 - BLANK - -".
        return column(QStringLiteral("select position || ' ' || coalesce(sample_id, '-') || ' ' || sample_type || ' ' "
                                     "|| coalesce(weight, '-') || ' ' || coalesce(emp_num, '-') "
                                     "from labrack.dbo.batch_samples where batch_id = %1 order by position")
                          .arg(batchId));
    }

    Batch batch{station};
};

} // namespace

// The positions keep who weighed them, whoever reads the batch.
TEST_F(BatchLabDbTest, TheOpenBatchAndItsSamplesAreRead)
{
    // The reader is 1001, yet the weighed position below still shows 1003, so the employee comes
    // from the stored row.
    station.employee.setEmp_Num(1001);
    EXPECT_EQ(activeBatches(QStringLiteral(" KF ")), QStringList(QStringLiteral("7 KF01-0007")));
    EXPECT_TRUE(activeBatches(QStringLiteral("TAN Auto")).isEmpty());

    RecordSet rs = batch.Get_Batch_Samples(7, QStringLiteral("KF01"), QStringLiteral("ZLVMIS"), QStringLiteral("KF"));
    ASSERT_EQ(batch.sample().size(), 3) << qPrintable(messages.join(u'\n'));
    EXPECT_FALSE(batch.sample()[0].Sample_ID().isValid());
    EXPECT_EQ(batch.sample()[0].Sample_Type(), QStringLiteral("BLANK"));
    EXPECT_FALSE(batch.sample()[0].Emp_Num().isValid());
    EXPECT_EQ(batch.sample()[1].Position(), 2);
    EXPECT_EQ(batch.sample()[1].Sample_ID(), QVariant(QStringLiteral("00000501")));
    EXPECT_EQ(batch.sample()[1].Weight(), QVariant(QStringLiteral("1.02")));
    EXPECT_EQ(batch.sample()[1].Emp_Num().toInt(), 1003);
    // Loading the list leaves the returned set on its first row.
    EXPECT_EQ(rs.value(QStringLiteral("POSITION")).toInt(), 1);

    QStringList racks;
    for (RecordSet available = batch.Get_Available_Racks(QStringLiteral("KF01"), QStringLiteral("KF"));
         !available.eof(); available.moveNext())
        racks.append(available.value(QStringLiteral("RACK_DESC")).toString());
    EXPECT_TRUE(racks.contains(QStringLiteral("WGT-201"))) << qPrintable(racks.join(u','));
}

TEST_F(BatchLabDbTest, ASavedBatchComesBackAndStaysActiveUntilClosed)
{
    batch.Add_New_Batch_Sample(QVariant(), 1, QVariant(), QStringLiteral("BLANK"), QVariant(), QVariant());
    batch.Add_New_Batch_Sample(QVariant(), 2, QStringLiteral("00000503"), QStringLiteral("SAMPLE"),
                               QStringLiteral("1.01"), 1003);
    batch.Add_New_Batch_Sample(QVariant(), 3, QStringLiteral("00000504"), QStringLiteral("SAMPLE"), 1.5, QVariant());

    // A new batch with a null id and a null name, so the server chooses id 8 and the name
    // KF01-0008. Position 1 has no sample id, so the rack counts as full; position 3 has a weight
    // but no employee and is stored with "-" for it.
    ASSERT_TRUE(batch.Save_Batch(QVariant(), QVariant(), QStringLiteral("KF01"), QStringLiteral("KF")))
        << qPrintable(messages.join(u'\n'));
    EXPECT_EQ(batch.Batch_Id().toInt(), 8);
    EXPECT_EQ(batch.Batch_(), QStringLiteral("KF01-0008"));
    EXPECT_TRUE(batch.is_RackFull());
    EXPECT_EQ(storedPositions(8), (QStringList{QStringLiteral("1 - BLANK - -"),
                                               QStringLiteral("2 00000503 SAMPLE 1.01 1003"),
                                               QStringLiteral("3 00000504 SAMPLE 1.5 -")}));
    EXPECT_EQ(activeBatches(QStringLiteral("KF")),
              (QStringList{QStringLiteral("7 KF01-0007"), QStringLiteral("8 KF01-0008")}));

    // The file name is stored trimmed, and the closed batch leaves the active list.
    EXPECT_TRUE(batch.Set_Batch_Closed(batch.Batch_Id(), QStringLiteral(" KF01-0008.txt ")));
    EXPECT_EQ(activeBatches(QStringLiteral("KF")), QStringList(QStringLiteral("7 KF01-0007")));
    EXPECT_EQ(column(QStringLiteral("select file_name from labrack.dbo.batches where batch_id = 8")),
              QStringList(QStringLiteral("KF01-0008.txt")));

    // A second close is refused by the server, and only the fixed start of its message is
    // compared.
    EXPECT_FALSE(batch.Set_Batch_Closed(8, QStringLiteral("again.txt")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Batch KF01-0008 was closed on "))) << qPrintable(messages[0]);
}

TEST_F(BatchLabDbTest, AnExistingBatchIsRenamedAndItsPositionsReplaced)
{
    // Loading batch 7 first puts its three stored positions in the list, so the save writes them
    // back unchanged beside the new position 4, under the new name.
    batch.Get_Batch_Samples(7, QStringLiteral("KF01"), QStringLiteral("ZLVMIS"), QStringLiteral("KF"));
    batch.Add_New_Batch_Sample(7, 4, QStringLiteral("00000505"), QStringLiteral("SAMPLE"), QVariant(), 1003);
    ASSERT_TRUE(batch.Save_Batch(7, QStringLiteral("Morning KF"), QStringLiteral("KF01"), QStringLiteral("KF")))
        << qPrintable(messages.join(u'\n'));
    EXPECT_EQ(batch.Batch_Id().toInt(), 7);
    EXPECT_EQ(batch.Batch_(), QStringLiteral("Morning KF"));
    EXPECT_EQ(storedPositions(7), (QStringList{QStringLiteral("1 - BLANK - -"),
                                               QStringLiteral("2 00000501 SAMPLE 1.02 1003"),
                                               QStringLiteral("3 00000502 SAMPLE 0.98 1003"),
                                               QStringLiteral("4 00000505 SAMPLE - -")}));
}

TEST_F(BatchLabDbTest, ATanAutoBatchIsSavedOnItsTitrator)
{
    batch.Add_New_Batch_Sample(QVariant(), 1, QStringLiteral("00000516"), QStringLiteral("SAMPLE"),
                               QStringLiteral("5.1"), 1003);
    // One identified sample and no position without an id, so the rack is not full; the batch is
    // then listed as active under its own id and name.
    ASSERT_TRUE(batch.Save_Batch(QVariant(), QVariant(), QStringLiteral("TANA1"), QStringLiteral("TAN Auto")))
        << qPrintable(messages.join(u'\n'));
    EXPECT_FALSE(batch.is_RackFull());
    EXPECT_EQ(activeBatches(QStringLiteral("TAN Auto")),
              QStringList(QString::number(batch.Batch_Id().toInt()) + u' ' + batch.Batch_()));
}

TEST_F(BatchLabDbTest, ASampleAlreadyInAnOpenBatchIsRefusedWithTheServersMessage)
{
    batch.Add_New_Batch_Sample(QVariant(), 1, QStringLiteral("00000501"), QStringLiteral("SAMPLE"), QVariant(),
                               QVariant());
    // 00000501 already stands in open batch 7, so the server refuses the save; its message shows
    // under the save heading and no batch is created.
    EXPECT_FALSE(batch.Save_Batch(QVariant(), QVariant(), QStringLiteral("KF01"), QStringLiteral("KF")));
    EXPECT_FALSE(batch.Batch_Id().isValid());
    EXPECT_EQ(messages, QStringList(QStringLiteral("Error occured during save:\r\n\r\n"
                                                   "A sample stands twice in the batch or already in another open "
                                                   "batch.")));
    EXPECT_EQ(activeBatches(QStringLiteral("KF")), QStringList(QStringLiteral("7 KF01-0007")));
}

TEST_F(BatchLabDbTest, APositionIsDeletedOnce)
{
    // The second delete finds no position 2 and shows the server's message.
    EXPECT_TRUE(batch.Del_Sample_Position(7, 2)) << qPrintable(messages.join(u'\n'));
    EXPECT_EQ(storedPositions(7).size(), 2);
    EXPECT_FALSE(batch.Del_Sample_Position(7, QStringLiteral("2")));
    EXPECT_EQ(messages, QStringList(QStringLiteral("Batch KF01-0007 has no position 2.")));
}

// The batch a station works on: the open batch of its own instrument; a
// sample goes to the lowest free position and not twice (leading zeros
// aside); a sample whose test is not open stays out; a saved position is
// deleted in the log, one not yet saved only on the station.
TEST_F(BatchLabDbTest, TheStationsBatchFillsFreePositionsOnce)
{
    // BatchWork opens the batch of the station's instrument and test group, so these two fields
    // pick batch 7.
    station.Batch_Instrument = QStringLiteral("KF01");
    station.Station_Test_Group = QStringLiteral("KF");
    BatchWork work(station);
    work.open();
    ASSERT_EQ(work.name(), QStringLiteral("KF01-0007"));
    EXPECT_EQ(work.positions().size(), 3);
    // Three positions but two samples, since the blank position has no sample id; the next free
    // position is 4, and "501" finds 00000501 at index 1 because leading zeros are ignored.
    EXPECT_EQ(work.samplesCount(), 2);
    EXPECT_EQ(work.nextFreePosition(), 4);
    EXPECT_EQ(work.indexOf(QStringLiteral("501")), 1);

    // Removing a saved position deletes it in the log at once, so nothing is left marked as
    // changed.
    ASSERT_TRUE(work.remove(1));
    EXPECT_EQ(storedPositions(7).size(), 2) << "a saved position is deleted in the log at once";
    EXPECT_FALSE(work.isChanged());
    // 00000504 fills the gap at position 2 left by the removal; 504 is the same sample without its
    // zeros; 00000506, given DONE, is refused as not open.
    EXPECT_EQ(work.add({QStringLiteral("00000504"), QStringLiteral("READY")}), BatchWork::Added::Added);
    EXPECT_EQ(work.add({QStringLiteral("504"), QStringLiteral("READY")}), BatchWork::Added::AlreadyIn);
    EXPECT_EQ(work.add({QStringLiteral("00000506"), QStringLiteral("DONE")}), BatchWork::Added::NotOpen);
    QList<int> order;
    for (const Samples &s : work.positions())
        order.append(s.Position());
    EXPECT_EQ(order, (QList<int>{1, 2, 3})) << "the gap is filled first, in position order";
    EXPECT_EQ(work.positions()[1].Sample_ID(), QVariant(QStringLiteral("00000504")));

    // Setting a weight stamps the station's employee 1003 on the position; removing this unsaved
    // position then changes only the station's list, so the log still holds two.
    work.setWeight(1, QStringLiteral("0.75"));
    EXPECT_EQ(work.positions()[1].Emp_Num(), QVariant(1003));
    EXPECT_TRUE(work.remove(1));
    EXPECT_EQ(storedPositions(7).size(), 2);
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));

    station.Batch_Instrument = QStringLiteral("TANA1");
    station.Station_Test_Group = QStringLiteral("TAN Auto");
    // Reopening with TANA1 and TAN Auto finds no open batch and starts an empty new one.
    work.open();
    EXPECT_TRUE(work.name().isEmpty()) << "no open batch: a new one";
    EXPECT_TRUE(work.positions().isEmpty());
}
