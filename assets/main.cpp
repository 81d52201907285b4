// sampledesk-assets: draws every picture of the station's images/ folder.
//
//   sampledesk-assets --out DIR            writes the pictures into DIR
//   sampledesk-assets --contact-sheet FILE writes one PNG of all of them
//   sampledesk-assets --list               prints their file names
//
// The drawing is deterministic: the same program gives the same bytes.

#include "ContactSheet.h"
#include "Encoders.h"
#include "Picture.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextStream>

#include <exception>

namespace {

// Succeeds only when the file opens, every byte is written and the flush succeeds, so a short
// write counts as failure. Truncate replaces any older file of the same name.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    // Build machines have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("sampledesk-assets"));
    QTextStream err(stderr);
    QTextStream out(stdout);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the pictures of the station's images/ folder."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Write every picture into DIR."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption sheetOption(QStringLiteral("contact-sheet"),
                                         QStringLiteral("Write one PNG with every picture and its name to FILE."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Print the file names."));
    parser.addOptions({outOption, sheetOption, listOption});
    parser.process(app);
    // With none of the three options there is nothing to do, so the help goes to stderr and the
    // exit code is 2, distinct from the 1 used for failures.
    if (!parser.isSet(outOption) && !parser.isSet(sheetOption) && !parser.isSet(listOption)) {
        err << parser.helpText();
        return 2;
    }

    // Text is drawn in Liberation Sans; without it the pictures would depend
    // on whatever font the machine substitutes.
    for (const QString &family : {QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Sans Narrow")}) {
        if (!QFontDatabase::families().contains(family)) {
            err << "sampledesk-assets: the font " << family << " is not installed (Debian: fonts-liberation)"
                << Qt::endl;
            return 1;
        }
    }

    sd::assets::PictureList pictures;
    // Any std::exception thrown while drawing ends the run with code 1 before any list, file or
    // sheet is produced.
    try {
        pictures = sd::assets::drawAllPictures();
    } catch (const std::exception &e) {
        err << "sampledesk-assets: " << e.what() << Qt::endl;
        return 1;
    }

    // The options combine, and when several are given they run in this order: list, then out, then
    // contact sheet.
    if (parser.isSet(listOption)) {
        for (const auto &picture : pictures)
            out << picture.name << '\n';
        out.flush();
    }

    if (parser.isSet(outOption)) {
        const QString dir = parser.value(outOption);
        // mkpath also creates missing parent directories and succeeds when the directory already
        // exists.
        if (!QDir().mkpath(dir)) {
            err << "sampledesk-assets: cannot create " << dir << Qt::endl;
            return 1;
        }
        for (const auto &picture : pictures) {
            const QByteArray bytes = sd::assets::encodePicture(picture.image, picture.name);
            const QString path = QDir(dir).filePath(picture.name);
            // An empty encoding counts as a failure, like a failed write. The run stops at the
            // first bad picture, so files written before it stay on disk.
            if (bytes.isEmpty() || !writeFile(path, bytes)) {
                err << "sampledesk-assets: cannot write " << path << Qt::endl;
                return 1;
            }
        }
    }

    if (parser.isSet(sheetOption)) {
        const QString path = parser.value(sheetOption);
        // The sheet is always encoded as PNG, whatever extension the path has.
        if (!sd::assets::contactSheet(pictures).save(path, "PNG")) {
            err << "sampledesk-assets: cannot write " << path << Qt::endl;
            return 1;
        }
    }
    return 0;
}
