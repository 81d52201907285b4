#include "LabEngineProbe.h"

namespace sd::test {

QString cell(const QVariant &value)
{
    return value.isValid() ? value.toString() : QStringLiteral("NULL");
}

QStringList columnValues(const labdb::EngineResult &result, const QString &column)
{
    QStringList values;
    const qsizetype index = result.columns.indexOf(column);
    if (index < 0)
        return values;
    for (const QVariantList &row : result.rows)
        values.append(cell(row.value(index)));
    return values;
}

QList<qint32> messageNumbers(const labdb::EngineResult &result)
{
    QList<qint32> numbers;
    for (const ProviderMessage &message : result.messages)
        numbers.append(message.number);
    return numbers;
}

LabEngineProbe::LabEngineProbe()
{
    ProviderMessages errors;
    if (!engine.open(file.path(), errors))
        qFatal("cannot open the lab database copy");
}

labdb::EngineResult LabEngineProbe::run(const QString &sql)
{
    return engine.execute(sql);
}

QStringList LabEngineProbe::column(const QString &sql)
{
    const labdb::EngineResult result = engine.execute(sql);
    EXPECT_FALSE(result.failed) << qPrintable(sql) << ": "
                                << qPrintable(result.messages.value(0).description);
    QStringList values;
    for (const QVariantList &row : result.rows)
        values.append(cell(row.value(0)));
    return values;
}

} // namespace sd::test
