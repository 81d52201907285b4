// Every statement form the station sends, answered by the embedded lab
// database with the columns its sender reads and the effect it must have.

#include "ConformanceForms.h"
#include "LabEngineProbe.h"

namespace sd::test {
namespace {

TEST(LabDbConformance, EveryStatementFormIsAnsweredWithItsColumnsAndEffect)
{
    for (const ConformanceForm &form : conformanceForms()) {
        SCOPED_TRACE(qPrintable(form.sentBy + QStringLiteral(": ") + form.sql));
        LabEngineProbe lab;
        const labdb::EngineResult result = lab.run(form.sql);
        ASSERT_FALSE(result.failed) << qPrintable(result.messages.value(0).description);
        EXPECT_TRUE(result.messages.isEmpty());
        EXPECT_EQ(result.hasResult, !form.columns.isEmpty());
        for (const QString &column : form.columns)
            EXPECT_TRUE(result.columns.contains(column)) << "missing column " << qPrintable(column);
        if (!form.checkedColumn.isEmpty()) {
            EXPECT_EQ(columnValues(result, form.checkedColumn), form.values);
        }
        if (!form.probe.isEmpty()) {
            EXPECT_EQ(lab.column(form.probe), form.probed);
        }
    }
}

} // namespace
} // namespace sd::test
