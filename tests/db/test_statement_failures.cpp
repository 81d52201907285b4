// The operations a technician waits for tell a statement that failed from
// an answer without rows, and show one clear message for the failure.

#include "app/RecordKinds.h"
#include "batch/Batch.h"
#include "rack/Rack.h"
#include "screening/Screen.h"
#include "weights/Weights.h"

#include "support/FakeStation.h"

#include <functional>
#include <type_traits>

using namespace sd;
using sd::test::FakeAnswer;

namespace {

// Password placed in the connection string; every failure message is checked not to contain it.
const QString Secret = QStringLiteral("mq-secret-17");
// Opening that every failure message must start with; the operation's name follows it.
const QString Carried = QStringLiteral("The laboratory database could not carry out ");

// Uses the station, the scripted fake database and the list of shown messages from
// FakeStationTest, so each operation can be run against a chosen answer.
class StatementFailureTest : public sd::test::FakeStationTest
{
protected:
    // A member initialiser, so the rack is built from the base class's station before the
    // constructor body runs.
    Rack rack{station, stationRecords(station)};

    // Gives each operation an employee number, a station and a test group to put into its
    // statement.
    StatementFailureTest()
    {
        station.db.setConnection_String(QStringLiteral("DSN=LAB;UID=station;PWD=") + Secret);
        station.employee.setEmp_Num(1001);
        station.employee.setStation(QStringLiteral("SPAT"));
        station.Current_Test_Group = QStringLiteral("KF");
    }

    struct Operation
    {
        const char *name;
        std::function<bool()> failed; // runs the operation; whether it answered "failed"
    };

    // Every operation, each on fresh records; the answer to its one
    // statement is scripted by the test.
    std::vector<Operation> operations()
    {
        // Each lambda builds whatever the operation needs first, such as a rack id, a lab id, a
        // weight or a batch sample, so that exactly one statement is sent when it runs.
        return {
            {"login", [this] { return station.employee.Login(QStringLiteral("bench1")).failed(); }},
            {"rack load",
             [this] { return rack.Rack_Load(QStringLiteral("R1"), QStringLiteral("SCREEN")).failed(); }},
            {"take the rack",
             [this] {
                 rack.setRack_id(QStringLiteral("17"));
                 return rack.Rack_Status_Update(QStringLiteral("GET")).failed();
             }},
            {"give the rack back",
             [this] {
                 rack.setRack_id(QStringLiteral("17"));
                 return rack.Rack_Status_Update(QStringLiteral("PUT")).failed();
             }},
            {"save of results",
             [this] {
                 Screen screen(station.db);
                 screen.setLab_Id(QStringLiteral("812"));
                 screen.setSilt(QStringLiteral("NONE"));
                 return screen.Save_Screen(1001, QStringLiteral("SPAT")).failed();
             }},
            {"save of a weight",
             [this] {
                 Weights weights(station);
                 weights.setLab_Id(QStringLiteral("512"));
                 // The return value is not checked here;
                 // AWeightRefusedByTheDatabaseIsShownByItsReportOnly asserts that this call
                 // succeeds.
                 weights.Weight_Assigned(QStringLiteral("1.25"));
                 return weights.Save_Weight().failed();
             }},
            {"save of a batch",
             [this] {
                 Batch batch(station);
                 // Adds one sample to batch 7 so that Save_Batch has a position to send.
                 batch.Add_New_Batch_Sample(7, 1, QStringLiteral("A"), QStringLiteral("OIL"), QVariant(), QVariant());
                 return batch.Save_Batch(7, QVariant(), QStringLiteral("KF-01"), QStringLiteral("KF")).failed();
             }},
            {"queue priorities",
             [this] {
                 return rack.Get_Rack_Priority(QStringLiteral("ZLVMIS"), QStringLiteral("SCREEN"))
                     .failed();
             }},
            {"queue racks",
             [this] { return rack.Get_Samples(QStringLiteral("SCREEN"), QString()).failed(); }},
            {"sample search",
             [this] {
                 rack.setRack_Desc(QStringLiteral("R1"));
                 // The answer is the current rack either way; the message tells.
                 rack.Sample_Found(QStringLiteral("812"), QStringLiteral("SCREEN"));
                 // Sample_Found's result cannot show a failure, so the shown message is what
                 // counts.
                 return !messages.isEmpty();
             }},
        };
    }
};

// Each operation's one statement gets a failure report naming a table. The operation must report
// failed, send one statement and show one message. That message must start with Carried and
// contain neither the statement text, the password nor the table name.
TEST_F(StatementFailureTest, AFailedStatementShowsOneMessageWithoutTheStatement)
{
    for (const Operation &operation : operations()) {
        // Both lists are cleared so the sizes below count only this operation.
        messages.clear();
        fake.sent.clear();
        fake.answers = {FakeAnswer::failure({{208, QStringLiteral("Invalid object name 'lab.dbo.x'."), {}}})};
        EXPECT_TRUE(operation.failed()) << operation.name;
        ASSERT_EQ(fake.sent.size(), 1) << operation.name;
        ASSERT_EQ(messages.size(), 1) << operation.name;
        EXPECT_TRUE(messages[0].startsWith(Carried)) << qPrintable(messages[0]);
        EXPECT_FALSE(messages[0].contains(fake.sent[0])) << operation.name;
        EXPECT_FALSE(messages[0].contains(Secret)) << operation.name;
        EXPECT_FALSE(messages[0].contains(QStringLiteral("lab.dbo.x"))) << operation.name;
    }
}

// With the database unreachable, the only message is unreachableMessage, shown once and without
// the Carried wording.
TEST_F(StatementFailureTest, AnUnreachableDatabaseIsShownOnceByItsOwnMessage)
{
    fake.reachable = false;
    for (const Operation &operation : operations()) {
        messages.clear();
        EXPECT_TRUE(operation.failed()) << operation.name;
        EXPECT_EQ(messages, QStringList{Database::unreachableMessage()}) << operation.name;
    }
}

// The answer has an ERROR column but no rows, and it must count as success with no message. An
// empty result is therefore never read as a failure.
TEST_F(StatementFailureTest, AnAnswerWithoutRowsIsNoFailure)
{
    for (const Operation &operation : operations()) {
        messages.clear();
        fake.answers = {FakeAnswer::rowsOf({QStringLiteral("ERROR")}, {})};
        EXPECT_FALSE(operation.failed()) << operation.name;
        EXPECT_EQ(messages, QStringList()) << operation.name;
    }
}

// A failed login must leave the employee's number and name untouched. An empty answer is a
// refusal, which sets Emp_Num to -1 and shows no message. Both outcomes are false as values, and
// only failed() tells them apart.
TEST_F(StatementFailureTest, ALoginThatFailsIsNoWrongPassword)
{
    station.employee.setEmp_Num(1001);
    station.employee.setFull_name(QStringLiteral("Mara Ostrova"));
    fake.answers = {FakeAnswer::failure()};
    const Outcome failed = station.employee.Login(QStringLiteral("bench1"));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(station.employee.Emp_Num(), 1001) << "nothing was learnt about the password";
    EXPECT_EQ(station.employee.Full_name(), QStringLiteral("Mara Ostrova"));

    messages.clear();
    fake.answers = {FakeAnswer::rowsOf({QStringLiteral("EMP_NUM")}, {})};
    const Outcome refused = station.employee.Login(QStringLiteral("wrong"));
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.failed());
    EXPECT_EQ(station.employee.Emp_Num(), -1);
    EXPECT_EQ(messages, QStringList()) << "the login screen says it in its own words";
}

// An operation's answer is never read as a plain bool: a failure is no "no".
static_assert(!std::is_convertible_v<Outcome, bool>);

// Each storage error number adds a fixed cause sentence to the one message, and 547 adds none. The
// engine's own wording never reaches the technician.
TEST_F(StatementFailureTest, AStorageFaultIsNamedInTheOneMessageInTheStationsWords)
{
    const struct
    {
        qint32 number;
        const char *cause; // nullptr: no cause is named
    } cases[] = {
        {1105, "The disk of the laboratory database is full."},
        {9002, "The disk of the laboratory database is full."},
        {3906, "The laboratory database is read-only."},
        {823, "The laboratory database's file is damaged or cannot be read."},
        {824, "The laboratory database's file is damaged or cannot be read."},
        {547, nullptr},
    };
    // The expected text is built by failureMessage itself, so this compares the cause chosen for
    // each number, not the wording.
    for (const auto &c : cases) {
        messages.clear();
        fake.answers = {FakeAnswer::failure({{c.number, QStringLiteral("engine words"), {}}})};
        EXPECT_TRUE(station.employee.Login(QStringLiteral("bench1")).failed()) << c.number;
        ASSERT_EQ(messages.size(), 1) << c.number;
        EXPECT_EQ(messages[0], Database::failureMessage(QStringLiteral("the login"),
                                                        c.cause ? QString::fromUtf8(c.cause) : QString()))
            << c.number;
        EXPECT_TRUE(messages[0].startsWith(u"The laboratory database could not carry out the login.")) << c.number;
        EXPECT_FALSE(messages[0].contains(u"engine words")) << c.number;
    }
}

// This answer carries a report but is not built with FakeAnswer::failure. Save_Weight must still
// fail, and its single message must start with the report's number in the form Error[547], not
// with Carried.
TEST_F(StatementFailureTest, AWeightRefusedByTheDatabaseIsShownByItsReportOnly)
{
    FakeAnswer refused;
    refused.messages = {{547, QStringLiteral("The statement conflicted with the CHECK constraint."), {}}};
    fake.answers = {refused};
    Weights weights(station);
    weights.setLab_Id(QStringLiteral("512"));
    ASSERT_TRUE(weights.Weight_Assigned(QStringLiteral("1.25")));
    EXPECT_TRUE(weights.Save_Weight().failed());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error[547]"))) << qPrintable(messages[0]);
}

} // namespace
