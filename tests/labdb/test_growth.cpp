// A lab database grown with a laboratory's history: the station's
// statements answer on it as on the demo, the history stays out of the
// queues, and a file from before the growth indexes gets them when opened.

#include "ConformanceForms.h"
#include "LabEngineProbe.h"

#include "labdb/LabGrowth.h"

#include <QFile>

#include <sqlite3.h>

namespace sd::test {
namespace {

// Every value of every row, for comparing whole answers.
QStringList rowsOf(const labdb::EngineResult &result)
{
    QStringList rows;
    for (const QVariantList &row : result.rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells.append(cell(value));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// The engine on a fresh demo file grown `factor` times.
struct GrownLab
{
    explicit GrownLab(int factor)
    {
        QString error;
        grown = labdb::growDatabase(file.path(), factor, &error);
        EXPECT_TRUE(grown) << qPrintable(error);
        open();
    }
    // A fresh copy of another grown file.
    explicit GrownLab(const GrownLab &original)
        : grown(QFile::remove(file.path()) && QFile::copy(original.file.path(), file.path()))
    {
        open();
    }
    void open()
    {
        ProviderMessages errors;
        EXPECT_TRUE(engine.open(file.path(), errors)) << qPrintable(errors.value(0).description);
    }
    QStringList column(const QString &sql)
    {
        const labdb::EngineResult result = engine.execute(sql);
        EXPECT_FALSE(result.failed) << qPrintable(result.messages.value(0).description);
        return columnValues(result, result.columns.value(0));
    }

    LabDbFile file;
    bool grown = false;
    labdb::LabEngine engine;
};

bool isSubsequence(const QStringList &part, const QStringList &whole)
{
    qsizetype at = 0;
    for (const QString &value : whole)
        if (at < part.size() && part[at] == value)
            ++at;
    return at == part.size();
}

TEST(LabDbGrowth, EveryStatementFormAnswersOnAGrownFileAsOnTheDemo)
{
    const GrownLab original(4);
    ASSERT_TRUE(original.grown);
    for (const ConformanceForm &form : conformanceForms()) {
        SCOPED_TRACE(qPrintable(form.sentBy + QStringLiteral(": ") + form.sql));
        LabEngineProbe demo;
        GrownLab grown(original);
        ASSERT_TRUE(grown.grown);
        const labdb::EngineResult expected = demo.run(form.sql);
        const labdb::EngineResult answer = grown.engine.execute(form.sql);
        ASSERT_FALSE(answer.failed) << qPrintable(answer.messages.value(0).description);
        EXPECT_EQ(answer.columns, expected.columns);
        // The lists of racks and codes take in the newest day's open racks,
        // the counts count them; every other answer concerns the demo's own
        // racks and samples.
        if (form.sentBy == u"Get_Samples" || form.sentBy == u"Get_Rack_Priority"
            || form.sentBy == u"Get_Available_Racks") {
            EXPECT_TRUE(isSubsequence(rowsOf(expected), rowsOf(answer))) << qPrintable(rowsOf(answer).join(u' '));
        } else if (form.sentBy != u"Rack_Outstanding_Tests") {
            EXPECT_EQ(rowsOf(answer), rowsOf(expected));
        }
        if (!form.probe.isEmpty()) {
            EXPECT_EQ(grown.column(form.probe), demo.column(form.probe));
        }
    }
}

TEST(LabDbGrowth, HistoryIsFinishedAndOnlyTheNewestDayWaitsInTheQueues)
{
    GrownLab lab(6);
    ASSERT_TRUE(lab.grown);
    // Five days of five racks, a hundred samples and 113 tests each; only
    // the newest day's last samples wait.
    EXPECT_EQ(lab.column(QStringLiteral("select count(*) from labrack.dbo.racks")), QStringList{"36"});
    EXPECT_EQ(lab.column(QStringLiteral("select count(*) from lab.dbo.samples where lab_id >= 100001")),
              QStringList{"500"});
    EXPECT_EQ(lab.column(QStringLiteral("select count(*) from lab.dbo.lab_tracking where lab_id >= 100001")),
              QStringList{"565"});
    EXPECT_EQ(lab.column(QStringLiteral("select count(*) from lab.dbo.lab_tracking where lab_id >= 100101 "
                                        "and status <> 'DONE'")),
              QStringList{"0"});
    // Growing again to the same factor adds nothing.
    QString error;
    ASSERT_TRUE(labdb::growDatabase(lab.file.path(), 6, &error)) << qPrintable(error);
    EXPECT_EQ(lab.column(QStringLiteral("select count(*) from labrack.dbo.racks")), QStringList{"36"});

    const auto queue = [&](const char *group) {
        return lab.column(QStringLiteral("labrack.dbo.outstanding_racks  @lab_code = 'ZLVMIS' , @test_group = '%1' , "
                                         "@priority = null")
                              .arg(QLatin1String(group)));
    };
    const QStringList screen = queue("SCREEN");
    EXPECT_TRUE(screen.contains(QStringLiteral("SCR-1001")) && screen.contains(QStringLiteral("SCR-1003")))
        << qPrintable(screen.join(u' '));
    EXPECT_FALSE(screen.contains(QStringLiteral("SCR-1004"))) << "a finished day's rack is in the queue";
    QStringList counts = queue("PrtCount");
    counts.sort();
    EXPECT_EQ(counts, (QStringList{"PC-3001", "PC-301"}));
    EXPECT_TRUE(queue("KF").contains(QStringLiteral("SCR-1002")));
    EXPECT_TRUE(queue("TBN").contains(QStringLiteral("WGT-2001")));
    EXPECT_EQ(lab.column(QStringLiteral("exec labrack.dbo.Get_RackSample @lab_number = '100021', @lab_code = 'ZLVMIS', "
                                        "@test_group = 'SCREEN'")),
              QStringList{"SCR-1002"});
    EXPECT_EQ(integrityCheck(lab.file.path()), QStringLiteral("ok"));
}

// A file of the first version gets every later step of the schema: the
// growth indexes and the login's lookup values.
TEST(LabDbGrowth, AFileMadeBeforeTheGrowthIndexesGetsThemWhenOpened)
{
    LabDbFile file;
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.path().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "drop index labrack_racks_trimmed_desc; drop index lab_lab_tracking_open; "
                           "drop index lab_samples_lab_number; drop index peldram_employees_lookup; "
                           "alter table peldram_employees drop column password_lookup; drop table peldram_login_key; "
                           "update labdb_meta set version = 1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    labdb::LabEngine engine;
    ProviderMessages errors;
    ASSERT_TRUE(engine.open(file.path(), errors));
    ASSERT_EQ(sqlite3_open(file.path().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "select (select version from labdb_meta) || ' ' || count(*) from sqlite_schema "
                                 "where type = 'index' and name in ('labrack_racks_trimmed_desc', "
                                 "'lab_lab_tracking_open', 'lab_samples_lab_number', 'peldram_employees_lookup')",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
              QStringLiteral("%1 4").arg(labdb::latestSchemaVersion(QStringLiteral(":/labdb/upgrade"))));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // The rows without a lookup value still log in.
    EXPECT_EQ(columnValues(engine.execute(QStringLiteral("exec lab.dbo.validate_password @UserPassword = 'bench2', "
                                                         "@labcode = 'ZLVMIS'")),
                           QStringLiteral("EMP_NUM")),
              QStringList{QStringLiteral("1002")});
}

} // namespace
} // namespace sd::test
