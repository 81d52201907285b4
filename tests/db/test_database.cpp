#include "db/Database.h"

#include "support/FakeConnection.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace sd;
using sd::test::FakeAnswer;
using sd::test::FakeDatabase;
using sd::test::NoticeProbe;

namespace {

class DatabaseTest : public ::testing::Test
{
protected:
    DatabaseTest()
        : db(fake.factory(), [this](const QString &text) { shown.append(text); })
    {
        db.setConnection_String(QStringLiteral("DSN=LAB;UID=u;PWD=secret"));
    }

    FakeDatabase fake;
    Database db;
    QStringList shown;
};

const ProviderMessages TwoErrors = {
    {0, QStringLiteral("Changed database context to 'lab'."), {}},
    {2812, QStringLiteral("Could not find stored procedure 'x'."), {}},
    {-5, QStringLiteral("Negative."), {}},
};

} // namespace

TEST_F(DatabaseTest, ReportCountsNonZeroEntriesAndFormatsThemExactly)
{
    FakeAnswer answer = FakeAnswer::rowsOf({QStringLiteral("A")}, {{1}});
    answer.messages = TwoErrors;
    fake.answers.push_back(answer);

    RecordSet rs = db.Get_Recordset(QStringLiteral("select 1 as A"), true);

    EXPECT_TRUE(rs.isOpen()) << "a completed statement keeps its rows despite messages";
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Error[2812]\r\n\r\nCould not find stored procedure 'x'.\r\n\r\n\r\n"
                                       "Error[-5]\r\n\r\nNegative.\r\n\r\n\r\n"));
}

TEST_F(DatabaseTest, InformationalEntriesAloneShowNothing)
{
    FakeAnswer answer;
    answer.messages = {{0, QStringLiteral("info"), {}}};
    fake.answers.push_back(answer);
    EXPECT_TRUE(db.Execute_SQL(QStringLiteral("update t set a = 1"), true));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DatabaseTest, ReportWithShowErrorsFalseCountsButShowsNothing)
{
    FakeAnswer answer;
    answer.messages = TwoErrors;
    fake.answers.push_back(answer);
    EXPECT_FALSE(db.Execute_SQL(QStringLiteral("update t set a = 1"), false));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(Database::errorReportText({{0, QStringLiteral("x"), {}}}), QString());
}

TEST_F(DatabaseTest, FailedQueryGivesARecordSetThatIsNotOpenAndReadsAsEmpty)
{
    fake.answers.push_back(FakeAnswer::failure({{208, QStringLiteral("Invalid object name 'x'."), {}}}));
    RecordSet rs = db.Get_Recordset(QStringLiteral("select * from x"), true);
    EXPECT_FALSE(rs.isOpen());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.fieldCount(), 0);
    EXPECT_FALSE(rs.value(QStringLiteral("A")).isValid());
    rs.moveNext(); // harmless on a record set that is not open
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DatabaseTest, ExecuteFailureWithMessagesIsFalseAndSilent)
{
    fake.answers.push_back(FakeAnswer::failure({{547, QStringLiteral("conflict"), {}}}));
    EXPECT_FALSE(db.Execute_SQL(QStringLiteral("delete from t"), true));
    EXPECT_EQ(fake.sent.size(), 1);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DatabaseTest, ExecuteFailureWithoutMessagesRunsTheStatementOnceMore)
{
    fake.answers.push_back(FakeAnswer::failure());
    EXPECT_TRUE(db.Execute_SQL(QStringLiteral("update t set a = 1"), true));
    EXPECT_EQ(fake.sent, QStringList(2, QStringLiteral("update t set a = 1")));
    EXPECT_EQ(fake.connectionStrings.size(), 1) << "both executions use the one connection";

    // A second failure ends as false instead of escaping to the caller.
    fake.sent.clear();
    fake.answers.push_back(FakeAnswer::failure());
    fake.answers.push_back(FakeAnswer::failure());
    EXPECT_FALSE(db.Execute_SQL(QStringLiteral("update t set a = 2"), true));
    EXPECT_EQ(fake.sent.size(), 2);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DatabaseTest, EveryStatementRunsOnTheDatabaseThreadUnderTheLoginAndQueryTimeOuts)
{
    db.Get_Recordset(QStringLiteral("select 1"), true);
    db.Execute_SQL(QStringLiteral("update t set a = 1"), true);
    db.setLoginTimeoutSeconds(3);
    db.setQueryTimeoutSeconds(7);
    db.Execute_SQL(QStringLiteral("update t set a = 2"), true);
    ASSERT_EQ(fake.timeouts.size(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fake.timeouts[i].connectSeconds, 15);
        EXPECT_EQ(fake.timeouts[i].commandSeconds, 60);
    }
    EXPECT_EQ(fake.timeouts[2].connectSeconds, 3);
    EXPECT_EQ(fake.timeouts[2].commandSeconds, 7);
    ASSERT_EQ(fake.threads.size(), 3);
    EXPECT_NE(fake.threads[0], QThread::currentThreadId());
    EXPECT_EQ(fake.threads[1], fake.threads[0]);
    EXPECT_EQ(fake.threads[2], fake.threads[0]);
}

TEST_F(DatabaseTest, CancelStopsTheStatementAndEndsTheWaitAsAFailureWithNothingMoreShown)
{
    NoticeProbe notice;
    notice.cancelWhenShown = true;
    db.setWaitNotice(&notice);
    fake.stall = true;
    const RecordSet rs = db.Get_Recordset(QStringLiteral("exec lab.dbo.validate_password @source = 'Tuvak'"));
    EXPECT_FALSE(rs.isOpen());
    EXPECT_TRUE(rs.failed());
    EXPECT_TRUE(fake.cancelled) << "the statement was not stopped on its connection";
    EXPECT_EQ(db.lastFailureCause(), Database::CancelledCause);
    EXPECT_FALSE(db.lastOpenFailed());
    EXPECT_EQ(notice.begun, 1);
    EXPECT_EQ(notice.ended, 1);
    EXPECT_GE(notice.shownAfter, DatabaseThread::NoticeDelayMs);
    EXPECT_TRUE(shown.isEmpty()) << "the technician chose to stop: nothing more to say";

    // The next statement runs as ever.
    fake.stall = false;
    EXPECT_TRUE(db.Execute_SQL(QStringLiteral("update t set a = 1")));
    EXPECT_TRUE(db.lastFailureCause().isEmpty());
}

TEST_F(DatabaseTest, AClientThatIgnoresItsTimeOutsStillEndsAsATimeOutFailure)
{
    NoticeProbe notice;
    db.setWaitNotice(&notice);
    db.setLoginTimeoutSeconds(0);
    db.setQueryTimeoutSeconds(1);
    fake.stall = true;
    StatementFailure failure = StatementFailure::None;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(db.Execute_SQL(QStringLiteral("update t set a = 1"), true, &failure));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(failure, StatementFailure::Unshown);
    EXPECT_EQ(db.lastFailureCause(), Database::TimedOutCause);
    EXPECT_TRUE(fake.cancelled);
    EXPECT_GE(notice.lastSeconds, 5) << "the seconds waited were shown";
    db.reportFailure(failure, QStringLiteral("the save"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(Database::TimedOutCause)) << qPrintable(shown[0]);
}

TEST_F(DatabaseTest, EmptyConnectionStringIsASettingsFaultAndOpensNothing)
{
    db.setConnection_String(QString());
    EXPECT_FALSE(db.Execute_SQL(QStringLiteral("select 1"), true));
    EXPECT_FALSE(db.Get_Recordset(QStringLiteral("select 1"), true).isOpen());
    EXPECT_TRUE(db.lastOpenFailed());
    EXPECT_TRUE(fake.connectionStrings.isEmpty());
    EXPECT_TRUE(db.Connection_String().isEmpty());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(u"The laboratory database cannot be reached.")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(u"No database connection is set")) << shown[0].toStdString();
}

TEST_F(DatabaseTest, TheSameFailureIsSaidOnceWhileAPieceOfWorkLasts)
{
    const auto failTwice = [this] {
        for (int i = 0; i < 2; ++i) {
            fake.answers = {FakeAnswer::failure()};
            db.reportFailure(db.Get_Recordset(QStringLiteral("select 1")).failure(), QStringLiteral("the save"));
        }
    };
    {
        const Database::SayOnce once(db);
        failTwice();
        EXPECT_EQ(shown.size(), 1);
    }
    failTwice();
    EXPECT_EQ(shown.size(), 3);
}

TEST_F(DatabaseTest, UnreachableDatabaseShowsOneMessageWithoutTheConnectionString)
{
    fake.reachable = false;
    RecordSet rs = db.Get_Recordset(QStringLiteral("select 1"), true);
    EXPECT_FALSE(rs.isOpen());
    EXPECT_TRUE(fake.sent.isEmpty());
    EXPECT_FALSE(db.Execute_SQL(QStringLiteral("update t set a = 1"), true));
    ASSERT_EQ(shown.size(), 2) << "one message per failed call";
    for (const QString &text : shown) {
        EXPECT_EQ(text, Database::unreachableMessage());
        EXPECT_FALSE(text.contains(QStringLiteral("secret")));
        EXPECT_FALSE(text.contains(QStringLiteral("DSN")));
    }
}

TEST(RecordSet, ColumnsByNameIgnoreCaseAndNullIsDistinct)
{
    FakeDatabase fake;
    Database db(fake.factory(), {});
    db.setConnection_String(QStringLiteral("DSN=x"));
    fake.answers.push_back(FakeAnswer::rowsOf(
        {QStringLiteral("Emp_Num"), QStringLiteral("NAME"), QStringLiteral("name"), QStringLiteral("Ölstand")},
        {{1001, QVariant(), QStringLiteral("second"), 7}, {1002, QStringLiteral(""), QStringLiteral("second"), 8}}));

    RecordSet rs = db.Get_Recordset(QStringLiteral("select"), true);
    ASSERT_TRUE(rs.isOpen());
    EXPECT_EQ(rs.fieldCount(), 4);
    EXPECT_EQ(rs.value(QStringLiteral("EMP_NUM")).toInt(), 1001);
    EXPECT_TRUE(rs.isNull(QStringLiteral("name"))); // the first of two equal names
    EXPECT_EQ(rs.value(QStringLiteral("ÖLSTAND")).toInt(), 7);
    EXPECT_FALSE(rs.hasField(QStringLiteral("Emp")));
    rs.moveNext();
    EXPECT_FALSE(rs.isNull(QStringLiteral("name")));
    EXPECT_EQ(rs.value(QStringLiteral("Name")).toString(), QString());
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    rs.close();
    EXPECT_FALSE(rs.isOpen());
}
