// The images/ folder the build draws: every picture the station reads by
// name is there and decodes in the format its extension says, the dialog
// backgrounds have the dialogs' sizes, states and grades look different, and
// drawing again gives the same bytes.

#include "platform/ImageLookup.h"
#include "shell/KeyboardKeys.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QString imagesDir = QStringLiteral(SAMPLEDESK_IMAGES_DIR);

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromLatin1(name);
    return out;
}

// Every file name the station asks for, with the case it uses.
QStringList stationNames()
{
    QStringList all;
    // Rack screen.
    all << names({"bttn_save_idle.jpg", "bttn_save_on.jpg"});
    for (const char *code : {"CRITICAL", "URGENT", "RUSH", "RETEST"})
        for (const char *state : {"on", "off"})
            all << QStringLiteral("bttn_%1_%2.gif").arg(QLatin1String(code), QLatin1String(state));
    for (const char *letter : {"s", "w", "p"})
        for (const char *state : {"ready", "done"})
            all << QStringLiteral("cs_%1_%2.jpg").arg(QLatin1String(letter), QLatin1String(state));
    // Test screen buttons.
    for (int field = 0; field <= 9; ++field)
        for (const char *state : {"on", "off", "idle"})
            all << QStringLiteral("bttn_ScrnField_%1_%2.jpg").arg(field).arg(QLatin1String(state));
    all << names({"bttn_cam_pic_off.jpg", "bttn_cam_pic_idle.jpg", "bttn_cam_view_off.jpg", "bttn_cam_view_idle.jpg",
                  "bttn_Visual_on.jpg", "bttn_Visual_idle.jpg", "bttn_Spat_on.jpg", "bttn_Spat_idle.jpg"});
    // Reference picture lists of the rating panel, as the panel names them.
    all << names({"BTM_NORMAL.jpg", "BTM_WHITE_METAL_VLITE.jpg", "BTM_WHITE_METAL_LIGHT.jpg",
                  "BTM_WHITE_METAL_LTMOD.jpg", "BTM_WHITE_METAL_MODER.jpg", "BTM_WHITE_METAL_MDHVY.jpg",
                  "BTM_WHITE_METAL_HEAVY.jpg"});
    all << names({"BTM_NORMAL.jpg", "BTM_BABBITT_VLITE.jpg", "BTM_BABBITT_LIGHT.jpg", "BTM_BABBITT_LTMOD.jpg",
                  "BTM_BABBITT_MODER.jpg", "BTM_BABBITT_MDHVY.jpg", "BTM_BABBITT_HEAVY.jpg"});
    all << names({"none_0.jpg", "mat_1.jpg", "mat_2.jpg", "mat_3.jpg", "mat_4.jpg", "mat_5.jpg", "mat_6.jpg"});
    all << names({"BTM_NORMAL.jpg", "BTM_PRECIP_VLITE.jpg", "BTM_PRECIP_LIGHT.jpg", "BTM_PRECIP_LTMOD.jpg",
                  "BTM_PRECIP_MODER.jpg", "BTM_PRECIP_MDHVY.jpg", "BTM_PRECIP_HEAVY.jpg"});
    all << names({"BTM_NORMAL.jpg", "BTM_SILT_VLITE.jpg", "BTM_SILT_LIGHT.jpg", "BTM_SILT_LTMOD.jpg",
                  "BTM_SILT_MODER.jpg", "BTM_SILT_MDHVY.jpg", "BTM_SILT_HEAVY.jpg"});
    all << names({"BTM_NORMAL.JPG", "BTM_ODOR_AMMON.JPG", "BTM_ODOR_BURNT.JPG", "BTM_ODOR_FREON.JPG",
                  "BTM_ODOR_SOLVT.JPG", "BTM_ODOR_OTHER.JPG"});
    all << names({"BTM_NORMAL.JPG", "BTM_APPEAR_LAYRD.JPG", "BTM_APPEAR_MILKY.JPG", "BTM_APPEAR_HAZY.JPG",
                  "BTM_APPEAR_GLYCOL.JPG"});
    all << names({"BTM_NORMAL.JPG", "BTM_WATER_.1.JPG", "BTM_WATER_.5.JPG", "BTM_WATER_1.JPG", "BTM_WATER_2.JPG",
                  "BTM_WATER_5.JPG", "BTM_WATER_10.JPG"});
    return all;
}

// The pictures of the windows' design, with the sizes the windows rely on.
struct DesignPicture
{
    const char *name;
    int width;  // 0: any
    int height;
};
const DesignPicture designPictures[] = {
    // The keyboard window's size from the key table (15 twips to a pixel),
    // drawn at twice the pixels: the picture's keys lie under its touches.
    {"dlg_keyboard.bmp", sd::keyboard::WidthTwips * 2 / 15, sd::keyboard::HeightTwips * 2 / 15},
    {"dlg_alert.bmp", 531, 209},     // client area 7965 x 3135 twips
    {"dlg_question.bmp", 531, 209},
    {"dlg_search.bmp", 629, 375},    // 9435 x 5625 twips
    {"dlg_priority.bmp", 300, 350},  // 4500 x 5250 twips
    {"login_splash.jpg", 0, 0},
    {"hdr_login.jpg", 0, 0},
    {"hdr_logo.jpg", 0, 0},
    {"hdr_iso.jpg", 0, 0},
    {"bttn_nav_prev.jpg", 0, 0},
    {"bttn_nav_next.jpg", 0, 0},
    {"bttn_nav_find.jpg", 0, 0},
    {"bttn_PRIORITY.gif", 0, 0},
    {"bttn_exit.jpg", 0, 0},
    {"rack_ptr.gif", 0, 0},
    {"panel_visual.jpg", 0, 0},
    {"panel_water.jpg", 0, 0},
    {"panel_camera.jpg", 297, 305}, // the live view lies at (8, 96), 262 x 201
};

QByteArray formatOfExtension(const QString &name)
{
    const QString extension = QFileInfo(name).suffix().toLower();
    if (extension == QLatin1String("jpg"))
        return "jpeg";
    return extension.toLatin1();
}

// Opens a picture through the station's lookup and decodes it, checking that
// the bytes are of the format the extension says.
QImage loadPicture(const QString &name)
{
    const QString path = sd::lookupImage(imagesDir, name);
    if (path.isEmpty()) {
        ADD_FAILURE() << "missing: " << name.toStdString();
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open: " << path.toStdString();
        return {};
    }
    QBuffer buffer;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader::imageFormat(&buffer).toStdString(), formatOfExtension(name).toStdString())
        << name.toStdString();
    QImageReader reader(&buffer);
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << name.toStdString() << ": " << reader.errorString().toStdString();
    return image;
}

// Mean difference of two pictures of one size within `region` (the whole
// picture when empty), 0 to 255.
double meanDifference(const QImage &a, const QImage &b, QRect region = {})
{
    if (a.size() != b.size())
        return 255;
    if (region.isEmpty())
        region = a.rect();
    const QImage x = a.copy(region).convertToFormat(QImage::Format_RGB32);
    const QImage y = b.copy(region).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

QMap<QString, QByteArray> folderBytes(const QString &path)
{
    QMap<QString, QByteArray> files;
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        files.insert(name, file.readAll());
    }
    return files;
}

bool runDrawingProgram(const QStringList &arguments)
{
    QProcess program;
    program.start(QStringLiteral(SAMPLEDESK_ASSETS_PROGRAM), arguments);
    if (!program.waitForFinished(120000)) {
        ADD_FAILURE() << "the drawing program did not finish";
        return false;
    }
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

TEST(Images, EveryPictureTheStationReadsIsThereInItsFormat)
{
    QStringList all = stationNames();
    for (const DesignPicture &picture : designPictures)
        all << QString::fromLatin1(picture.name);
    for (const QString &name : all)
        loadPicture(name);

    for (const DesignPicture &picture : designPictures) {
        if (picture.width == 0)
            continue;
        const QImage image = loadPicture(QString::fromLatin1(picture.name));
        EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << picture.name;
    }
}

TEST(Images, TheFolderHoldsEachPictureOnceAndNothingElse)
{
    QSet<QString> known;
    for (const QString &name : stationNames())
        known.insert(name.toLower());
    for (const DesignPicture &picture : designPictures)
        known.insert(QString::fromLatin1(picture.name).toLower());

    QSet<QString> folded;
    for (const QString &name : QDir(imagesDir).entryList(QDir::Files | QDir::Hidden)) {
        EXPECT_FALSE(folded.contains(name.toLower())) << "twice, in two cases: " << name.toStdString();
        folded.insert(name.toLower());
        EXPECT_TRUE(known.contains(name.toLower())) << "not read by the station: " << name.toStdString();
    }
}

TEST(Images, SizesSuitTheScreens)
{
    // Touch targets: at least 56 pixels each way (10 mm on a 15-inch screen
    // at up to full HD).
    const QStringList touchTargets = QDir(imagesDir).entryList({QStringLiteral("bttn_*")}, QDir::Files)
        + names({"hdr_login.jpg", "hdr_iso.jpg"});
    ASSERT_FALSE(touchTargets.isEmpty());
    for (const QString &name : touchTargets) {
        const QImage image = loadPicture(name);
        EXPECT_GE(std::min(image.width(), image.height()), 56) << name.toStdString();
    }
    // Three status icons side by side fit a slot of 100 pixels (7 pixels in
    // from its left edge, 2 between them).
    for (const char *name : {"cs_s_ready.jpg", "cs_w_done.jpg", "cs_p_ready.jpg"})
        EXPECT_LE(7 + 3 * loadPicture(QString::fromLatin1(name)).width() + 2 * 2, 100) << name;
}

// Every pair of pictures in `groups` differs by more than `threshold`
// within `region`.
void expectDifferent(const QList<QStringList> &groups, double threshold, QRect region = {})
{
    for (const QStringList &group : groups) {
        for (int i = 0; i < group.size(); ++i) {
            for (int j = i + 1; j < group.size(); ++j) {
                const double difference = meanDifference(loadPicture(group[i]), loadPicture(group[j]), region);
                EXPECT_GT(difference, threshold) << group[i].toStdString() << " and " << group[j].toStdString();
            }
        }
    }
}

TEST(Images, StatesAreToldApartAtAGlance)
{
    QList<QStringList> states{
        names({"bttn_save_idle.jpg", "bttn_save_on.jpg"}),
        names({"bttn_cam_pic_off.jpg", "bttn_cam_pic_idle.jpg"}),
        names({"bttn_cam_view_off.jpg", "bttn_cam_view_idle.jpg"}),
        names({"bttn_Visual_on.jpg", "bttn_Visual_idle.jpg"}),
        names({"bttn_Spat_on.jpg", "bttn_Spat_idle.jpg"}),
    };
    for (const char *code : {"CRITICAL", "URGENT", "RUSH", "RETEST"})
        states << QStringList{QStringLiteral("bttn_%1_on.gif").arg(QLatin1String(code)),
                              QStringLiteral("bttn_%1_off.gif").arg(QLatin1String(code))};
    for (const char *letter : {"s", "w", "p"})
        states << QStringList{QStringLiteral("cs_%1_ready.jpg").arg(QLatin1String(letter)),
                              QStringLiteral("cs_%1_done.jpg").arg(QLatin1String(letter))};
    for (int field = 0; field <= 9; ++field)
        states << QStringList{QStringLiteral("bttn_ScrnField_%1_on.jpg").arg(field),
                              QStringLiteral("bttn_ScrnField_%1_off.jpg").arg(field),
                              QStringLiteral("bttn_ScrnField_%1_idle.jpg").arg(field)};
    // A different face colour, not a detail: a fifth of the scale at least.
    expectDifferent(states, 20.0);
}

TEST(Images, NeighbouringGradesShowDifferentBottles)
{
    QList<QStringList> scales;
    const QStringList grades = names({"VLITE", "LIGHT", "LTMOD", "MODER", "MDHVY", "HEAVY"});
    for (const char *prefix : {"BTM_WHITE_METAL_", "BTM_BABBITT_", "BTM_PRECIP_", "BTM_SILT_"}) {
        QStringList scale{QStringLiteral("BTM_NORMAL.jpg")};
        for (const QString &grade : grades)
            scale << QLatin1String(prefix) + grade + QStringLiteral(".jpg");
        scales << scale;
    }
    scales << names({"none_0.jpg", "mat_1.jpg", "mat_2.jpg", "mat_3.jpg", "mat_4.jpg", "mat_5.jpg", "mat_6.jpg"});
    scales << names({"BTM_NORMAL.JPG", "BTM_WATER_.1.JPG", "BTM_WATER_.5.JPG", "BTM_WATER_1.JPG", "BTM_WATER_2.JPG",
                     "BTM_WATER_5.JPG", "BTM_WATER_10.JPG"});
    QList<QStringList> neighbours;
    for (const QStringList &scale : scales)
        for (int i = 0; i + 1 < scale.size(); ++i)
            neighbours << QStringList{scale[i], scale[i + 1]};
    // Compared between the field tag at the top and the caption band at the
    // bottom, so that the bottle itself must change, not only its caption.
    // Identical bottles give 0; the closest neighbours differ by 0.8 and more.
    expectDifferent(neighbours, 0.3, QRect(0, 20, 238, 165));
}

TEST(Images, DrawingAgainGivesTheSameBytes)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    ASSERT_TRUE(runDrawingProgram({QStringLiteral("--out"), first.path()}));
    ASSERT_TRUE(runDrawingProgram({QStringLiteral("--out"), second.path()}));

    const auto drawn = folderBytes(first.path());
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn, folderBytes(second.path()));
    // And the build's folder holds what the program draws now.
    EXPECT_EQ(drawn, folderBytes(imagesDir));
}

TEST(Images, ContactSheetShowsEveryPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sheetPath = dir.filePath(QStringLiteral("sheet.png"));
    ASSERT_TRUE(runDrawingProgram({QStringLiteral("--contact-sheet"), sheetPath}));
    QImageReader reader(sheetPath);
    EXPECT_EQ(reader.format().toStdString(), "png");
    const QImage sheet = reader.read();
    ASSERT_FALSE(sheet.isNull());
    // One cell per picture of the folder, six to a row.
    const qsizetype pictures = QDir(imagesDir).entryList(QDir::Files).size();
    EXPECT_GE(sheet.height(), (pictures + 5) / 6 * 100);
}

} // namespace
