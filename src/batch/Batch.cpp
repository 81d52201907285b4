#include "Batch.h"

#include "station/StationContext.h"
#include "db/SqlText.h"
#include "db/Values.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

namespace sd {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// The value as a number: texts under the station's regional number format.
std::optional<double> numberOf(const QVariant &value)
{
    if (isNull(value) || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    bool ok = false;
    const double number = isText(value) ? QLocale().toDouble(value.toString(), &ok) : value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

bool isNumeric(const QVariant &value)
{
    return numberOf(value).has_value();
}

// The value with blanks around it removed; null stays null.
QVariant trimmed(const QVariant &value)
{
    return isNull(value) ? QVariant() : QVariant(trimBlanks(value.toString()));
}

// A batch id that goes bare into a statement: the keyword null when it is
// no number, the id with blanks removed when it is a plain integer; nullopt
// for any other number (the operation then sends nothing).
std::optional<QString> numberOrNull(const QVariant &value)
{
    return isNumeric(value) ? bareInteger(trimmed(value)) : QStringLiteral("null");
}

// A batch procedure's answer row succeeded when its ERROR is the number 0.
bool errorIsZero(const RecordSet &rs)
{
    bool ok = false;
    const double error = rs.value(QStringLiteral("ERROR")).toDouble(&ok);
    return ok && error == 0;
}

QString messageOf(const RecordSet &rs)
{
    return trimBlanks(textOf(rs.value(QStringLiteral("MESSAGE"))));
}

// Rows kept in memory, so that a result read once can be handed on from
// its first row.
class BufferedRows final : public Cursor
{
public:
    BufferedRows(QStringList columns, QList<QVariantList> rows)
        : m_columns(std::move(columns))
        , m_rows(std::move(rows))
    {
    }
    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int column) const override { return m_columns.value(column); }
    bool fetch() override { return ++m_row < m_rows.size(); }
    QVariant value(int column) const override { return m_row < m_rows.size() ? m_rows[m_row].value(column) : QVariant(); }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_row = -1;
};

} // namespace

Batch::Batch(StationContext &station)
    : m_station(station)
{
}

RecordSet Batch::get_active_batch(const QString &testGroup)
{
    const QString sql = QStringLiteral("select  ibl.* ")
                        + QStringLiteral("from    labrack.dbo.instrument_batch_log ibl (nolock) ")
                        + QStringLiteral("Where   ibl.Date_Completed is null ")
                        + QStringLiteral("and     ibl.[fileName] is null ") + QStringLiteral("and     test_group = ")
                        + sqlTextLiteral(trimBlanks(testGroup)) + QStringLiteral(" ")
                        + QStringLiteral("and     lab_code = ") + sqlTextLiteral(m_station.employee.Lab_Code()) + QStringLiteral(" ");
    return m_station.db.Get_Recordset(sql, true);
}

RecordSet Batch::get_closed_batches(const QString &testGroup)
{
    const QString sql = QStringLiteral("select  ibl.* ")
                        + QStringLiteral("from    labrack.dbo.instrument_batch_log ibl (nolock) ")
                        + QStringLiteral("Where   ibl.Date_Completed is not null ")
                        + QStringLiteral("and     test_group = ") + sqlTextLiteral(trimBlanks(testGroup))
                        + QStringLiteral(" ") + QStringLiteral("and     lab_code = ") + sqlTextLiteral(m_station.employee.Lab_Code())
                        + QStringLiteral(" ") + QStringLiteral("order by ibl.Date_Completed desc");
    return m_station.db.Get_Recordset(sql, true);
}

RecordSet Batch::Get_Available_Racks(const QString &instrumentId, const QString &testGroup)
{
    const QString sql = QStringLiteral("exec labrack.dbo.get_BatchRacks_Available @instrument_id = ")
                        + sqlTextLiteral(trimBlanks(instrumentId)) + QStringLiteral(", @test_group = ")
                        + sqlTextLiteral(trimBlanks(testGroup));
    return m_station.db.Get_Recordset(sql, true);
}

RecordSet Batch::Get_Batch_Samples(const QVariant &batchId, const QString &instrumentId, const QString &labCode,
                                   const QString &testGroup)
{
    const std::optional<QString> batchText = numberOrNull(batchId);
    if (!batchText)
        return RecordSet();
    const QString sql = QStringLiteral("exec labrack.dbo.get_batch_samples @batch_id = ") + *batchText
                        + QStringLiteral(", ") + QStringLiteral("@lab_code = ") + sqlTextLiteral(trimBlanks(labCode))
                        + QStringLiteral(", ") + QStringLiteral("@instrument_id = ")
                        + sqlTextLiteral(trimBlanks(instrumentId)) + QStringLiteral(", ")
                        + QStringLiteral("@test_group = ") + sqlTextLiteral(trimBlanks(testGroup));
    RecordSet rs = m_station.db.Get_Recordset(sql, true);
    if (rs.eof())
        return rs;

    m_samples.clear();
    QStringList columns;
    for (int i = 0; i < rs.fieldCount(); ++i)
        columns.append(rs.fieldName(i));
    QList<QVariantList> rows;
    // A position keeps the employee who weighed it, where the answer says
    // who; only an answer without that column gives the current employee.
    const bool saysWhoWeighed = rs.hasField(QStringLiteral("EMP_NUM"));
    for (; !rs.eof(); rs.moveNext()) {
        QVariantList row;
        for (const QString &column : std::as_const(columns))
            row.append(rs.value(column));
        rows.append(row);
        if (errorIsZero(rs))
            Add_New_Batch_Sample(rs.value(QStringLiteral("BATCH_ID")), rs.value(QStringLiteral("POSITION")),
                                 trimmed(rs.value(QStringLiteral("SAMPLE_ID"))),
                                 rs.value(QStringLiteral("SAMPLE_TYPE")), rs.value(QStringLiteral("WEIGHT")),
                                 saysWhoWeighed ? rs.value(QStringLiteral("EMP_NUM"))
                                                : QVariant(m_station.employee.Emp_Num()));
    }
    rs.close();
    // The rows go back to the caller from the first one.
    return RecordSet(nullptr, std::make_unique<BufferedRows>(columns, rows));
}

void Batch::Add_New_Batch_Sample(const QVariant &batchId, const QVariant &position, const QVariant &sampleId,
                                 const QVariant &sampleType, const QVariant &weight, const QVariant &empNum)
{
    const QVariant id = trimmed(sampleId);
    const QVariant type = trimmed(sampleType);
    const QVariant weighed = trimmed(weight);
    const QVariant employee = isNull(weighed) ? QVariant() : empNum;

    Samples item;
    item.setBatch_Id(batchId);
    // A position that is not a 16-bit number leaves the position at 0; the
    // other values are still set.
    if (const std::optional<double> number = numberOf(position)) {
        const double rounded = std::nearbyint(*number);
        if (rounded >= std::numeric_limits<qint16>::min() && rounded <= std::numeric_limits<qint16>::max())
            item.setPosition(qint16(rounded));
    }
    item.setSample_ID(id);
    if (!isNull(type))
        item.setSample_Type(type.toString());
    item.setWeight(weighed);
    item.setEmp_Num(employee);
    m_samples.append(item);
}

bool Batch::Del_Sample_Position(const QVariant &batchId, const QVariant &position)
{
    // Both go in as they are given; anything but a plain integer (or null)
    // sends nothing.
    const std::optional<QString> batchText = bareInteger(batchId);
    const std::optional<QString> positionText = bareInteger(position);
    if (!batchText || !positionText)
        return false;
    const QString sql = QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = ") + *batchText
                        + QStringLiteral(", @position = ") + *positionText;
    RecordSet rs = m_station.db.Get_Recordset(sql, true);
    bool deleted = false;
    if (!rs.eof()) {
        deleted = errorIsZero(rs);
        if (!deleted)
            m_station.messageBox.show(messageOf(rs));
    }
    rs.close();
    return deleted;
}

Outcome Batch::Save_Batch(const QVariant &batchId, const QVariant &batchName, const QVariant &instrumentId,
                          const QString &testGroup)
{
    m_isRackFull = false;
    if (isNull(instrumentId) || trimBlanks(testGroup).isEmpty())
        return Outcome::no();
    if (testGroup != QLatin1String("KF") && testGroup != QLatin1String("TAN Auto"))
        return Outcome::no();
    // Each list is one literal whose items are separated by commas: an item
    // with a comma would add positions, one with an apostrophe would end
    // the literal. Such a batch is refused as a whole.
    for (qsizetype i = 0; i < m_samples.size(); ++i) {
        const Samples &item = m_samples[i];
        for (const QVariant &value : {item.Sample_ID(), QVariant(item.Sample_Type()), item.Weight(), item.Emp_Num()}) {
            const QString text = textOf(value);
            if (text.contains(u',') || text.contains(u'\'')) {
                m_station.messageBox.show(QStringLiteral("The batch was not saved: position %1 holds \"%2\", "
                                                         "and a batch entry may not contain a comma or an "
                                                         "apostrophe.")
                                              .arg(item.Position() > 0 ? int(item.Position()) : int(i + 1))
                                              .arg(text));
                return Outcome::no();
            }
        }
    }

    const std::optional<QString> batchText = numberOrNull(batchId);
    if (!batchText)
        return Outcome::no();
    const QString name = trimBlanks(textOf(batchName));
    const QString nameText = name.isEmpty() ? QStringLiteral("null") : sqlTextLiteral(name);
    const QString groupText = sqlTextLiteral(trimBlanks(testGroup));
    const QString instrumentText = sqlTextLiteral(trimBlanks(instrumentId.toString()));

    // Each list starts every item with a comma. The log numbers the
    // entries in their order, so a position keeps its number only when
    // every number before it has an entry: a number no item holds (a
    // deleted position the technician has not filled) goes as an empty
    // entry, which the log keeps as a position without sample and type.
    QString ids, types, weights, employees;
    int withoutId = -1;
    int entries = 0;
    const auto append = [](QString &list, const QVariant &value) {
        if (!isNull(value))
            list += value.toString();
    };
    const auto startEntry = [&] {
        ids += u',';
        types += u',';
        weights += u',';
        employees += u',';
        ++entries;
    };
    for (Samples &item : m_samples) {
        while (entries + 1 < item.Position())
            startEntry();
        startEntry();
        if (!isNull(item.Weight()) && isNull(item.Emp_Num()))
            item.setEmp_Num(QStringLiteral(""));
        append(ids, item.Sample_ID());
        append(types, item.Sample_Type());
        append(weights, item.Weight());
        append(employees, item.Emp_Num());
        if (trimBlanks(textOf(item.Sample_ID())).isEmpty())
            ++withoutId;
    }
    if (!ids.isEmpty()) {
        const auto wrap = [](const QString &list) { return sqlTextLiteral(list + QStringLiteral(",,")); };
        ids = wrap(ids);
        types = wrap(types);
        weights = wrap(weights);
        employees = wrap(employees);
    }
    if (ids.isEmpty() || types.isEmpty())
        return Outcome::no();

    const QString sql = QStringLiteral("exec labrack.dbo.set_batch_samples    @batch_id = ") + *batchText
                        + QStringLiteral(", ") + QStringLiteral("@batch_name = ") + nameText + QStringLiteral(", ")
                        + QStringLiteral("@sample_id = ") + ids + QStringLiteral(", ")
                        + QStringLiteral("@sample_type = ") + types + QStringLiteral(", ")
                        + QStringLiteral("@weight = ") + weights + QStringLiteral(", ")
                        + QStringLiteral("@emp_num = ") + employees + QStringLiteral(", ")
                        + QStringLiteral("@instrument_id = ") + instrumentText + QStringLiteral(", ")
                        + QStringLiteral("@test_group = ") + groupText + QStringLiteral(", ")
                        + QStringLiteral("@lab_code = ") + sqlTextLiteral(m_station.employee.Lab_Code());
    RecordSet rs = m_station.db.Get_Recordset(sql, true);
    m_station.db.reportFailure(rs.failure(), QStringLiteral("the save of the batch"));
    bool saved = false;
    if (!rs.eof()) {
        if (errorIsZero(rs)) {
            m_batchId = rs.value(QStringLiteral("BATCH_ID"));
            m_batch = textOf(rs.value(QStringLiteral("BATCH_NAME")));
            saved = true;
        } else {
            m_station.messageBox.show(QStringLiteral("Error occured during save:") + LineBreak + LineBreak
                                      + messageOf(rs));
        }
    }
    rs.close();
    m_isRackFull = withoutId == 0;
    return rs.failed() ? Outcome::failure() : Outcome::of(saved);
}

bool Batch::Set_Batch_Closed(const QVariant &batchId, const QVariant &fileName)
{
    if (isNull(fileName) || !isNumeric(batchId))
        return false;
    const QString file = trimBlanks(fileName.toString());
    if (file.isEmpty())
        return false;

    const std::optional<QString> batchText = bareInteger(trimmed(batchId));
    if (!batchText)
        return false;
    const QString sql = QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = ") + *batchText
                        + QStringLiteral(", ") + QStringLiteral("@file_name = ") + sqlTextLiteral(file);
    RecordSet rs = m_station.db.Get_Recordset(sql, true);
    bool closed = false;
    if (!rs.eof()) {
        closed = errorIsZero(rs);
        if (!closed)
            m_station.messageBox.show(messageOf(rs));
    }
    rs.close();
    return closed;
}

} // namespace sd
