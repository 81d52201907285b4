#pragma once

#include <QObject>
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
    // A browser failure is told while `owner` (the window that opened the
    // document) lives; without one, the station must outlive the browser's
    // start.
    explicit Documents(StationContext &station, QObject *owner = nullptr);

    // Looks the test group's document up and starts the browser on it,
    // without waiting; nothing happens when no published document matches.
    // A browser that cannot start or ends with a failure gets one message
    // naming the document.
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

    // What the technician reads when the browser failed on `document`.
    static QString browserFailureMessage(const QString &document);

private:
    void openInBrowser(const QString &document, QStringList command);

    StationContext &m_station;
    QObject *m_owner = nullptr;
};

} // namespace sd
