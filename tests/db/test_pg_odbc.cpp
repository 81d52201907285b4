// The station's ODBC access against a real server: unixODBC with the
// PostgreSQL ODBC driver on the tests' throw-away cluster. Unlike the SQLite
// ODBC driver it answers row counts before a result, several results, and
// errors after rows were read.

#include "db/Database.h"
#include "db/OdbcConnection.h"
#include "support/PgServer.h"

#include <gtest/gtest.h>

using namespace sd;
using sd::test::pgServer;

namespace {

// Rows come from the server two at a time, so an error in a later row
// arrives in a fetch after the first rows were read.
const QString FetchInSteps = QStringLiteral("UseDeclareFetch=1;Fetch=2;");
// Two rows, then a division by zero.
const QString FailsOnTheThirdRow = QStringLiteral("select 10/(3-x) as v from generate_series(1,5) x");

class PgOdbcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SAMPLEDESK_NEED_PG_SERVER();
        db.setConnection_String(pgServer().odbcConnectionString(QStringLiteral("postgres"), FetchInSteps));
    }

    QStringList values(RecordSet &rs)
    {
        QStringList read;
        for (; !rs.eof(); rs.moveNext())
            read.append(rs.value(QStringLiteral("v")).toString());
        return read;
    }

    Database db{[](const QString &) { return std::make_unique<OdbcConnection>(); },
                [this](const QString &text) { shown.append(text); }};
    QStringList shown;
};

} // namespace

TEST_F(PgOdbcTest, RowCountsBeforeTheResultAreSkippedAndSeveralResultsReadAsTheFirst)
{
    RecordSet rs = db.Get_Recordset(QStringLiteral("update pg_class set relname = relname where false; "
                                                   "select 2 as v"));
    ASSERT_TRUE(rs.isOpen());
    EXPECT_EQ(values(rs), QStringList{QStringLiteral("2")});
    rs.close();
    EXPECT_FALSE(rs.failed());

    RecordSet two = db.Get_Recordset(QStringLiteral("select 1 as v union all select 2; select 3 as w"));
    EXPECT_EQ(values(two), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    two.close();
    EXPECT_FALSE(two.failed()) << "the second result was read through without an error";
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(PgOdbcTest, AFetchThatFailsIsAFailedStatementNotTheEndOfTheRows)
{
    RecordSet rs = db.Get_Recordset(FailsOnTheThirdRow);
    ASSERT_TRUE(rs.isOpen());
    EXPECT_FALSE(rs.failed());
    EXPECT_EQ(values(rs), (QStringList{QStringLiteral("5"), QStringLiteral("10")}));
    EXPECT_TRUE(rs.failed()) << "the rows ended in an error";
    EXPECT_EQ(rs.failure(), StatementFailure::Unshown);

    // The provider's message is on the connection, as after a failed execution.
    OdbcConnection connection;
    ASSERT_TRUE(connection.open(db.Connection_String(), {5, 5}));
    std::unique_ptr<Cursor> rows;
    ASSERT_EQ(connection.execute(FailsOnTheThirdRow, &rows), ExecOutcome::Completed);
    while (rows->fetch()) {
    }
    EXPECT_TRUE(rows->failed());
    ASSERT_FALSE(connection.errors().isEmpty());
    EXPECT_EQ(connection.errors().constLast().sqlState, QStringLiteral("22012"));
    EXPECT_TRUE(connection.errors().constLast().description.contains(QStringLiteral("division by zero")))
        << qPrintable(connection.errors().constLast().description);

    // A statement whose rows nobody reads fails too.
    EXPECT_FALSE(db.Execute_SQL(FailsOnTheThirdRow));
    EXPECT_TRUE(shown.isEmpty()) << "a failed statement shows nothing of its own";
}

TEST_F(PgOdbcTest, ErrorsInTheStatementFailItWhateverCameBefore)
{
    for (const QString &sql : {QStringLiteral("select 1 as v; select 1/0"),
                               QStringLiteral("update pg_class set relname = relname where false; select 1/0")}) {
        RecordSet rs = db.Get_Recordset(sql);
        EXPECT_FALSE(rs.isOpen()) << qPrintable(sql);
        EXPECT_TRUE(rs.failed()) << qPrintable(sql);
        EXPECT_FALSE(db.Execute_SQL(sql)) << qPrintable(sql);
    }
    EXPECT_TRUE(shown.isEmpty());
}

// A connection whose statement failed in its rows is not kept for the next
// statement: its session may be in the middle of the failed work.
TEST_F(PgOdbcTest, AConnectionThatFailedInItsRowsIsNotKept)
{
    ASSERT_TRUE(db.Execute_SQL(QStringLiteral("create temporary table mark (x integer)")));
    const QString probe = QStringLiteral("select count(*) as v from mark");
    EXPECT_TRUE(db.Get_Recordset(probe, false).isOpen()) << "the connection was not kept";

    RecordSet rs = db.Get_Recordset(FailsOnTheThirdRow, false);
    values(rs);
    ASSERT_TRUE(rs.failed());
    rs.close();
    EXPECT_FALSE(db.Get_Recordset(probe, false).isOpen()) << "a connection that failed was kept";
}
