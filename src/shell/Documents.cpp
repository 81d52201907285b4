#include "Documents.h"

#include "db/SqlText.h"
#include "db/Values.h"
#include "station/StationContext.h"

#include <QCoreApplication>
#include <QProcess>

namespace sd {

Documents::Documents(StationContext &station, QObject *owner)
    : m_station(station)
    , m_owner(owner)
{
}

QString Documents::documentsStatement(const QString &testGroup)
{
    // The name goes in as a literal with its semicolon, apostrophes doubled.
    return QStringLiteral("select * from sop.dbo.documents (nolock) where charindex(")
           + sqlTextLiteral(trimBlanks(testGroup) + u';') + QStringLiteral(", Test_Group) > 0");
}

bool Documents::listsTestGroup(const QString &list, const QString &testGroup)
{
    const QString name = trimBlanks(testGroup);
    const QStringList entries = list.split(u';');
    // The last piece follows the final semicolon: it is no entry.
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        if (trimBlanks(entries[i]) == name)
            return true;
    }
    return false;
}

QString Documents::documentAddress(const QString &host, const QString &docId, const QString &docType)
{
    return QStringLiteral("http://") + host + QStringLiteral("/DocsOnLine/") + QStringLiteral("/ISO9001-2000/LWI/")
           + trimBlanks(docId) + u'.' + trimBlanks(docType);
}

QStringList Documents::browserCommandLine(const QString &browserCommand, const QString &address)
{
    QStringList words = QProcess::splitCommand(browserCommand);
    words.append(address);
    return words;
}

void Documents::Show_Documents(const QString &testGroup)
{
    RecordSet rs = m_station.db.Get_Recordset(documentsStatement(testGroup), true);
    // A longer name ending in the group's name also contains "NAME;": the
    // first row that lists the group as a whole entry is the document.
    while (!rs.eof() && !listsTestGroup(textOf(rs.value(QStringLiteral("Test_Group"))), testGroup))
        rs.moveNext();
    if (!rs.eof() && !isNull(rs.value(QStringLiteral("DOC_TYPE")))) {
        const QString address = documentAddress(m_station.Documents_Host, textOf(rs.value(QStringLiteral("DOC_ID"))),
                                                 textOf(rs.value(QStringLiteral("DOC_TYPE"))));
        const QString document =
            trimBlanks(textOf(rs.value(QStringLiteral("DOC_ID")))) + u'.' + trimBlanks(textOf(rs.value(QStringLiteral("DOC_TYPE"))));
        openInBrowser(document, browserCommandLine(m_station.Browser_Command, address));
    }
    rs.close();
}

QString Documents::browserFailureMessage(const QString &document)
{
    return QStringLiteral("The work instruction %1 could not be opened: the station's browser did not start or "
                          "could not open it.\r\n\r\nCall the laboratory's IT support.")
        .arg(document);
}

void Documents::openInBrowser(const QString &document, QStringList command)
{
    const QString program = command.takeFirst();
    // The browser is not waited for; only a browser that cannot start or
    // ends with a failure is told to the technician, once, in the station's
    // words (its own output is its concern).
    auto *browser = new QProcess(QCoreApplication::instance());
    browser->setProgram(program);
    browser->setArguments(command);
    browser->setStandardOutputFile(QProcess::nullDevice());
    browser->setStandardErrorFile(QProcess::nullDevice());
    QObject *context = m_owner ? m_owner : browser;
    StationContext &station = m_station;
    const auto tell = [&station, document] { station.messageBox.show(browserFailureMessage(document)); };
    QObject::connect(browser, &QProcess::errorOccurred, context, [browser, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        browser->deleteLater();
        tell();
    });
    QObject::connect(browser, &QProcess::finished, context, [browser, tell](int exitCode, QProcess::ExitStatus status) {
        browser->deleteLater();
        if (exitCode != 0 || status != QProcess::NormalExit)
            tell();
    });
    if (program.isEmpty()) {
        browser->deleteLater();
        tell();
        return;
    }
    browser->start();
}

} // namespace sd
