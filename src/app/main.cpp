// sampledesk: the bench station program.

#include "station/StationContext.h"
#include "db/Settings.h"
#include "labdb/LabEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {

QString demoDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/demo.db");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sampledesk"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Bench station of the oil-analysis laboratory."));
    parser.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Work on the embedded demo lab database (created on first use)."));
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Read the settings from FILE."),
                                    QStringLiteral("FILE"));
    parser.addOptions({demo, config});
    parser.process(app);

    sd::StationContext station;
    QString where;
    if (parser.isSet(demo)) {
        const QString path = demoDatabasePath();
        QString error;
        if (!QFile::exists(path) && !sd::labdb::LabEngine::create(path, &error)) {
            err << "sampledesk: cannot create the demo lab database: " << error << Qt::endl;
            return 1;
        }
        station.db.setConnection_String(sd::embeddedConnectionString(path));
        where = QStringLiteral("the demo lab database at %1").arg(path);
    } else {
        const sd::Settings settings(parser.value(config));
        station.db.setConnection_String(settings.connectionString());
        where = QStringLiteral("the laboratory database");
    }

    sd::RecordSet rs = station.db.Get_Recordset(
        QStringLiteral("select count(*) as EMPLOYEES from peldram.dbo.view_employees(nolock)"), true);
    if (!rs.isOpen()) {
        err << "sampledesk: " << where << " cannot be reached." << Qt::endl;
        return 1;
    }
    out << "sampledesk: connected to " << where << " (" << rs.value(QStringLiteral("EMPLOYEES")).toInt()
        << " employees)" << Qt::endl;
    return 0;
}
