// The keyboard and the message dialogs at every screen size a station is
// set up on, judged from what they draw: the keys found on the rendered
// keyboard and touched there, and every line of a message found inside its
// rendered dialog.

#include "shell/Form_Alert.h"
#include "shell/Form_KeyInput.h"
#include "shell/MessageDialog.h"
#include "support/Pixels.h"
#include "support/StationFixture.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace sd;

namespace {

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The blobs of pixels that stand out from the dialog's body, as
// rectangles: the painted keys with their captions, the field's well, the
// texts. Blobs touching the edge (the frame) and blobs lying inside
// another blob are left out.
QList<QRect> blobs(const QImage &image)
{
    const QRgb ground = sd::test::commonestColour(image, image.rect());
    const int w = image.width();
    const int h = image.height();
    std::vector<char> seen(size_t(w) * h, 0);
    const auto standsOut = [&](int x, int y) { return distance(image.pixel(x, y), ground) > 40; };
    QList<QRect> found;
    std::vector<QPoint> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * w + x] || !standsOut(x, y))
                continue;
            QRect box(x, y, 1, 1);
            stack.assign(1, QPoint(x, y));
            seen[size_t(y) * w + x] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box = box.united(QRect(p, QSize(1, 1)));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h || seen[size_t(q.y()) * w + q.x()]
                        || !standsOut(q.x(), q.y()))
                        continue;
                    seen[size_t(q.y()) * w + q.x()] = 1;
                    stack.push_back(q);
                }
            }
            if (box.left() > 0 && box.top() > 0 && box.right() < w - 1 && box.bottom() < h - 1)
                found.append(box);
        }
    }
    QList<QRect> outer;
    for (const QRect &b : found) {
        if (std::none_of(found.cbegin(), found.cend(), [&b](const QRect &o) { return o != b && o.contains(b); }))
            outer.append(b);
    }
    return outer;
}

// The rows of keys drawn on the keyboard, from the top, each from the left:
// blobs of one height standing side by side, five or more to a row.
QList<QList<QRect>> drawnKeyRows(const QImage &picture)
{
    QList<QRect> all = blobs(picture);
    std::sort(all.begin(), all.end(), [](const QRect &a, const QRect &b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    QList<QList<QRect>> rows;
    for (const QRect &b : all) {
        if (!rows.isEmpty() && std::abs(rows.last().first().top() - b.top()) < b.height() / 2
            && std::abs(rows.last().first().height() - b.height()) < b.height() / 4)
            rows.last().append(b);
        else
            rows.append({b});
    }
    // Keys stand five or more to a row and are the tallest blobs in rows
    // (the letters of a caption stand in rows too, smaller).
    rows.removeIf([](const QList<QRect> &row) { return row.size() < 5; });
    int tallest = 0;
    for (const QList<QRect> &row : rows)
        tallest = std::max(tallest, row.first().height());
    rows.removeIf([tallest](const QList<QRect> &row) { return row.first().height() < tallest * 4 / 5; });
    for (QList<QRect> &row : rows)
        std::sort(row.begin(), row.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    return rows;
}

// Where a technician reads each character on the keyboard: row, then key
// from the left.
QPoint keyOf(QChar c)
{
    static const char *const rows[] = {"`1234567890+", "QWERTYUIOP", "-ASDFGHJKL:'", "ZXCVBNM,.?"};
    for (int row = 0; row < 4; ++row) {
        const int column = QLatin1String(rows[row]).indexOf(c.toUpper());
        if (column >= 0)
            return {column, row};
    }
    return {-1, -1};
}

// A touch in the dialog at a point of its rendered picture, on whatever
// lies there.
void touchAt(QWidget *dialog, QPoint point)
{
    QWidget *target = dialog->childAt(point);
    if (!target)
        target = dialog;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(dialog, point));
}

// Rows of a picture that hold pixels of a text's colour, in an area.
QList<int> inkProfile(const QImage &image, const QRect &area, QRgb ink)
{
    QList<int> profile;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int count = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            count += distance(image.pixel(x, y), ink) < 120;
        profile.append(count);
    }
    return profile;
}

// A line of text drawn alone in a label's font and colour on the colour it
// stands on, its ink rows from the first to the last.
QList<int> lineProfile(const QString &line, const QFont &font, QRgb ink, QRgb ground)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(line) + 8, metrics.height() + 8, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(ink));
    painter.drawText(4, 4 + metrics.ascent(), line);
    painter.end();
    QList<int> profile = inkProfile(image, image.rect(), ink);
    while (!profile.isEmpty() && profile.first() == 0)
        profile.removeFirst();
    while (!profile.isEmpty() && profile.last() == 0)
        profile.removeLast();
    return profile;
}

bool sameProfile(const QList<int> &a, const QList<int> &b)
{
    if (std::abs(a.size() - b.size()) > 1)
        return false;
    int total = 0;
    int off = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        total += a[i];
        off += std::abs(a[i] - b[i]);
    }
    return off <= total / 5 + 2;
}

// The lines a label lays its text out in at its width.
QStringList laidOutLines(const QLabel *label)
{
    QStringList lines;
    for (const QString &paragraph : label->text().split(u'\n')) {
        QTextLayout layout(paragraph, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width());
            const QString text = paragraph.mid(line.textStart(), line.textLength()).trimmed();
            if (!text.isEmpty())
                lines.append(text);
        }
        layout.endLayout();
    }
    return lines;
}

// The first and last lines of the dialog's message are drawn whole inside
// the rendered dialog, above its keys: the rows of ink at the top and at the
// bottom of the message are those of the lines drawn alone.
::testing::AssertionResult showsWholeMessage(QWidget *dialog, const QStringList &keyNames)
{
    const QImage picture = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("lbl_Message"));
    if (!message)
        return ::testing::AssertionFailure() << "no message";
    int keysTop = picture.height();
    for (const QString &name : keyNames) {
        if (auto *key = dialog->findChild<QWidget *>(name); key && key->isVisible())
            keysTop = std::min(keysTop, key->y());
    }
    if (keysTop <= 8)
        return ::testing::AssertionFailure() << "no room above the keys";
    // The message's column: the rows above the keys, inside the frame, left
    // of a close key.
    int right = picture.width() - 4;
    if (auto *close = dialog->findChild<QWidget *>(QStringLiteral("lbl_exit")); close && close->isVisible())
        right = close->x() - 2;
    const QRect area(QPoint(4, 4), QPoint(right, keysTop - 4));
    const QRgb ink = message->palette().color(QPalette::WindowText).rgb();
    const QRgb ground = sd::test::commonestColour(picture, area);
    QList<int> profile = inkProfile(picture, area, ink);
    // Each end must be clear of ink: a line cut by the dialog's edge or the
    // keys shows as ink up to the end.
    if (profile.isEmpty() || profile.first() != 0 || profile.last() != 0)
        return ::testing::AssertionFailure() << "the message runs into the dialog's edge or its keys";
    while (!profile.isEmpty() && profile.first() == 0)
        profile.removeFirst();
    while (!profile.isEmpty() && profile.last() == 0)
        profile.removeLast();
    const QStringList lines = laidOutLines(message);
    if (lines.isEmpty())
        return ::testing::AssertionFailure() << "no lines";
    const QList<int> first = lineProfile(lines.first(), message->font(), ink, ground);
    const QList<int> last = lineProfile(lines.last(), message->font(), ink, ground);
    if (profile.size() < first.size() || !sameProfile(profile.mid(0, first.size()), first))
        return ::testing::AssertionFailure() << "the first line \"" << lines.first().toStdString()
                                             << "\" is not whole at the top";
    if (profile.size() < last.size() || !sameProfile(profile.mid(profile.size() - last.size()), last))
        return ::testing::AssertionFailure() << "the last line \"" << lines.last().toStdString()
                                             << "\" is not whole at the bottom";
    return ::testing::AssertionSuccess() << lines.size() << " lines";
}

struct Size
{
    int width;
    int height;
};

class AtEverySize : public sd::test::StationTest, public ::testing::WithParamInterface<Size>
{
protected:
    void SetUp() override { window->resize(GetParam().width, GetParam().height); }
};

TEST_P(AtEverySize, PasswordTypedOnTheDrawnKeysLogsIn)
{
    const Size size = GetParam();
    whenModal(QStringLiteral("Form_KeyInput"), [this, size] {
        QWidget *keyboard = QApplication::activeModalWidget();
        ASSERT_NE(keyboard, nullptr);
        EXPECT_EQ(window->size(), QSize(size.width, size.height));
        EXPECT_LE(keyboard->width(), size.width) << "the keyboard whole on the screen";
        EXPECT_LE(keyboard->height(), size.height) << "the keyboard whole on the screen";

        const QList<QList<QRect>> rows = drawnKeyRows(keyboard->grab().toImage().convertToFormat(QImage::Format_RGB32));
        QList<qsizetype> counts;
        for (const auto &row : rows)
            counts.append(row.size());
        ASSERT_EQ(counts, (QList<qsizetype>{12, 11, 12, 11, 7})) << "the drawn keys, row by row";
        for (const auto &row : rows) {
            for (const QRect &key : row) {
                EXPECT_GE(key.width(), 36) << "a drawn key at " << key.x() << "," << key.y();
                EXPECT_GE(key.height(), 36) << "a drawn key at " << key.x() << "," << key.y();
            }
        }
        // The description line readable on what it stands on.
        auto *desc = keyboard->findChild<QLabel *>(QStringLiteral("lbl_Desc"));
        const QImage picture = keyboard->grab().toImage();
        const QRgb ground = sd::test::commonestColour(picture, desc->geometry());
        const auto luminance = [](QRgb c) {
            const auto channel = [](int v) {
                const double x = v / 255.0;
                return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
        };
        const double inkLight = luminance(desc->palette().color(QPalette::WindowText).rgb());
        const double groundLight = luminance(ground);
        EXPECT_GE((std::max(inkLight, groundLight) + 0.05) / (std::min(inkLight, groundLight) + 0.05), 4.5)
            << "\"" << desc->text().toStdString() << "\" on " << QColor(ground).name().toStdString();

        for (const QChar c : QStringLiteral("bench1")) {
            const QPoint key = keyOf(c);
            touchAt(keyboard, rows[key.y()][key.x()].center());
        }
        auto *field = keyboard->findChild<QWidget *>(QStringLiteral("txt_Input"));
        EXPECT_EQ(field->property("text").toString(), u"bench1");
        touchAt(keyboard, rows[4].last().center()); // ENTER, at the right of the bottom row
    });
    ASSERT_TRUE(touch(QStringLiteral("cmd_Login")));
    EXPECT_EQ(station.employee.Emp_Num(), 1001);
    EXPECT_TRUE(isShown(QStringLiteral("Form_Rack")) || isShown(QStringLiteral("lbl_sample_0")));
}

TEST_P(AtEverySize, MessagesShowEveryLineAndAFingerSizedCloseKey)
{
    const QString unreachable = station.db.unreachableMessage(
        QStringLiteral("The file /var/lib/sampledesk/lab.db is missing; the station looked for it there."));

    whenModal(QStringLiteral("MessageBox"), [this] {
        EXPECT_TRUE(showsWholeMessage(QApplication::activeModalWidget(), {QStringLiteral("cmd_OK")}));
        EXPECT_TRUE(touch(QStringLiteral("cmd_OK")));
    });
    station.messageBox.show(unreachable);

    Form_Alert &alert = windows->alert();
    alert.Message = unreachable;
    whenModal(QStringLiteral("Form_Alert"), [this] {
        EXPECT_TRUE(showsWholeMessage(QApplication::activeModalWidget(), {QStringLiteral("lbl_ok")}));
        EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
    });
    alert.showModal();

    whenModal(QStringLiteral("Form_AlertYesNo"), [this] {
        QWidget *dialog = QApplication::activeModalWidget();
        EXPECT_TRUE(showsWholeMessage(dialog, {QStringLiteral("lbl_Yes")}));
        const QWidget *close = dialog->findChild<QWidget *>(QStringLiteral("lbl_exit"));
        EXPECT_GE(std::min(close->width(), close->height()), 36);
        EXPECT_TRUE(touch(QStringLiteral("lbl_exit")));
    });
    EXPECT_EQ(windows->alertYesNo().ask(unreachable + QStringLiteral("\n\nSave the ratings of rack SCR-101 now?")),
              Form_AlertYesNo::Cancel);
}

INSTANTIATE_TEST_SUITE_P(Screens, AtEverySize,
                         ::testing::Values(Size{1024, 768}, Size{1366, 768}, Size{1920, 1080}, Size{2560, 1440}),
                         [](const auto &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
