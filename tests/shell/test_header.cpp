// The banner, the status line, work instructions, and captions that fit.

#include "shell/Documents.h"
#include "shell/Form_Header.h"
#include "shell/Form_Alert.h"
#include "shell/Form_KeyInput.h"
#include "shell/Look.h"
#include "shell/Scale.h"
#include "support/StationFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

class Banner : public sd::test::StationTest
{
protected:
    // A stand-in browser that writes its arguments, one a line, to a file.
    QString recordingBrowser()
    {
        const QString script = dir.filePath(QStringLiteral("browser"));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // "> $0.args" rewrites the file on each start, so it holds the arguments of the latest
        // launch only.
        f.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args\"\n");
        f.close();
        // Owner-only permissions, with execute so the script can be started as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    // The arguments the stand-in browser was started with, once it wrote them.
    QStringList browserArguments(const QString &script)
    {
        QFile args(script + QStringLiteral(".args"));
        // The browser runs as its own process, so this waits up to five seconds for a non-empty
        // file and gives an empty list if none appears.
        if (!QTest::qWaitFor([&] { return args.exists() && args.size() > 0; }, 5000))
            return {};
        args.open(QIODevice::ReadOnly);
        return QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

TEST_F(Banner, ResizePanelPutsTheBadgeAndTheStatusLineAtThePanelsRightEnd)
{
    login(QStringLiteral("bench1"));
    Form_Header &banner = *windows->existingHeader();
    // 9000 is in twips; with a badge 1000 twips wide the checks below expect 200 twips right of
    // the badge and 100 between the status line and the badge.
    banner.Resize_Panel(9000);
    const QRect panel = ui::twipsOf(control(QStringLiteral("shp_mainPanel")));
    const QRect badge = ui::twipsOf(control(QStringLiteral("img_iso")));
    const QRect status = ui::twipsOf(control(QStringLiteral("lbl_Status")));
    EXPECT_EQ(panel.width(), 9000);
    EXPECT_EQ(panel.left() + panel.width() - (badge.left() + badge.width()), qRound(0.2 * badge.width()));
    EXPECT_EQ(badge.left() - (status.left() + status.width()), qRound(0.1 * badge.width()));
    // The banner spans the 1024-pixel window width and stands 80 scaled pixels tall.
    EXPECT_EQ(banner.geometry(), QRect(0, 0, 1024, ui::px(80)));
}

TEST_F(Banner, StationCaptionAndStatusLine)
{
    login(QStringLiteral("bench2"));
    Form_Header &banner = *windows->existingHeader();
    // The user's name is shown lowercased.
    EXPECT_EQ(control<QLabel>(QStringLiteral("lbl_UserDesc"))->text(), u"tomas velde");
    station.employee.setStation(QString());
    banner.showStation();
    // An empty station name still leaves a leading blank before "STATION".
    EXPECT_EQ(control<QLabel>(QStringLiteral("lbl_Station"))->text(), u" STATION");

    // Set_Status returns the status it replaces, empty the first time, and shows the new one
    // lowercased.
    EXPECT_EQ(windows->Set_Status(QStringLiteral("SAVING RESULTS")), QString());
    EXPECT_EQ(control<QLabel>(QStringLiteral("lbl_Status"))->text(), u"saving results");
    EXPECT_EQ(windows->Set_Status(QStringLiteral("Ready")), u"saving results");
}

TEST_F(Banner, BadgeOpensTheWorkInstructionInTheConfiguredBrowser)
{
    station.Browser_Command = recordingBrowser();
    station.Documents_Host = QStringLiteral("docs.lab");
    login(QStringLiteral("bench1"));
    // The clock is moved on, so touching the badge must record the new time as the last activity.
    advance(120);
    EXPECT_TRUE(touch(QStringLiteral("img_iso")));
    EXPECT_EQ(station.Last_Activity, now);
    EXPECT_EQ(browserArguments(station.Browser_Command),
              QStringList{QStringLiteral("http://docs.lab/DocsOnLine//ISO9001-2000/LWI/LWI-SCR-014.pdf")});
}

TEST_F(Banner, ABrowserThatCannotStartOrFailsIsToldOnceNamingTheDocument)
{
    login(QStringLiteral("bench1"));
    // A missing program, one that exits with failure, and one that writes to its error output and
    // exits with 3.
    for (const char *browser : {"/nonexistent/browser --kiosk", "false", "sh -c 'echo shell words >&2; exit 3'"}) {
        station.Browser_Command = QString::fromUtf8(browser);
        QStringList said;
        whenModal(QStringLiteral("MessageBox"), [&] {
            said.append(caption(QStringLiteral("lbl_Message")));
            EXPECT_TRUE(touch(QStringLiteral("cmd_OK")));
        });
        EXPECT_TRUE(touch(QStringLiteral("img_iso")));
        // Up to ten seconds for the message; exactly one per browser, naming the document and
        // never the browser's own output.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !said.isEmpty(); }, 10000)) << browser;
        ASSERT_EQ(said.size(), 1) << browser;
        EXPECT_TRUE(said[0].startsWith(u"The work instruction LWI-SCR-014.pdf could not be opened"))
            << said[0].toStdString();
        EXPECT_FALSE(said[0].contains(u"shell words")) << said[0].toStdString();
    }
}

TEST_F(Banner, BrowserCommandWordsComeBeforeTheAddressWithoutAShell)
{
    // Quoted words stay whole, and the address is one last argument, so ";rm" stays inside it.
    EXPECT_EQ(Documents::browserCommandLine(QStringLiteral("firefox --kiosk \"a b\""), QStringLiteral("http://x/;rm")),
              (QStringList{QStringLiteral("firefox"), QStringLiteral("--kiosk"), QStringLiteral("a b"),
                           QStringLiteral("http://x/;rm")}));
}

TEST_F(Banner, OnlyAWholeEntryOfTheListMatchesAndOnlyPublishedDocumentsOpen)
{
    station.Browser_Command = recordingBrowser();
    Documents documents(station);
    // PRESCREEN's document also answers the query for "SCREEN;".
    ASSERT_TRUE(station.db.Execute_SQL(
        QStringLiteral("update sop.dbo.documents set Test_Group = 'VISUAL;' where DOC_ID = 'LWI-SCR-014'"), true));
    documents.Show_Documents(QStringLiteral("SCREEN"));
    documents.Show_Documents(QStringLiteral("TBN")); // no file type yet
    documents.Show_Documents(QStringLiteral("NOSUCH"));
    documents.Show_Documents(QStringLiteral("TAN AUTO"));
    EXPECT_EQ(browserArguments(station.Browser_Command),
              QStringList{QStringLiteral("http:///DocsOnLine//ISO9001-2000/LWI/LWI-TAN-007.pdf")});

    // The group is trimmed and given a semicolon, so charindex also finds "PRESCREEN;";
    // listsTestGroup then rejects such partial entries.
    EXPECT_EQ(Documents::documentsStatement(QStringLiteral(" SCREEN ")),
              u"select * from sop.dbo.documents (nolock) where charindex('SCREEN;', Test_Group) > 0");
    const struct
    {
        const char *list;
        bool lists;
    } lists[] = {{"SCREEN;VISUAL;", true}, {"VISUAL;SCREEN;", true}, {"PRESCREEN;", false},
                 {"SCREENING;", false},    {"SCREEN", false},         {"KF; SCREEN ;", true}};
    for (const auto &l : lists)
        EXPECT_EQ(Documents::listsTestGroup(QLatin1String(l.list), QStringLiteral("SCREEN")), l.lists) << l.list;
}

// No caption of a label or button of the shell's windows is cut off.
TEST_F(Banner, NoCaptionIsClippedAtTenTwentyFourBySevenSixtyEight)
{
    login(QStringLiteral("bench2"));
    windows->Set_Status(QStringLiteral("SAVE EDITED RESULTS?"));
    windows->keyInput().setDescription(QStringLiteral("Enter Password"));
    // The main window, the keyboard and the alert, each searched through all their child widgets.
    const QList<QWidget *> roots{window.get(), static_cast<QWidget *>(&windows->keyInput()), static_cast<QWidget *>(&windows->alert())};
    for (QWidget *root : roots) {
        for (QWidget *w : root->findChildren<QWidget *>()) {
            QString text;
            // Word-wrapped labels are skipped, since their text may take several lines.
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap())
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = button->text();
            if (text.isEmpty())
                continue;
            const QFontMetrics metrics(w->font());
            EXPECT_LE(metrics.horizontalAdvance(text), w->contentsRect().width()) << w->objectName().toStdString();
            // A caption's height may run up to two pixels past its widget's contents.
            EXPECT_LE(metrics.height(), w->contentsRect().height() + 2) << w->objectName().toStdString();
        }
    }
}

} // namespace
