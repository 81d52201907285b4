#include "Documents.h"

#include "db/SqlText.h"
#include "db/Values.h"
#include "station/StationContext.h"

#include <QProcess>

namespace sd {

Documents::Documents(StationContext &station)
    : m_station(station)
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
        QStringList command = browserCommandLine(m_station.Browser_Command, address);
        const QString program = command.takeFirst();
        // The browser is the station's concern no further: it is not waited for.
        if (!program.isEmpty())
            QProcess::startDetached(program, command);
    }
    rs.close();
}

} // namespace sd
