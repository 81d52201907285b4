/*
 * Checks the sequence file code on its own: how a batch name becomes a file name, how the filled
 * positions become CSV lines, and how write() creates, keeps, rewrites or refuses the one file of
 * a batch in an export folder. The tests build Samples with a local helper. They then compare
 * either the exact bytes or, for the round trip, the rows that Python's strict csv reader gives
 * back. write() returns a Result whose truth, kind, fileName, path and why are checked. On a
 * refusal the folder must be left as it was.
 */
#include "batch/SequenceFile.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace sd;
using sequencefile::Result;

namespace {

// Builds one batch position. sampleId and weight are QVariants, so a test can pass a null (a
// position without a sample, or no weight yet), a number or a string, as a batch may hold them.
Samples position(qint16 number, const QVariant &sampleId, const QString &type, const QVariant &weight)
{
    Samples sample;
    sample.setPosition(number);
    sample.setSample_ID(sampleId);
    sample.setSample_Type(type);
    sample.setWeight(weight);
    return sample;
}

// Listed with position 2 first while TwoSamplesFile starts with position 1, so the writer must
// sort by position; position 1 has no weight yet and its line ends in an empty field.
const QList<Samples> TwoSamples = {position(2, QStringLiteral("5002"), QStringLiteral("OIL"), 1.25),
                                   position(1, QStringLiteral("5001"), QStringLiteral("OIL"), QVariant())};

const QByteArray TwoSamplesFile = "Position,Sample ID,Sample Type,Weight\r\n"
                                  "1,5001,OIL,\r\n"
                                  "2,5002,OIL,1.25\r\n";

// Gives an empty array when the file cannot be opened, which then simply fails the byte
// comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows of a CSV file as Python's csv module reads it in strict mode
// (which refuses a stray quote or a field that runs on); `why` says what
// went wrong when there are none.
QList<QStringList> readByPython(const QString &path, QString *why)
{
    // Needs python3 on the PATH. A missing interpreter, a run longer than 30 s, a crash or a
    // nonzero exit all end in the error branch; strict mode raises on malformed CSV, which exits
    // nonzero.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import csv, json, sys\n"
                                                       "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                                       "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
                  path});
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *why = QStringLiteral("python3: ") + python.errorString() + u' ' + QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    QList<QStringList> rows;
    // The script prints the rows as a JSON array of arrays of strings, so every field comes back
    // as the text the reader parsed.
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(SequenceFile, NamesStayInsideTheFolderAndApart)
{
    struct Row
    {
        QString batch;
        QString file;
    };
    // Surrounding blanks are trimmed, and letters, digits, '-' and '_' stay. The other characters
    // shown are percent-encoded, the percent sign included, so "%2F" and "/" cannot map to the
    // same name. A blank name, or one of 201 characters, gives no file name.
    const Row rows[] = {
        {QStringLiteral("KF01-0007"), QStringLiteral("KF01-0007.csv")},
        {QStringLiteral(" TAN_A1-12 "), QStringLiteral("TAN_A1-12.csv")},
        {QStringLiteral("../etc/passwd"), QStringLiteral("%2E%2E%2Fetc%2Fpasswd.csv")},
        {QStringLiteral("A\\B C"), QStringLiteral("A%5CB%20C.csv")},
        {QStringLiteral("A_B"), QStringLiteral("A_B.csv")},
        {QStringLiteral("A/B"), QStringLiteral("A%2FB.csv")},
        {QStringLiteral("%2F"), QStringLiteral("%252F.csv")},
        {QStringLiteral("Öl"), QStringLiteral("%C3%96l.csv")},
        {QStringLiteral("   "), QString()},
        {QString(201, u'x'), QString()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(sequencefile::fileNameFor(row.batch), row.file) << row.batch.toStdString();
}

TEST(SequenceFile, LinesAreTheFilledPositionsInOrderQuotedWhereNeeded)
{
    // Position 3 has no sample and position 2 only blanks, so neither gets a line; the others come
    // out in the order 1, 4, 5. The sample ID " 5001 " keeps its blanks and is quoted for them,
    // while the weight string " 2.5 " is trimmed. Commas, quotes (doubled), line breaks and end
    // blanks all cause quoting, and text is written as UTF-8.
    const QList<Samples> positions = {
        position(4, QStringLiteral("50,04"), QStringLiteral("say \"hi\""), QStringLiteral(" 2.5 ")),
        position(3, QVariant(), QStringLiteral("OIL"), QVariant()),
        position(1, QStringLiteral(" 5001 "), QStringLiteral("OIL"), 0.1234),
        position(2, QStringLiteral("  "), QStringLiteral("OIL"), 1),
        position(5, 5005, QStringLiteral("Öl\nneu"), 3),
    };
    EXPECT_EQ(sequencefile::contents(positions),
              QByteArray("Position,Sample ID,Sample Type,Weight\r\n"
                         "1,\" 5001 \",OIL,0.1234\r\n"
                         "4,\"50,04\",\"say \"\"hi\"\"\",2.5\r\n"
                         "5,5005,\"\xC3\x96l\nneu\",3\r\n"));
}

TEST(SequenceFile, WritesOneFileAndKeepsItForTheSameBatch)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // The first write creates the file and reports Written, with the name that fileNameFor() gives
    // the batch.
    const Result first = sequencefile::write(folder.path(), QStringLiteral("KF01-0007"), TwoSamples);
    ASSERT_TRUE(first) << first.why.toStdString();
    EXPECT_EQ(first.kind, Result::Kind::Written);
    EXPECT_EQ(first.fileName, QStringLiteral("KF01-0007.csv"));
    EXPECT_EQ(readAll(first.path), TwoSamplesFile);
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("KF01-0007.csv")});

    // A second try (the close was refused) finds the same file and keeps it.
    const Result again = sequencefile::write(folder.path(), QStringLiteral("KF01-0007"), TwoSamples);
    // Same batch, same lines: the result is Kept and points at the same path, so a retry after a
    // refused close writes nothing.
    EXPECT_EQ(again.kind, Result::Kind::Kept);
    EXPECT_EQ(again.path, first.path);

    // The batch changed in between: its one file takes the new lines.
    const QList<Samples> one = {TwoSamples[0]};
    // Same name, different lines: the existing file is rewritten rather than a second one made,
    // and the folder still holds only that file.
    const Result changed = sequencefile::write(folder.path(), QStringLiteral("KF01-0007"), one);
    EXPECT_EQ(changed.kind, Result::Kind::Written);
    EXPECT_EQ(readAll(changed.path), QByteArray("Position,Sample ID,Sample Type,Weight\r\n2,5002,OIL,1.25\r\n"));
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("KF01-0007.csv")});
}

TEST(SequenceFile, RefusesWithAReasonAndLeavesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plainFile = folder.filePath(QStringLiteral("plain"));
    QFile(plainFile).open(QIODevice::WriteOnly);
    const QString readOnly = folder.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkdir(readOnly));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    // Root writes into any folder it may read; /proc refuses new files even
    // to root.
    const QString unwritable = geteuid() == 0 ? QStringLiteral("/proc") : readOnly;

    struct Row
    {
        QString folder;
        QString batch;
        QList<Samples> positions;
        QString why;
    };
    // Each of these fails before any file is made, and each reason is checked word for word: a
    // missing folder, a path that is a plain file, no folder set, no batch name, and a batch whose
    // only position has no sample.
    const Row rows[] = {
        {folder.filePath(QStringLiteral("missing")), QStringLiteral("B1"), TwoSamples,
         QStringLiteral("The export folder %1 does not exist.").arg(folder.filePath(QStringLiteral("missing")))},
        {plainFile, QStringLiteral("B1"), TwoSamples,
         QStringLiteral("The export folder %1 is not a folder.").arg(plainFile)},
        {QString(), QStringLiteral("B1"), TwoSamples,
         QStringLiteral("No export folder is set for this batch station.")},
        {folder.path(), QString(), TwoSamples,
         QStringLiteral("The batch has no name to name its sequence file with: save it first.")},
        {folder.path(), QStringLiteral("B1"), {position(1, QVariant(), QStringLiteral("OIL"), QVariant())},
         QStringLiteral("The batch has no samples to export.")},
    };
    for (const Row &row : rows) {
        const Result result = sequencefile::write(row.folder, row.batch, row.positions);
        EXPECT_FALSE(result) << row.why.toStdString();
        EXPECT_EQ(result.why, row.why);
    }

    // Only this refusal comes from the file system, so only the start of the message is fixed; the
    // system's own reason follows the colon.
    const Result denied = sequencefile::write(unwritable, QStringLiteral("B1"), TwoSamples);
    EXPECT_FALSE(denied);
    EXPECT_TRUE(denied.why.startsWith(
        QStringLiteral("The sequence file B1.csv could not be written in %1: ").arg(unwritable)))
        << denied.why.toStdString();
    // Nothing may be left behind: no file in the refused folder, and no stray file in the test
    // folder or the read-only one.
    EXPECT_FALSE(QFile::exists(QDir(unwritable).filePath(QStringLiteral("B1.csv"))));
    EXPECT_EQ(filesIn(folder.path()), (QStringList{QStringLiteral("plain"), QStringLiteral("readonly")}));
    EXPECT_TRUE(filesIn(readOnly).isEmpty());
    // Gives the owner write permission back on the read-only folder once the checks are done.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The file keeps every value of the batch as it is: a reader that follows
// the CSV rules strictly reads back exactly the batch's values, whatever
// they hold; weights in plain decimal with their decimals, never with an
// exponent.
TEST(SequenceFile, AStrictCsvReaderReadsBackEveryValueOfTheBatch)
{
    // Each row pairs the values stored in the batch with the weight text the file must hold. A
    // double keeps at least one decimal (2.0 stays "2.0"), and a weight string is kept as written
    // ("2.50"). Exponents are written out: 1e-7 becomes "0.0000001" and "1.5E-3" becomes "0.0015".
    // Leading quotes and equals signs come back unchanged.
    const struct
    {
        QVariant sampleId;
        QString type;
        QVariant weight;
        QString weightRead; // the weight as the file holds it
    } rows[] = {
        {QStringLiteral("  lead"), QStringLiteral("trail  "), 0.988, QStringLiteral("0.988")},
        {QStringLiteral(" both "), QStringLiteral("\ttab"), 2.0, QStringLiteral("2.0")},
        {QStringLiteral("a,b"), QStringLiteral("say \"hi\""), 0.00001, QStringLiteral("0.00001")},
        {QStringLiteral("line\nbreak"), QStringLiteral("cr\rlf\r\n"), 12.35, QStringLiteral("12.35")},
        {QStringLiteral("\""), QStringLiteral(","), 123.5, QStringLiteral("123.5")},
        {QStringLiteral("'00000507"), QStringLiteral("=1+2"), 12345.0, QStringLiteral("12345.0")},
        {QStringLiteral("\u00d6l \u2014 \u6cb9"), QString(), QVariant(), QString()},
        {508, QStringLiteral("SAMPLE"), QStringLiteral("2.50"), QStringLiteral("2.50")},
        {QStringLiteral("00000509"), QStringLiteral("SAMPLE"), QStringLiteral("1.5E-3"), QStringLiteral("0.0015")},
        {QStringLiteral("00000510"), QStringLiteral("SAMPLE"), 1e-7, QStringLiteral("0.0000001")},
    };
    QList<Samples> batch;
    // Positions are numbered from 1 in row order, so row i is expected on line i + 1, after the
    // header.
    for (qsizetype i = 0; i < qsizetype(std::size(rows)); ++i)
        batch << position(qint16(i + 1), rows[i].sampleId, rows[i].type, rows[i].weight);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const Result written = sequencefile::write(folder.path(), QStringLiteral("KF01-0009"), batch);
    ASSERT_TRUE(written) << written.why.toStdString();
    QString why;
    const QList<QStringList> read = readByPython(written.path, &why);
    // One line per row plus the header; when Python failed, why explains the empty result.
    ASSERT_EQ(read.size(), qsizetype(std::size(rows)) + 1) << why.toStdString();
    EXPECT_EQ(read[0], (QStringList{QStringLiteral("Position"), QStringLiteral("Sample ID"),
                                    QStringLiteral("Sample Type"), QStringLiteral("Weight")}));
    for (qsizetype i = 0; i < qsizetype(std::size(rows)); ++i) {
        const Samples &held = batch[i];
        SCOPED_TRACE(held.Sample_ID().toString().toStdString());
        EXPECT_EQ(read[i + 1], (QStringList{QString::number(held.Position()), held.Sample_ID().toString(),
                                            held.Sample_Type(), rows[i].weightRead}));
        // For double weights the text must also parse back to the same value, so the plain decimal
        // form loses nothing.
        if (held.Weight().typeId() == QMetaType::Double) {
            EXPECT_EQ(read[i + 1].value(3).toDouble(), held.Weight().toDouble());
        }
    }
}
