#include "SequenceFile.h"

#include "db/DurableFile.h"
#include "db/Values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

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

// A number text in plain decimal notation, its digits kept as they are
// ("2.50" stays 2.50, "1.5E-3" becomes 0.0015); empty when the text is no
// number.
QString plainDecimal(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^([-+]?)([0-9]*)(?:\.([0-9]*))?(?:[eE]([-+]?[0-9]{1,4}))?$)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch() || match.captured(2).size() + match.captured(3).size() == 0)
        return {};
    QString digits = match.captured(2) + match.captured(3);
    qsizetype point = match.captured(2).size() + match.captured(4).toInt();
    if (point <= 0) {
        digits.prepend(QString(-point + 1, u'0'));
        point = 1;
    } else if (point > digits.size()) {
        digits.append(QString(point - digits.size(), u'0'));
    }
    QString whole = digits.left(point);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    const QString fraction = digits.mid(point);
    return (match.captured(1) == u"-" ? QStringLiteral("-") : QString()) + whole
           + (fraction.isEmpty() ? QString() : u'.' + fraction);
}

// A weight as the instrument reads it: in plain decimal with a decimal
// point, never with an exponent. A number keeps the decimals the batch log
// holds: the shortest digits that give the same number back, at least one
// decimal (2.0, 0.00001, 0.988); a number text keeps its own digits. A
// text that is no number is written as it is.
QString weightText(const QVariant &weight)
{
    if (isNull(weight))
        return {};
    if (weight.typeId() == QMetaType::Double || weight.typeId() == QMetaType::Float) {
        const double grams = weight.toDouble();
        if (!std::isfinite(grams))
            return {};
        QString text = QString::number(grams, 'f', QLocale::FloatingPointShortest);
        if (!text.contains(u'.'))
            text += QStringLiteral(".0");
        return text;
    }
    const QString text = textOf(weight);
    const QString plain = plainDecimal(text.trimmed());
    return plain.isEmpty() ? text : plain;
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
        // Every value as the batch holds it: blanks at its ends are part of
        // it and quoted, never cut.
        bytes += csvLine({QString::number(position.Position()), textOf(position.Sample_ID()), position.Sample_Type(),
                          weightText(position.Weight())});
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
