#include "SequenceFile.h"

#include "db/DurableFile.h"
#include "db/Values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace sd::sequencefile {

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");
const QStringList Header = {QStringLiteral("Position"), QStringLiteral("Sample ID"), QStringLiteral("Sample Type"),
                            QStringLiteral("Weight")};

bool isPlainNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A CSV field: quoted, with quotes doubled, when it holds a separator, a
// quote, a line break or blanks at its ends.
QString csvField(const QString &value)
{
    const bool needsQuotes = value.contains(u',') || value.contains(u'"') || value.contains(u'\r')
                             || value.contains(u'\n')
                             || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsQuotes)
        return value;
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QByteArray csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(u',').toUtf8() + LineEnd;
}

// A weight as the instrument reads it: numbers with a decimal point in
// their shortest exact form, texts as stored.
QString weightText(const QVariant &weight)
{
    if (isNull(weight))
        return {};
    if (weight.typeId() == QMetaType::Double || weight.typeId() == QMetaType::Float)
        return QString::number(weight.toDouble(), 'g', QLocale::FloatingPointShortest);
    return textOf(weight).trimmed();
}

bool isFilled(const Samples &position)
{
    return !textOf(position.Sample_ID()).trimmed().isEmpty();
}

Result refused(const QString &why)
{
    Result result;
    result.why = why;
    return result;
}

} // namespace

QString fileNameFor(const QString &batchName)
{
    const QByteArray bytes = batchName.trimmed().toUtf8();
    QString stem;
    for (char c : bytes) {
        if (isPlainNameCharacter(c))
            stem += QLatin1Char(c);
        else
            stem += QStringLiteral("%%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    if (stem.isEmpty() || stem.size() > MaxNameLength)
        return {};
    return stem + QStringLiteral(".csv");
}

QByteArray contents(const QList<Samples> &positions)
{
    QList<Samples> filled;
    std::copy_if(positions.begin(), positions.end(), std::back_inserter(filled), isFilled);
    std::stable_sort(filled.begin(), filled.end(),
                     [](const Samples &a, const Samples &b) { return a.Position() < b.Position(); });
    QByteArray bytes = csvLine(Header);
    for (const Samples &position : filled) {
        bytes += csvLine({QString::number(position.Position()), textOf(position.Sample_ID()).trimmed(),
                          position.Sample_Type().trimmed(), weightText(position.Weight())});
    }
    return bytes;
}

Result write(const QString &folder, const QString &batchName, const QList<Samples> &positions)
{
    if (folder.trimmed().isEmpty())
        return refused(QStringLiteral("No export folder is set for this batch station."));
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return refused(QStringLiteral("The export folder %1 does not exist.").arg(folder));
    if (!folderInfo.isDir())
        return refused(QStringLiteral("The export folder %1 is not a folder.").arg(folder));
    const QString fileName = fileNameFor(batchName);
    if (fileName.isEmpty())
        return refused(QStringLiteral("The batch has no name to name its sequence file with: save it first."));
    if (std::none_of(positions.begin(), positions.end(), isFilled))
        return refused(QStringLiteral("The batch has no samples to export."));

    Result result;
    result.fileName = fileName;
    result.path = QDir(folder).filePath(fileName);
    const QByteArray bytes = contents(positions);

    // A link, a folder or a device standing under the file's name is
    // neither read nor written through.
    if (const QString problem = DurableFile::targetProblem(result.path); !problem.isEmpty())
        return refused(QStringLiteral("The sequence file %1 was not written: %2").arg(fileName, problem));
    if (QFileInfo::exists(result.path)) {
        QFile file(result.path);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes) {
            result.kind = Result::Kind::Kept;
            return result;
        }
    }

    DurableFile file(result.path);
    if (!file.write(bytes)) {
        if (file.full())
            return refused(QStringLiteral("The export folder %1 is full.").arg(folder));
        if (file.refused())
            return refused(QStringLiteral("The sequence file %1 was not written: %2").arg(fileName, file.why()));
        return refused(QStringLiteral("The sequence file %1 could not be written in %2: %3")
                           .arg(fileName, folder, file.why()));
    }
    result.kind = Result::Kind::Written;
    return result;
}

} // namespace sd::sequencefile
