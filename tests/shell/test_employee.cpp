/*
 * Tests Employee's login and employee-list statements as built text, then logins against the lab
 * database fixture (LoginTest) and against a scripted database that sends rows the real procedure
 * should not (OddRowTest). A login either fills the whole record from the answered row or, when
 * refused, empties it while the lab code and station stay as they were. OddRowTest queues one
 * answer before each Login that reads it, so the order of answer and Login calls matters. Most
 * tests also check that messages, what the station told the technician, stays empty.
 */
#include "labdb/PasswordHash.h"
#include "station/Employee.h"

#include "support/FakeStation.h"
#include "support/LabDbFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace sd;
using sd::test::FakeAnswer;
using sd::test::FakeDatabase;

namespace {

class LoginTest : public sd::test::LabDbTest
{
protected:
    // A reference to the station's own record, so every test acts on the same object the station
    // uses.
    Employee &employee = station.employee;
};

} // namespace

TEST(EmployeeStatements, LoginStatementIsSentAsBuilt)
{
    // Trailing blanks are dropped from the password in the statement text, though Login itself
    // keeps them in Password().
    EXPECT_EQ(Employee::loginStatement(QStringLiteral("bench1  "), QStringLiteral("ZLVMIS")),
              QStringLiteral("exec lab.dbo.validate_password @source = 'Tuvak', @UserPassword = 'bench1', "
                             "@labcode = 'ZLVMIS'"));
    // The apostrophe is doubled, as SQL string literals need, so 'it''s' stays one literal.
    EXPECT_EQ(Employee::loginStatement(QStringLiteral("it's"), QStringLiteral("ZLVMIS")),
              QStringLiteral("exec lab.dbo.validate_password @source = 'Tuvak', @UserPassword = 'it''s', "
                             "@labcode = 'ZLVMIS'"));
}

TEST(EmployeeStatements, EmployeeListFragmentsJoinAsSpecifiedForEachCombination)
{
    struct Case
    {
        QString department;
        bool includeDismissed;
        QString expected;
    };
    // The expected statements are joined from these fragments, so their exact spacing matters,
    // including "(nolock)where" with no blank.
    const QString head = QStringLiteral("select * from   peldram.dbo.view_employees(nolock) where  lab_code = 'ZLVMIS' ");
    const QString order = QStringLiteral("Order by    job_desc, full_name ");
    const QString union_ = QStringLiteral(
        "and    (func_group is not null and func_group = 'LAB') union select * from   "
        "peldram.dbo.view_employees(nolock)where  emp_num in ( select  distinct supervisor_id from    "
        "peldram.dbo.view_employees(nolock) where   lab_code = 'ZLVMIS' and     (func_group is not null and "
        "func_group = 'LAB') ");
    // With no department only the dismissed filter is added; with LAB the supervisors' union
    // follows, and when dismissed staff are left out the filter appears twice, once before the
    // union and once inside its subquery, just before the bracket that closes "emp_num in (".
    const Case cases[] = {
        {QString(), false, head + QStringLiteral("and    dismissed = 'N'") + order},
        {QString(), true, head + order},
        {QStringLiteral("LAB"), false,
         head + QStringLiteral("and    dismissed = 'N'") + union_ + QStringLiteral("and    dismissed = 'N')") + order},
        {QStringLiteral("LAB"), true, head + union_ + QStringLiteral(")") + order},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Employee::employeeListStatement(QStringLiteral("ZLVMIS"), c.department, c.includeDismissed),
                  c.expected)
            << qPrintable(c.department) << c.includeDismissed;
}

TEST_F(LoginTest, TechnicianLogsInWithTrailingBlanksKeptInThePassword)
{
    // -1 marks a record with no one logged in.
    EXPECT_EQ(employee.Emp_Num(), -1);
    // The station is set before the login and must survive it.
    employee.setStation(QStringLiteral("SPAT"));

    ASSERT_TRUE(employee.Login(QStringLiteral("bench1  ")));
    EXPECT_EQ(employee.Emp_Num(), 1001);
    EXPECT_FALSE(employee.isAdmin());
    EXPECT_EQ(employee.Full_name(), QStringLiteral("Mara Ostrova"));
    EXPECT_EQ(employee.Department(), QStringLiteral("SCREENING"));
    // The two trailing blanks are kept in the stored password.
    EXPECT_EQ(employee.Password(), QStringLiteral("bench1  "));
    EXPECT_EQ(employee.Lab_Code(), QStringLiteral("ZLVMIS"));
    EXPECT_EQ(employee.Station(), QStringLiteral("SPAT"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LoginTest, NamesAreTrimmedInFullNameOnly)
{
    ASSERT_TRUE(employee.Login(QStringLiteral("bench2")));
    EXPECT_EQ(employee.Full_name(), QStringLiteral("Tomas Velde"));
    // The stored names keep their blanks; only Full_name trims them.
    EXPECT_EQ(employee.First_Name(), QStringLiteral(" Tomas "));
    EXPECT_EQ(employee.Last_Name(), QStringLiteral(" Velde "));
}

TEST_F(LoginTest, AdministratorIsRecognised)
{
    ASSERT_TRUE(employee.Login(QStringLiteral("admin1")));
    EXPECT_EQ(employee.Emp_Num(), 1004);
    EXPECT_TRUE(employee.isAdmin());
}

TEST_F(LoginTest, UnknownDismissedOrOtherLabPasswordResetsTheRecord)
{
    // The empty password and the apostrophe are refused like any other wrong password.
    for (const QString &password : {QStringLiteral("wrong"), QStringLiteral("gone1"), QStringLiteral("other1"),
                                    QStringLiteral("it's"), QString()}) {
        // Each round logs bench3 in first, so a refused login has a filled record to clear.
        ASSERT_TRUE(employee.Login(QStringLiteral("bench3")));
        employee.setStation(QStringLiteral("SPAT"));
        EXPECT_FALSE(employee.Login(password)) << qPrintable(password);
        EXPECT_EQ(employee.Emp_Num(), -1);
        // Lab code and station outlive the reset; number, names, password and department are
        // emptied.
        EXPECT_EQ(employee.Lab_Code(), QStringLiteral("ZLVMIS"));
        EXPECT_EQ(employee.Full_name(), QString());
        EXPECT_EQ(employee.First_Name(), QString());
        EXPECT_EQ(employee.Password(), QString());
        EXPECT_EQ(employee.Department(), QString());
        EXPECT_EQ(employee.Station(), QStringLiteral("SPAT"));
    }
    EXPECT_TRUE(messages.isEmpty()) << "a password with an apostrophe is a wrong password, not a broken statement";
}

// A station set to serve another lab logs in that lab's staff, and keeps
// serving it after a refused login.
TEST_F(LoginTest, TheStationsLabIsTheLabOfItsLogins)
{
    // bench1 belongs to ZLVMIS, so with the lab set to QRTNEX it is refused and the lab stays
    // QRTNEX.
    employee.setLab_Code(QStringLiteral("QRTNEX"));
    EXPECT_FALSE(employee.Login(QStringLiteral("bench1")));
    EXPECT_EQ(employee.Lab_Code(), QStringLiteral("QRTNEX"));
    ASSERT_TRUE(employee.Login(QStringLiteral("other1")));
    EXPECT_EQ(employee.Emp_Num(), 2001);
    EXPECT_EQ(employee.Lab_Code(), QStringLiteral("QRTNEX"));
}

TEST_F(LoginTest, PasswordWithAnApostropheLogsInWhenItIsRight)
{
    // The lab's own tools set passwords; a station's statements may not. A
    // hash set without its lookup value clears the value: the login then
    // finds the row the slow way.
    sqlite3 *db = nullptr;
    // The fixture's database file is opened directly with sqlite3, apart from the station.
    ASSERT_EQ(sqlite3_open(labDb.path().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db, "update peldram_employees set password_hash = ?, password_lookup = null where emp_num = 1003",
                       -1, &update, nullptr);
    // The hash of "it's" is bound as text; SQLITE_DONE below means the update ran.
    const QByteArray hash = labdb::hashPassword(QStringLiteral("it's"));
    sqlite3_bind_text(update, 1, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
    sqlite3_finalize(update);
    // The handle is closed before Login reads the same file.
    sqlite3_close(db);
    EXPECT_TRUE(employee.Login(QStringLiteral("it's")));
    EXPECT_EQ(employee.Emp_Num(), 1003);
}

TEST_F(LoginTest, EmployeeListReadsTheLabsEmployees)
{
    QStringList names;
    // A null first argument, no department and no dismissed staff; the expected list fixes the
    // order as well as the members.
    for (RecordSet rs = employee.Employee_List(QVariant(), QString(), false); !rs.eof(); rs.moveNext())
        names.append(rs.value(QStringLiteral("full_name")).toString());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Petra Lindqvist"), QStringLiteral("Ines Kallio"),
                                  QStringLiteral("Mara Ostrova"), QStringLiteral("Tomas Velde")}));

    QStringList withDismissed;
    for (RecordSet rs = employee.Employee_List(QVariant(), QStringLiteral("SCREENING"), true); !rs.eof(); rs.moveNext())
        withDismissed.append(rs.value(QStringLiteral("emp_num")).toString());
    // With dismissed staff included, employee 1005 is listed for SCREENING and 1003 is not.
    EXPECT_TRUE(withDismissed.contains(QStringLiteral("1005")));
    EXPECT_FALSE(withDismissed.contains(QStringLiteral("1003")));
    EXPECT_TRUE(messages.isEmpty());
}

// Rows the lab's procedure should never send, answered by a scripted database.
class OddRowTest : public sd::test::FakeStationTest
{
protected:
    void answer(const QVariantList &row)
    {
        // One result set with the five columns a login reads, holding just the given row.
        fake.answers.push_back(FakeAnswer::rowsOf({QStringLiteral("EMP_NUM"), QStringLiteral("ISADMIN"),
                                                   QStringLiteral("FIRSTNAME"), QStringLiteral("LASTNAME"),
                                                   QStringLiteral("Tuvak_Func")},
                                                  {row}));
    }
};

TEST_F(OddRowTest, IsAdminOnlyForExactlyOne)
{
    const struct
    {
        QVariant value;
        bool admin;
    } cases[] = {{0, false}, {1, true}, {2, false}, {QVariant(), false}, {1.0, true}};
    for (const auto &c : cases) {
        answer({7, c.value, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("F")});
        ASSERT_TRUE(station.employee.Login(QStringLiteral("x")));
        EXPECT_EQ(station.employee.isAdmin(), c.admin) << qPrintable(c.value.toString());
    }
}

TEST_F(OddRowTest, NullOrOutOfRangeNumberRefusesAndKeepsThePreviousEmployee)
{
    answer({1001, 0, QStringLiteral("Mara"), QStringLiteral("Ostrova"), QStringLiteral("SCREENING")});
    ASSERT_TRUE(station.employee.Login(QStringLiteral("bench1")));

    // Null, 2147483648 (one past the largest int), -2147483649 (one below the smallest) and text
    // are each refused.
    for (const QVariant &number : {QVariant(), QVariant(Q_INT64_C(2147483648)), QVariant(Q_INT64_C(-2147483649)),
                                   QVariant(QStringLiteral("x"))}) {
        answer({number, 1, QStringLiteral("Other"), QStringLiteral("One"), QStringLiteral("X")});
        EXPECT_FALSE(station.employee.Login(QStringLiteral("other")));
        // The refused row leaves the earlier login whole, isAdmin included, although the row says
        // 1.
        EXPECT_EQ(station.employee.Emp_Num(), 1001);
        EXPECT_EQ(station.employee.Full_name(), QStringLiteral("Mara Ostrova"));
        EXPECT_EQ(station.employee.Password(), QStringLiteral("bench1"));
        EXPECT_FALSE(station.employee.isAdmin());
    }
}

TEST_F(OddRowTest, NullNamesAndDepartmentReadAsEmptyText)
{
    // -32768 is within range and is accepted.
    answer({-32768, 0, QVariant(), QVariant(), QVariant()});
    ASSERT_TRUE(station.employee.Login(QStringLiteral("x")));
    EXPECT_EQ(station.employee.Emp_Num(), -32768);
    // Full_name joins the two trimmed names with one blank, so two null names give a single blank.
    EXPECT_EQ(station.employee.Full_name(), QStringLiteral(" "));
    EXPECT_EQ(station.employee.First_Name(), QString());
    EXPECT_EQ(station.employee.Department(), QString());
}

TEST_F(OddRowTest, UnreachableDatabaseIsAFailedLogin)
{
    // The scripted database answers nothing: Login fails, the record stays empty and exactly one
    // message, the unreachable text, is shown.
    fake.reachable = false;
    EXPECT_FALSE(station.employee.Login(QStringLiteral("bench1")));
    EXPECT_EQ(station.employee.Emp_Num(), -1);
    EXPECT_EQ(messages, QStringList{Database::unreachableMessage()});
}
