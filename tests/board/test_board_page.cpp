// The lab's board as a supervisor sees it: the real sampledesk-board beside
// two station processes holding racks on one embedded lab database file,
// its /api/board compared with the file, and its page read in headless
// Chromium; then the file goes away and the page says so.

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

// A name that would run as a script were it written into the page as markup.
const QString HostileName = QStringLiteral("<script>document.title='owned'</script>Mara");

// Runs the real board program against a lab database file made by the labdb tool, with two station
// processes holding racks on it, and checks the board's JSON and its rendered page against what
// the file itself holds. SetUp builds the file, plants an employee name made of markup and writes
// the lab.conf that the stations and the board both read. startStation and startBoard launch the
// programs, and the waitFor helpers poll until a condition holds or Ceiling runs out. The sql
// helper reads the same file directly and gives the expected values. TearDown kills the board and
// writes the stop file that every station's play script awaits, so the stations end on their own.
class BoardPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QProcess init;
        init.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), {QStringLiteral("init"), database()});
        ASSERT_TRUE(init.waitForFinished(60000));
        ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
        // Doubling each single quote keeps the hostile name inside one SQL string literal, so
        // 'owned' is written as ''owned'' and the name is stored unchanged.
        sql(QStringLiteral("update peldram_employees set first_name = '%1' where emp_num = 1001")
                .arg(QString(HostileName).replace(u'\'', QStringLiteral("''"))));
        // Port 0 lets the system pick a free port, which startBoard later reads from the board's
        // output; a one-second refresh keeps every wait on the board short.
        writeFile(QStringLiteral("lab.conf"),
                  QStringLiteral("[database]\nconnection=\"Driver={sampledesk-labdb};Database=%1;\"\n"
                                 "[board]\nlisten=127.0.0.1:0\nrefresh_seconds=1\n")
                      .arg(database()));
    }

    void TearDown() override
    {
        // The board is killed outright, while the stations are only asked to stop and are killed
        // if one has not ended within 15 seconds.
        if (board) {
            board->kill();
            board->waitForFinished();
        }
        // An empty file is enough, because the stations' scripts wait only for this path to exist.
        writeFile(QStringLiteral("stop"), QString());
        for (auto &process : processes) {
            if (!process->waitForFinished(15000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QString database() const { return path(QStringLiteral("lab.db")); }
    void writeFile(const QString &name, const QString &text)
    {
        QFile file(path(name));
        // A failed ASSERT here returns from this helper alone, so the caller goes on with the test
        // marked failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // Rows of a select on the file, straight through SQLite, each row's
    // columns joined by '|'.
    QStringList sql(const QString &statement)
    {
        sqlite3 *db = nullptr;
        QStringList rows;
        if (sqlite3_open(database().toUtf8().constData(), &db) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open the lab file";
            // SQLite can hand back a handle even when the open fails, so it is closed before the
            // empty list is returned.
            sqlite3_close(db);
            return rows;
        }
        // A read waits up to 15 seconds while a station or the board holds the file locked,
        // instead of failing at once.
        sqlite3_busy_timeout(db, 15000);
        sqlite3_stmt *stmt = nullptr;
        // A failed prepare leaves stmt null, so the loop is skipped and an empty list comes back
        // after the failure is reported.
        EXPECT_EQ(sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                columns.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
            rows.append(columns.join(u'|'));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return rows;
    }

    // A station process that logs in and then holds its rack until the test
    // ends.
    void startStation(const QString &password, const QStringList &options)
    {
        // The script types the password into the key form, touches lbl_Key_52 and the login
        // button, waits for the rack description to appear, then waits for the stop file that
        // TearDown writes, so the station keeps its rack until the test ends.
        writeFile(password + QStringLiteral(".play"),
                  QStringLiteral("when Form_KeyInput\n  type %1\n  touch lbl_Key_52\nend\ntouch cmd_Login\n"
                                 "wait lbl_rackDesc 170000\nawait %2 400000\n")
                      .arg(password, path(QStringLiteral("stop"))));
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("SAMPLEDESK_CONNECTION"));
        // The stations run with no display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Both stations share a config home, but each has its own state home named after its
        // password, so they never share state files.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state-") + password));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(SAMPLEDESK_PROGRAM),
                       QStringList{QStringLiteral("--config"), path(QStringLiteral("lab.conf")), QStringLiteral("--play"),
                                   path(password + QStringLiteral(".play"))}
                           + options);
        // Kept here so waitForHolds can notice a station that has ended and TearDown can stop it.
        processes.push_back(std::move(process));
    }

    // Starts the board and answers its address.
    QString startBoard()
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(SAMPLEDESK_BOARD), {QStringLiteral("--config"), path(QStringLiteral("lab.conf"))});
        QString address;
        const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
        (void)QTest::qWaitFor(
            [&] {
                const QRegularExpressionMatch match = listening.match(QString::fromUtf8(process->peek(4096)));
                if (match.hasMatch())
                    address = match.captured(1);
                return !address.isEmpty() || process->state() == QProcess::NotRunning;
            },
            Ceiling);
        EXPECT_FALSE(address.isEmpty()) << process->readAllStandardError().toStdString();
        // The board is kept even when no address was seen, so TearDown still kills it.
        board = std::move(process);
        return address;
    }

    QJsonObject fetchJson(const QString &url)
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Whichever comes first, the finished reply or the Ceiling timer, ends the local loop. An
        // empty or non-JSON body gives an empty object, which the callers' conditions treat as not
        // done yet.
        QTimer::singleShot(Ceiling, &loop, &QEventLoop::quit);
        loop.exec();
        if (reply->error() != QNetworkReply::NoError)
            ADD_FAILURE() << url.toStdString() << ": " << reply->errorString().toStdString();
        const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return json;
    }

    // The page as headless Chromium has it once its script has run.
    QString pageAsShown(const QString &url)
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        // With no chromium on PATH an empty page comes back.
        if (chromium.isEmpty())
            return {};
        QTemporaryDir profile;
        QProcess browser;
        // A fresh profile for each call keeps runs apart. --virtual-time-budget lets the page's
        // script run for 4000 ms of virtual time before --dump-dom prints the resulting DOM to
        // standard output.
        browser.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                 QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                                 QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                                 QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                                 QStringLiteral("--user-data-dir=") + profile.path(),
                                 QStringLiteral("--virtual-time-budget=4000"), QStringLiteral("--dump-dom"), url});
        EXPECT_TRUE(browser.waitForFinished(90000)) << "chromium did not finish";
        return QString::fromUtf8(browser.readAllStandardOutput());
    }

    // Waits until the stations hold `count` racks more than the demo's one,
    // or a station has ended (its script failed).
    bool waitForHolds(int count)
    {
        bool held = false;
        (void)QTest::qWaitFor(
            [&] {
                // An ended station stops the wait at once with held still false, so a failed
                // script does not use up the whole Ceiling.
                for (const auto &station : processes)
                    if (station->state() == QProcess::NotRunning)
                        return true;
                // This counts every held rack in the file, so for count 2 the wait needs three:
                // the one already held plus one for each station.
                held = sql(QStringLiteral("select count(*) from labrack_racks where curr_user is not null"))
                           .value(0)
                           .toInt()
                       == count + 1;
                return held;
            },
            Ceiling);
        return held;
    }

    // Waits until the board's document says `done` of it; the last one read.
    QJsonObject waitForDocument(const QString &address, const std::function<bool(const QJsonObject &)> &done)
    {
        QJsonObject json;
        (void)QTest::qWaitFor(
            [&] {
                // A new document is fetched each round, and the last one is returned even if done
                // never held, so the caller's checks report what was actually seen.
                json = fetchJson(address + QStringLiteral("api/board"));
                return done(json);
            },
            Ceiling);
        return json;
    }

    // Loads the page in Chromium until `done` holds of it (the browser's
    // own start may be slower than its time budget on a loaded machine).
    QString waitForPage(const QString &address, const std::function<bool(const QString &)> &done)
    {
        QString page;
        QDeadlineTimer deadline(Ceiling);
        // Each round starts a fresh Chromium and the page is loaded at least once. A missing
        // chromium keeps returning empty pages until the deadline passes.
        do
            page = pageAsShown(address);
        while (!done(page) && !deadline.hasExpired());
        return page;
    }

    // How long the test waits for the programs at most: station processes
    // and Chromium start slowly on a loaded build machine, and every wait
    // ends as soon as what it waits for is there.
    static constexpr int Ceiling = 240000;

    // Holds lab.db, lab.conf, the play scripts, the stop file and each station's state folder, and
    // all of it is removed with the fixture.
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> processes; // the stations
    // Set by startBoard, whether or not the board started.
    std::unique_ptr<QProcess> board;
};

TEST_F(BoardPage, ShowsTheHoldsAndQueuesOfTheStationsAndSaysWhenTheDatabaseIsGone)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty()) {
        // Outside CI a missing chromium skips the test. With CI=true it fails instead, so the page
        // checks can never pass there without being run.
        if (qgetenv("CI") == "true")
            FAIL() << "chromium is not installed";
        GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
    }
    startStation(QStringLiteral("bench1"), {});
    startStation(QStringLiteral("bench3"), {QStringLiteral("--station"), QStringLiteral("SCALE"),
                                            QStringLiteral("--test-group"), QStringLiteral("KF")});
    // On failure each station's own output is shown, since it tells which step of its script
    // failed.
    if (!waitForHolds(2)) {
        for (auto &station : processes)
            ADD_FAILURE() << "a station said: " << station->readAllStandardError().toStdString()
                          << station->readAllStandardOutput().toStdString();
        FAIL() << "the stations did not take their racks";
    }
    // The board starts only after both holds are in the file, but its first reads may come before
    // its first refresh, hence the wait below.
    const QString address = startBoard();
    ASSERT_FALSE(address.isEmpty());

    // The document against the file, once the board has read the three holds.
    const QJsonObject json = waitForDocument(address, [](const QJsonObject &document) {
        return document.value(QStringLiteral("reachable")).toBool()
               && document.value(QStringLiteral("holds")).toArray().size() == 3;
    });
    // Every key must be present, even when its value is empty.
    for (const char *field : {"lab_code", "generated_at", "data_time", "reachable", "error", "refresh_seconds",
                              "stale_minutes", "holds", "queues", "finished_today"})
        EXPECT_TRUE(json.contains(QLatin1String(field))) << field;
    EXPECT_TRUE(json.value(QStringLiteral("reachable")).toBool());
    // Each hold is reduced to rack|holder|station|emp_num, the same shape as the SQL rows below,
    // so the two sets compare directly. The holder comes from the trimmed first and last names
    // joined by one space.
    std::set<QString> holdsShown;
    for (const QJsonValue hold : json.value(QStringLiteral("holds")).toArray())
        holdsShown.insert(QStringList{hold[QStringLiteral("rack")].toString(), hold[QStringLiteral("holder")].toString(),
                                      hold[QStringLiteral("station")].toString(),
                                      QString::number(hold[QStringLiteral("holder_emp_num")].toInt())}
                              .join(u'|'));
    const QStringList held = sql(QStringLiteral(
        "select r.rack_desc, trim(e.first_name) || ' ' || trim(e.last_name), r.curr_station, r.curr_user "
        "from labrack_racks r join peldram_employees e on e.emp_num = r.curr_user where r.curr_user is not null"));
    EXPECT_EQ(holdsShown, std::set<QString>(held.cbegin(), held.cend()));
    // The count is checked apart from the sets, because a set would merge two identical holds into
    // one.
    EXPECT_EQ(held.size(), 3);

    std::set<QString> queuesShown;
    for (const QJsonValue queue : json.value(QStringLiteral("queues")).toArray()) {
        const QJsonObject by = queue[QStringLiteral("by_priority")].toObject();
        // Only priorities with samples above zero are kept, since the SQL yields a row only where
        // waiting samples exist.
        for (const QString &priority : by.keys())
            if (by.value(priority)[QStringLiteral("samples")].toInt() > 0)
                queuesShown.insert(QStringList{queue[QStringLiteral("test_group")].toString(), priority,
                                               QString::number(by.value(priority)[QStringLiteral("samples")].toInt())}
                                       .join(u'|'));
    }
    // Any priority other than the four named ones counts as OTHER, and samples are counted by
    // distinct lab_id among unheld rows of lab ZLVMIS, giving rows such as "KF|RUSH|3". The
    // board's by_priority keys must use these same names for the sets to match.
    const QStringList waiting = sql(QStringLiteral(
        "select test_group, case when upper(priority) in ('CRITICAL', 'URGENT', 'RUSH', 'RETEST') "
        "then upper(priority) else 'OTHER' end as p, count(distinct lab_id) "
        "from labrack_queue where curr_user is null and lab_code = 'ZLVMIS' group by 1, 2"));
    EXPECT_EQ(queuesShown, std::set<QString>(waiting.cbegin(), waiting.cend()));
    // A non-empty result keeps the set comparison above from passing on two empty sets.
    EXPECT_FALSE(waiting.isEmpty());

    // The page: both stations' holds with their holders, the queues with
    // their counts, the hostile name as text.
    const QString page
        = waitForPage(address, [](const QString &shown) { return shown.contains(QStringLiteral("data-rack=")); });
    EXPECT_TRUE(page.contains(QStringLiteral("Live"))) << page.toStdString();
    for (const char *rack : {"SCR-102", "WGT-201", "SCR-105"})
        EXPECT_TRUE(page.contains(QStringLiteral("data-rack=\"%1\"").arg(QLatin1String(rack)))) << rack;
    EXPECT_TRUE(page.contains(QStringLiteral("Ines Kallio")));
    // The planted name must appear escaped, as text, with its last name after it. The two checks
    // that follow confirm the page has no script element from the name and that its title was not
    // changed.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;document.title='owned'&lt;/script&gt;Mara Ostrova")))
        << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<script>document.title")));
    EXPECT_FALSE(page.contains(QStringLiteral("<title>owned")));
    for (const QString &row : waiting) {
        const QStringList parts = row.split(u'|');
        // For each waiting row there must be a cell, somewhere after that group's data-group
        // attribute, whose data-priority matches and whose text ends in "/ count". For "KF|RUSH|3"
        // that is data-priority="RUSH">5 / 3< after data-group="KF". Only the group is escaped for
        // the regex, because the priority is a fixed word and the count is digits.
        const QRegularExpression cell(
            QStringLiteral("data-group=\"%1\".*?data-priority=\"%2\">\\d+ / %3<")
                .arg(QRegularExpression::escape(parts[0]), parts[1], parts[2]),
            QRegularExpression::DotMatchesEverythingOption);
        EXPECT_TRUE(cell.match(page).hasMatch()) << row.toStdString();
    }

    // The database goes away: the page keeps the last data, greyed, and
    // says why.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::rename(database() + QLatin1String(suffix), path(QStringLiteral("away")) + QLatin1String(suffix));
    // The document must contain the key, so an empty result from a failed fetch is not taken for
    // an unreachable database.
    waitForDocument(address, [](const QJsonObject &document) {
        return document.contains(QStringLiteral("reachable")) && !document.value(QStringLiteral("reachable")).toBool();
    });
    const QString gone = waitForPage(
        address, [](const QString &shown) { return shown.contains(QStringLiteral("Database unreachable")); });
    EXPECT_TRUE(gone.contains(QStringLiteral("Database unreachable"))) << gone.toStdString();
    EXPECT_TRUE(gone.contains(QStringLiteral("The laboratory database cannot be reached.")));
    // The last data stays on the page under the stale-data class, so the rack SCR-102 is still
    // listed.
    EXPECT_TRUE(gone.contains(QStringLiteral("class=\"stale-data\"")));
    EXPECT_TRUE(gone.contains(QStringLiteral("data-rack=\"SCR-102\"")));
    // The files are put back before TearDown writes the stop file for the stations.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::rename(path(QStringLiteral("away")) + QLatin1String(suffix), database() + QLatin1String(suffix));
}

} // namespace
