/*
 * Command-line helpers: the version line, the arguments and program folder read before any
 * application object exists, and a man(7) page writer. manualPage emits the header, name, synopsis
 * and options itself, then hands the description and each extra section to writeBody. writeBody
 * turns blank-line-separated paragraphs into .PP blocks and "* " items into .TP entries. All text
 * from the page's tables passes through roffEscaped; only section headings are written unescaped.
 */
#include "CommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace sd {

QString versionLine(const QString &program)
{
    return QStringLiteral("%1 %2 (built %3)")
        .arg(program, QStringLiteral(SAMPLEDESK_VERSION), QStringLiteral(SAMPLEDESK_BUILD_DATE));
}

QStringList commandLineArguments(int argc, char *argv[])
{
    QStringList arguments;
    // fromLocal8Bit decodes each argument the way Qt decodes argv.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString programFolder()
{
    // Before a QCoreApplication exists, the executable's folder is found by resolving the
    // /proc/self/exe link instead.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString roffEscaped(const QString &text)
{
    QString escaped = text;
    // Backslashes are escaped first; otherwise the backslash of each "\-" would itself be turned
    // into "\e".
    escaped.replace(u'\\', QStringLiteral("\\e")).replace(u'-', QStringLiteral("\\-"));
    QStringList lines = escaped.split(u'\n');
    // A line starting with '.' or '\'' would be read as a roff request; the zero-width "\&" in
    // front makes it plain text.
    for (QString &line : lines)
        if (line.startsWith(u'.') || line.startsWith(u'\''))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(u'\n');
}

namespace {

void writeBody(QTextStream &out, const QString &body)
{
    const QStringList paragraphs = body.split(QStringLiteral("\n\n"));
    for (const QString &paragraph : paragraphs) {
        if (!paragraph.startsWith(QStringLiteral("* "))) {
            out << ".PP\n" << roffEscaped(paragraph) << "\n";
            continue;
        }
        // Splitting "* a\n* b" gives "* a" and "b": only the first item keeps its "* ", which the
        // next line strips.
        for (const QString &item : paragraph.split(QStringLiteral("\n* "))) {
            const QString text = item.startsWith(QStringLiteral("* ")) ? item.mid(2) : item;
            // The term ends at " -- " and the text starts four characters later: "verbose -- more
            // output" gives term "verbose" and text "more output"; without the separator the whole
            // item is the term and the text is empty.
            const qsizetype dash = text.indexOf(QStringLiteral(" -- "));
            out << ".TP\n.B " << roffEscaped(dash < 0 ? text : text.left(dash)) << "\n"
                << roffEscaped(dash < 0 ? QString() : text.mid(dash + 4)) << "\n";
        }
    }
}

} // namespace

QString manualPage(const ManualPage &page)
{
    QString text;
    QTextStream out(&text);
    out << ".TH " << page.program.toUpper() << " 1 \"" << SAMPLEDESK_BUILD_DATE << "\" \"" << page.program << " "
        << SAMPLEDESK_VERSION << "\" \"sampledesk\"\n";
    out << ".SH NAME\n" << roffEscaped(page.program) << " \\- " << roffEscaped(page.summary) << "\n";
    out << ".SH SYNOPSIS\n";
    for (const QString &line : page.synopsis)
        out << ".nf\n" << roffEscaped(line) << "\n.fi\n";
    out << ".SH DESCRIPTION\n";
    writeBody(out, page.description);
    if (!page.options.isEmpty()) {
        out << ".SH OPTIONS\n";
        for (const QCommandLineOption &option : page.options) {
            // Options hidden from --help are left out of the page too.
            if (option.flags().testFlag(QCommandLineOption::HiddenFromHelp))
                continue;
            // A one-letter name gets one dash and a longer name two: "v" becomes \-v and "verbose"
            // \-\-verbose, both in bold.
            QStringList names;
            for (const QString &name : option.names())
                names << (name.size() == 1 ? QStringLiteral("\\fB\\-%1\\fR") : QStringLiteral("\\fB\\-\\-%1\\fR"))
                             .arg(roffEscaped(name));
            out << ".TP\n" << names.join(QStringLiteral(", "));
            if (!option.valueName().isEmpty())
                out << " \\fI" << roffEscaped(option.valueName()) << "\\fR";
            out << "\n" << roffEscaped(option.description()) << "\n";
        }
    }
    for (const auto &[heading, body] : page.sections) {
        out << ".SH " << heading.toUpper() << "\n";
        writeBody(out, body);
    }
    // QTextStream buffers its output, so the string is complete only after the flush.
    out.flush();
    return text;
}

} // namespace sd
