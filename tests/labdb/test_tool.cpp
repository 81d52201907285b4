// The sampledesk-labdb tool: it creates a database with the demo data and
// answers statements, printing the result's columns and rows tab-separated
// and every provider message as an "Error[number] description" line.

#include "ConformanceForms.h"
#include "LabEngineProbe.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

namespace sd::test {
namespace {

// exitCode stays -1 and both outputs stay empty when the tool does not finish in time.
struct ToolRun
{
    int exitCode = -1;
    QStringList lines; // standard output
    QString errors;    // standard error
};

// Runs the tool binary named by SAMPLEDESK_LABDB_TOOL with the given arguments, waiting at most 30
// seconds.
ToolRun runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), arguments);
    ToolRun run;
    // A run that hangs returns exit code -1, so checks on the code fail rather than the test
    // blocking.
    if (!tool.waitForFinished(30000))
        return run;
    run.exitCode = tool.exitCode();
    // SkipEmptyParts also drops the final newline, so a statement with no result yields an empty
    // list.
    run.lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

// Every test gets its own temporary folder with a database freshly made by init.
class LabDbTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The tests rely on the demo data, so a failed init stops the test at once.
        const ToolRun init = runTool({QStringLiteral("init"), database});
        ASSERT_EQ(init.exitCode, 0) << qPrintable(init.errors);
    }

    // Runs one statement against the fixture's database, or against file when one is given.
    ToolRun exec(const QString &sql, const QString &file = {})
    {
        return runTool({QStringLiteral("exec"), file.isEmpty() ? database : file, sql});
    }

    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir must stay declared before database,
    // which is built from it.
    const QString database = dir.filePath(QStringLiteral("lab.db"));
};

TEST_F(LabDbTool, AStatementThatNeverEndsIsStoppedByItsTimeOut)
{
    // The recursive query has no end, so only the time-out can stop it.
    const QString endless =
        QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c");
    const ToolRun run = runTool({QStringLiteral("exec"), QStringLiteral("--timeout"), QStringLiteral("1"), database, endless});
    // A time-out shows as an Error[-2] line on standard output, with exit code 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.lines.contains(QStringLiteral("Error[-2] Query timeout expired."))) << qPrintable(run.lines.join(u'\n'));
    // A time-out that is no number of seconds is a wrong command line.
    for (const char *bad : {"-1", "soon"})
        EXPECT_EQ(runTool({QStringLiteral("exec"), QStringLiteral("--timeout"), QLatin1String(bad), database,
                           QStringLiteral("select 1")})
                      .exitCode,
                  1)
            << bad;
}

TEST_F(LabDbTool, AnswersEveryStatementFormOnAFreshDatabase)
{
    int copies = 0;
    for (const ConformanceForm &form : conformanceForms()) {
        SCOPED_TRACE(qPrintable(form.sql));
        // Each form runs on its own copy of the fresh database, so a form that writes cannot
        // change another form's result.
        const QString fresh = dir.filePath(QStringLiteral("copy%1.db").arg(++copies));
        ASSERT_TRUE(QFile::copy(database, fresh));
        const ToolRun run = exec(form.sql, fresh);
        EXPECT_EQ(run.exitCode, 0);
        // A form with no columns must print nothing at all.
        if (form.columns.isEmpty()) {
            EXPECT_EQ(run.lines, QStringList());
            continue;
        }
        ASSERT_FALSE(run.lines.isEmpty());
        // The first line is the tab-separated header and each later line is a row, so the row
        // count is the line count minus one.
        const QStringList header = run.lines.first().split(u'\t');
        for (const QString &column : form.columns)
            EXPECT_TRUE(header.contains(column)) << "missing column " << qPrintable(column);
        EXPECT_EQ(run.lines.size() - 1, form.values.size());
        for (const QString &line : run.lines)
            EXPECT_FALSE(line.startsWith(QLatin1String("Error["))) << qPrintable(line);
    }
}

TEST_F(LabDbTool, ASaveIsReadBackAndATakenRackIsRefusedUntilGivenBack)
{
    // Irregular blanks and a weight given as a string are accepted, and the saved weight reads
    // back as 2.04.
    ASSERT_EQ(exec(QStringLiteral("update lab.dbo.testgroup_tbn set    weight =  '2.04'  where  lab_id = 512 "
                                  "and    run_no = 1 and    date_completed is null "))
                  .exitCode,
              0);
    EXPECT_EQ(exec(QStringLiteral("select weight from lab.dbo.testgroup_tbn (nolock) where lab_id = 512")).lines,
              (QStringList{"weight", "2.04"}));

    const QString request = QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 4103, @emp_num = %1, "
                                           "@station = '%2', @action = '%3'");
    const QString asked = QStringLiteral("select coalesce(curr_user, 'free') from labrack.dbo.racks where rack_id = 4103");
    // In these steps, 1001 takes the rack (0), and 1003 asking while it is taken fails (1). Next,
    // 1003 giving back a rack it does not hold fails (1). Then 1001 gives it back (0), after which
    // 1003 takes it (0).
    const struct
    {
        int emp;
        const char *station;
        const char *action;
        const char *error;
    } steps[] = {{1001, "SPAT", "GET", "0"}, {1003, "SCALE", "GET", "1"}, {1003, "SCALE", "PUT", "1"},
                 {1001, "SPAT", "PUT", "0"}, {1003, "SCALE", "GET", "0"}};
    for (const auto &step : steps) {
        // arg(emp) fills %1 first, then the two-string arg fills %2 and %3.
        const ToolRun run = exec(request.arg(step.emp).arg(QString::fromUtf8(step.station), QString::fromUtf8(step.action)));
        ASSERT_EQ(run.lines.size(), 2);
        EXPECT_TRUE(run.lines.first().startsWith(QLatin1String("ERROR\tCURR_USER\tCURR_STATION\tMESSAGE")));
        // The first tab-separated field of the row is the ERROR column.
        EXPECT_EQ(run.lines[1].section(u'\t', 0, 0), QString::fromUtf8(step.error))
            << step.emp << " " << step.action << ": " << qPrintable(run.lines[1]);
    }
    // coalesce prints 'free' for a rack nobody holds. After the last step the rack belongs to
    // 1003.
    EXPECT_EQ(exec(asked).lines.value(1), QStringLiteral("1003"));
}

TEST_F(LabDbTool, PrintsProviderMessagesAndFailsOnThem)
{
    const struct
    {
        const char *sql;
        const char *firstLine;
    } cases[] = {
        {"exec lab.dbo.nope @a = 1", "Error[2812] Could not find stored procedure 'lab.dbo.nope'."},
        {"exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labid = 812, @labcode = 'ZLVMIS', @x = 1",
         "Error[8145] @x is not a parameter for procedure tgrp_query."},
        {"exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labcode = 'ZLVMIS'",
         "Error[201] Procedure or function 'tgrp_query' expects parameter '@labid', which was not supplied."},
        {"exec lab.dbo.tgrp_query @testgroup = 'SCREEN, @labid = 812",
         "Error[105] Unclosed quotation mark after the character string 'SCREEN, @labid = 812'."},
        {"select * from lab.dbo.nothing", "Error[208] Invalid object name 'lab.dbo.nothing'."},
    };
    for (const auto &c : cases) {
        const ToolRun run = exec(QString::fromUtf8(c.sql));
        EXPECT_EQ(run.exitCode, 1) << c.sql;
        // The provider message comes first on standard output, and the run ends with exit code 1.
        EXPECT_EQ(run.lines.value(0), QString::fromUtf8(c.firstLine)) << c.sql;
    }

    const ToolRun missing = exec(QStringLiteral("select 1"), dir.filePath(QStringLiteral("missing.db")));
    EXPECT_EQ(missing.exitCode, 1);
    // A missing database file is reported as Error[4060] on standard error rather than standard
    // output.
    EXPECT_TRUE(missing.errors.startsWith(QLatin1String("Error[4060] "))) << qPrintable(missing.errors);

    // init refuses to overwrite a database that already exists.
    const ToolRun again = runTool({QStringLiteral("init"), database});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.errors.contains(QLatin1String("already exists")));
    EXPECT_EQ(runTool({QStringLiteral("help")}).exitCode, 1); // a wrong command line
}

// The password comes on standard input (a terminal would not echo it), is
// stored at today's cost with its lookup value, and is printed nowhere.
TEST_F(LabDbTool, SetsAPasswordOnTheFileFromItsInput)
{
    QProcess set;
    set.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), {QStringLiteral("password"), database, QStringLiteral("1003")});
    // The write channel is closed after the password so that the tool sees the end of its input.
    set.write("n3w-pa55\n");
    set.closeWriteChannel();
    ASSERT_TRUE(set.waitForFinished(30000));
    // Both streams are searched, so the password must appear on neither.
    const QByteArray said = set.readAllStandardOutput() + set.readAllStandardError();
    EXPECT_EQ(set.exitCode(), 0) << said.constData();
    EXPECT_FALSE(said.contains("n3w-pa55"));

    // Takes the first field of the first row of validate_password's answer. With no row, value(1)
    // is empty, so so is the result.
    const auto login = [&](const char *password) {
        return exec(QStringLiteral("exec lab.dbo.validate_password @UserPassword = '%1', @labcode = 'ZLVMIS'")
                        .arg(QLatin1String(password)))
            .lines.value(1)
            .section(u'\t', 0, 0);
    };
    EXPECT_EQ(login("n3w-pa55"), QStringLiteral("1003"));
    EXPECT_EQ(login("bench3"), QString());
    // The file is opened directly with SQLite to read the stored columns, bypassing the tool.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "select password_hash, length(password_lookup) from peldram_employees where emp_num = 1003",
                       -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Only the prefix is checked, which fixes the hash algorithm and its cost settings. The salt
    // and digest that follow differ on each run.
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                    .startsWith("$argon2id$v=19$m=19456,t=2,"));
    // The stored lookup value is 64 characters long.
    EXPECT_EQ(sqlite3_column_int(stmt, 1), 64);
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    QProcess unknown;
    unknown.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), {QStringLiteral("password"), database, QStringLiteral("9999")});
    unknown.write("x\n");
    unknown.closeWriteChannel();
    ASSERT_TRUE(unknown.waitForFinished(30000));
    EXPECT_EQ(unknown.exitCode(), 1);
    // An unknown employee number fails with exit 1 and is named on standard error.
    EXPECT_TRUE(unknown.readAllStandardError().contains("no employee 9999"));
}

TEST_F(LabDbTool, GrowsAFileAndChecksItWhole)
{
    const ToolRun grown = runTool({QStringLiteral("grow"), database, QStringLiteral("4")});
    ASSERT_EQ(grown.exitCode, 0) << qPrintable(grown.errors);
    // After grow with 4, the racks table counts 26 rows.
    EXPECT_EQ(exec(QStringLiteral("select count(*) from labrack.dbo.racks")).lines.value(1), QStringLiteral("26"));
    // A zero factor, a non-numeric factor and a missing file are each refused with exit 1 and a
    // message prefixed by the tool's name.
    for (const QStringList &bad : {QStringList{QStringLiteral("grow"), database, QStringLiteral("0")},
                                   QStringList{QStringLiteral("grow"), database, QStringLiteral("many")},
                                   QStringList{QStringLiteral("grow"), dir.filePath(QStringLiteral("none.db")),
                                               QStringLiteral("2")}}) {
        const ToolRun run = runTool(bad);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(bad.join(u' '));
        EXPECT_TRUE(run.errors.startsWith(QLatin1String("sampledesk-labdb: "))) << qPrintable(run.errors);
    }

    // check on an intact file prints one line, the path followed by ": sound".
    EXPECT_EQ(runTool({QStringLiteral("check"), database}).lines, QStringList{database + QStringLiteral(": sound")});
    // At least three leaf pages are needed so that the damaged middle page is neither the first
    // nor the last.
    const QList<qint64> leaves = leafPages(database, QStringLiteral("lab_samples"));
    ASSERT_GT(leaves.size(), 2);
    damagePage(database, leaves[leaves.size() / 2]);
    const ToolRun check = runTool({QStringLiteral("check"), database});
    EXPECT_EQ(check.exitCode, 1);
    // A damaged file yields exit 1, a "damaged" line and at least one further line of detail.
    EXPECT_EQ(check.lines.value(0), database + QStringLiteral(": damaged"));
    EXPECT_GT(check.lines.size(), 1);
}

TEST_F(LabDbTool, SaysWhenTheDatabaseFolderCannotBeWritten)
{
    // The tool runs as an ordinary user, for whom the folder's permissions
    // hold (they do not for root).
    QStringList command = {QStringLiteral(SAMPLEDESK_LABDB_TOOL)};
    // Folder permissions do not bind root, so the tool is run through setpriv as uid and gid 65534
    // with no extra groups. The test is skipped when setpriv is missing.
    if (geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            GTEST_SKIP() << "running as root without setpriv";
        command = QStringList{setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups")}
                  + command;
    }
    const QString folder = dir.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(database, folder + QStringLiteral("/lab.db")));
    const auto open = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                      | QFile::ExeOther;
    // The parent folder keeps owner write access so the temporary folder can still be removed.
    QFile::setPermissions(dir.path(), open | QFile::WriteOwner);
    QFile::setPermissions(folder, open);
    // The database file itself is writable by everyone, so only its folder stands in the way.
    QFile::setPermissions(folder + QStringLiteral("/lab.db"), open | QFile::WriteOwner | QFile::WriteOther);

    QProcess tool;
    // takeFirst yields the program to start, either the tool or setpriv, and the rest of the list
    // become its leading arguments.
    tool.start(command.takeFirst(), command + QStringList{QStringLiteral("exec"), folder + QStringLiteral("/lab.db"),
                                                            QStringLiteral("select 1 as x")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    // Write access is restored right after the run, before any expectation can fail, so the
    // temporary folder can be cleaned up.
    QFile::setPermissions(folder, open | QFile::WriteOwner);
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 1) << qPrintable(errors);
    EXPECT_TRUE(errors.contains(QStringLiteral("The file or its folder cannot be written."))) << qPrintable(errors);
}

} // namespace
} // namespace sd::test
