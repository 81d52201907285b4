#pragma once

#include <QString>
#include <QStringList>

namespace sd {

class StationContext;

// Opens the work instruction of a test group in the station's browser.
// The laboratory lists its documents in sop.dbo.documents; a document
// belongs to every test group named in its Test_Group list ("SCREEN;KF;").
class Documents
{
public:
    explicit Documents(StationContext &station);

    // Looks the test group's document up and starts the browser on it,
    // detached; nothing happens when no published document matches.
    void Show_Documents(const QString &testGroup);

    // The query as sent. It finds every list that holds the name followed by
    // a semicolon; the rows are then matched against whole entries.
    static QString documentsStatement(const QString &testGroup);
    // Whether a Test_Group list names the test group as one of its entries.
    static bool listsTestGroup(const QString &list, const QString &testGroup);
    // The document's address on the document server.
    static QString documentAddress(const QString &host, const QString &docId, const QString &docType);
    // The browser's program and arguments for an address: the configured
    // command split into words (no shell involved), the address last.
    static QStringList browserCommandLine(const QString &browserCommand, const QString &address);

private:
    StationContext &m_station;
};

} // namespace sd
