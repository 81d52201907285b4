// The ODBC back end through the real unixODBC driver manager and the SQLite
// ODBC driver.

#include "db/ConnectionPool.h"
#include "db/Database.h"
#include "db/OdbcConnection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <odbcinst.h>

using namespace sd;

namespace {

class OdbcTest : public ::testing::Test
{
protected:
    OdbcTest()
        : db([](const QString &) { return std::make_unique<OdbcConnection>(); }, [this](const QString &text) { shown.append(text); })
    {
        db.setConnection_String(QStringLiteral("Driver=SQLite3;Database=%1;").arg(dir.filePath("odbc.db")));
    }

    // Without the driver every test would only say that the database
    // cannot be reached: the cause is said once, first.
    void SetUp() override
    {
        char library[512] = {};
        ASSERT_GT(SQLGetPrivateProfileString("SQLite3", "Driver", "", library, sizeof library, "ODBCINST.INI"), 0)
            << "unixODBC knows no ODBC driver SQLite3 (odbcinst -q -d): install the Debian package libsqliteodbc, "
               "which registers it in /etc/odbcinst.ini";
    }

    QTemporaryDir dir;
    Database db;
    QStringList shown;
};

} // namespace

TEST_F(OdbcTest, QueryReadsColumnsByNameWithNulls)
{
    ASSERT_TRUE(db.Execute_SQL(QStringLiteral("create table samples (lab_id integer, work_order text, weight real)")));
    ASSERT_TRUE(db.Execute_SQL(QStringLiteral("insert into samples values (812, 'WO-1', 12.5), (813, null, null)")));

    RecordSet rs = db.Get_Recordset(QStringLiteral("select lab_id as LAB_ID, work_order, weight from samples "
                                                   "order by lab_id"));
    ASSERT_TRUE(rs.isOpen());
    EXPECT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.value(QStringLiteral("lab_id")).toInt(), 812);
    EXPECT_EQ(rs.value(QStringLiteral("WORK_ORDER")).toString(), QStringLiteral("WO-1"));
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("Weight")).toDouble(), 12.5);
    rs.moveNext();
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(QStringLiteral("LAB_ID")).toInt(), 813);
    EXPECT_TRUE(rs.isNull(QStringLiteral("work_order")));
    EXPECT_TRUE(rs.isNull(QStringLiteral("weight")));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OdbcTest, LongTextsArriveWhole)
{
    const QString longText = QString(5000, u'x') + QStringLiteral("ünd");
    ASSERT_TRUE(db.Execute_SQL(QStringLiteral("create table t (v text)")));
    ASSERT_TRUE(db.Execute_SQL(QStringLiteral("insert into t values ('%1')").arg(longText)));
    RecordSet rs = db.Get_Recordset(QStringLiteral("select v from t"));
    EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), longText);
}

TEST_F(OdbcTest, FailingStatementLeavesItsDiagnosticRecords)
{
    OdbcConnection connection;
    ASSERT_TRUE(connection.open(db.Connection_String(), {}));
    std::unique_ptr<Cursor> rows;
    EXPECT_EQ(connection.execute(QStringLiteral("select * from no_such_table"), &rows), ExecOutcome::Failed);
    ASSERT_FALSE(connection.errors().isEmpty());
    EXPECT_EQ(connection.errors()[0].sqlState, QStringLiteral("HY000"));
    EXPECT_NE(connection.errors()[0].number, 0);
    EXPECT_TRUE(connection.errors()[0].description.contains(QStringLiteral("no_such_table")));

    // Through the station's access a failed statement is false and silent.
    EXPECT_FALSE(db.Execute_SQL(QStringLiteral("insert into no_such_table values (1)")));
    EXPECT_FALSE(db.Get_Recordset(QStringLiteral("select * from no_such_table")).isOpen());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OdbcTest, UnreachableDataSourceIsOneClearMessage)
{
    db.setConnection_String(QStringLiteral("DSN=NO_SUCH_LAB_DSN;UID=kestrel;PWD=hunter2"));
    EXPECT_FALSE(db.Get_Recordset(QStringLiteral("select 1")).isOpen());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], Database::unreachableMessage());

    OdbcConnection connection;
    EXPECT_FALSE(connection.open(QStringLiteral("DSN=NO_SUCH_LAB_DSN"), {5, 5}));
    EXPECT_FALSE(connection.errors().isEmpty()) << "the driver manager's records are kept";
}

// A temporary table lives as long as its connection: it shows whether the
// next statement got the same connection back.
TEST_F(OdbcTest, ALetGoConnectionServesTheNextStatementUnlessItFailedOrPoolingIsOff)
{
    const QString temporary = QStringLiteral("create temp table mark (x integer)");
    const QString probe = QStringLiteral("select count(*) as n from temp.mark");

    ASSERT_TRUE(db.Execute_SQL(temporary));
    EXPECT_TRUE(db.Get_Recordset(probe).isOpen()) << "the connection was not kept";

    // The kept connection runs a failing statement and is not kept again.
    EXPECT_FALSE(db.Execute_SQL(QStringLiteral("select * from no_such_table"), false));
    EXPECT_FALSE(db.Get_Recordset(probe, false).isOpen()) << "a failed connection was kept";

    setConnectionPooling(false);
    const bool kept = db.Execute_SQL(temporary) && db.Get_Recordset(probe, false).isOpen();
    setConnectionPooling(true);
    EXPECT_FALSE(kept) << "pooling off still kept the connection";
}
