// The batch screen's controls and layout: three columns under the banner.
// Left, the batch: its name, the count of its positions, the positions in
// order and the DELETE, CLOSE UP, SAVE BATCH and EXPORT AND CLOSE keys. Middle, the
// racks that can go on the instrument and the samples of the rack chosen.
// Right, the weight panel of the weighing station for the open position.
// The rows of the three lists are made anew whenever what they show
// changes. Every row and key is a drawn box at least KeyPixels high (and a
// finger's height on the screen at every scale); the lists
// scroll with a bar as wide as a finger.

#include "Form_Batch.h"

#include "db/Values.h"
#include "shell/DrawnKey.h"
#include "shell/Form_Header.h"
#include "shell/Look.h"
#include "shell/Scale.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "station/StationContext.h"
#include "weights/Form_Weight.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString Font = QStringLiteral("Eurostile");
// Keys take at least ui::px(KeyPixels + 16) in height and list rows
// ui::px(ui::fingerLength(KeyPixels)); both are minimums under a fixed vertical size policy.
constexpr int KeyPixels = 48;
constexpr int ScrollBarPixels = 40;

// The colour's name as a style sheet takes it, for colours given as Rgb.
QString rgb(const Rgb &c)
{
    return ui::color(c).name();
}

// RowBack is an ordinary row, Selected the open position or the chosen rack.
const Rgb RowBack{44, 61, 77};
const Rgb Selected{0, 120, 170};

// The style sheet speaks to QLabel selectors, so rows that are disabled draw their text in
// DimmedText.
void styleRow(QWidget *row, const Rgb &back, const Rgb &border)
{
    row->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 2px solid %2; border-radius: 4px; "
                                      "padding-left: 8px; } QLabel:disabled { color: %3; }")
                           .arg(ui::color(back).name(), ui::color(border).name(), rgb(DimmedText)));
}

// Empties a list's rows; the stretch at its end stays. A row may be the
// one whose touch is being handled: it goes once the touch is over.
void clearRows(QVBoxLayout *rows)
{
    // The stretch is always the last item, so stopping at one item keeps it; taking index 0 each
    // time empties the rows from the top.
    while (rows->count() > 1) {
        QLayoutItem *item = rows->takeAt(0);
        if (QWidget *row = item->widget()) {
            // Hidden at once so it leaves the screen now, and its name is cleared so that a search
            // by object name meets only the new row made under the same name.
            row->hide();
            row->setObjectName(QString());
            row->deleteLater();
        }
        // takeAt leaves the layout item to the caller; the widget itself goes later by
        // deleteLater.
        delete item;
    }
}

void addRow(QVBoxLayout *rows, QWidget *row)
{
    // Goes in just before the stretch, so the rows stay packed at the top; with three rows and the
    // stretch, count() is 4 and the row goes in at 3.
    rows->insertWidget(rows->count() - 1, row);
    // A child made after its parent is shown stays hidden until shown.
    row->show();
}

} // namespace

// Null gives an empty text. A number is written in the default locale without group separators, in
// its shortest digits (1234.5 stays 1234.5, with a comma in a locale that uses one); a text that
// is no number is shown as it is.
QString Form_Batch::weightText(const QVariant &weight)
{
    if (isNull(weight))
        return {};
    bool number = false;
    const double grams = weight.toDouble(&number);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return number ? locale.toString(grams, 'g', QLocale::FloatingPointShortest) : weight.toString();
}

ui::TouchArea *Form_Batch::key(const QString &name, const QString &caption, int pointSize)
{
    const Palette &p = m_station.palette;
    ui::TouchArea *area = ui::drawnKey(name, this, p);
    area->setWordWrap(true);
    area->setMinimumHeight(ui::px(KeyPixels + 16));
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::Set_Font(area, caption, Font, pointSize, true, ui::color(p.clr_Text));
    return area;
}

ui::TouchArea *Form_Batch::row(const QString &name, const QString &caption, QWidget *parent)
{
    ui::TouchArea *area = ui::drawnArea(name, parent);
    area->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    area->setMinimumHeight(ui::px(ui::fingerLength(KeyPixels)));
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::Set_Font(area, caption, Font, 12, true, ui::color(m_station.palette.clr_Text));
    return area;
}

// Fills content and rows for the caller; rows ends with the stretch that clearRows and addRow
// count on.
QScrollArea *Form_Batch::list(QWidget *&content, QVBoxLayout *&rows)
{
    auto *scroll = new QScrollArea(this);
    // The content follows the viewport's width, and with the horizontal bar off the lists scroll
    // only up and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: %1px; }").arg(ui::px(ScrollBarPixels)));
    content = new QWidget(scroll);
    ui::setBackground(content, ui::color(m_station.palette.clr_Window));
    rows = new QVBoxLayout(content);
    // The 4-pixel right margin keeps the rows off the scroll bar.
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(4);
    rows->addStretch(1);
    scroll->setWidget(content);
    ui::setBackground(scroll->viewport(), ui::color(m_station.palette.clr_Window));
    return scroll;
}

void Form_Batch::createControls()
{
    const Palette &p = m_station.palette;
    ui::setBackground(this, ui::color(p.clr_Window));
    setAutoFillBackground(true);
    const auto label = [this](const QString &name, int pointSize, const Rgb &colour) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        l->setWordWrap(true);
        ui::Set_Font(l, QString(), Font, pointSize, true, ui::color(colour));
        return l;
    };

    // The batch.
    lbl_Batch = label(QStringLiteral("lbl_Batch"), 16, AccentOnWindow);
    lbl_Count = label(QStringLiteral("lbl_Count"), 12, p.clr_Text);
    QScrollArea *positions = list(m_positionList, m_positionRows);
    positions->setObjectName(QStringLiteral("lst_Positions"));
    cmd_Delete = key(QStringLiteral("cmd_Delete"), QStringLiteral("DELETE"), 13);
    cmd_Save = key(QStringLiteral("cmd_Save"), QStringLiteral("SAVE BATCH"), 13);
    cmd_Export = key(QStringLiteral("cmd_Export"), QStringLiteral("EXPORT AND CLOSE"), 13);
    cmd_CloseUp = key(QStringLiteral("cmd_CloseUp"), QStringLiteral("CLOSE UP"), 13);
    // A hidden widget takes no room in a layout, so while CLOSE UP is hidden the other three keys
    // share the row 2:3:4.
    cmd_CloseUp->hide();
    connect(cmd_Delete, &ui::TouchArea::touched, this, &Form_Batch::cmd_Delete_Click);
    connect(cmd_CloseUp, &ui::TouchArea::touched, this, &Form_Batch::cmd_CloseUp_Click);
    connect(cmd_Save, &ui::TouchArea::touched, this, &Form_Batch::cmd_Save_Click);
    connect(cmd_Export, &ui::TouchArea::touched, this, &Form_Batch::cmd_Export_Click);
    auto *keys = new QHBoxLayout;
    keys->setSpacing(8);
    keys->addWidget(cmd_Delete, 2);
    keys->addWidget(cmd_CloseUp, 2);
    keys->addWidget(cmd_Save, 3);
    keys->addWidget(cmd_Export, 4);
    auto *batchColumn = new QVBoxLayout;
    batchColumn->setSpacing(6);
    batchColumn->addWidget(lbl_Batch);
    batchColumn->addWidget(lbl_Count);
    batchColumn->addWidget(positions, 1);
    batchColumn->addLayout(keys);

    // The racks and the samples of the one chosen.
    lbl_Racks = label(QStringLiteral("lbl_Racks"), 13, AccentOnWindow);
    lbl_RackSamples = label(QStringLiteral("lbl_RackSamples"), 13, AccentOnWindow);
    QScrollArea *racks = list(m_rackList, m_rackRows);
    racks->setObjectName(QStringLiteral("lst_Racks"));
    QScrollArea *samples = list(m_sampleList, m_sampleRows);
    samples->setObjectName(QStringLiteral("lst_RackSamples"));
    auto *rackColumn = new QVBoxLayout;
    rackColumn->setSpacing(6);
    rackColumn->addWidget(lbl_Racks);
    rackColumn->addWidget(racks, 2);
    rackColumn->addWidget(lbl_RackSamples);
    rackColumn->addWidget(samples, 3);

    // m_panel has to exist before this runs, since it goes in as the right column.
    auto *layout = new QHBoxLayout(this);
    // No right margin, so the weight panel reaches the screen's edge; the columns share the width
    // 11:8:10.
    layout->setContentsMargins(12, 12, 0, 12);
    layout->setSpacing(16);
    layout->addLayout(batchColumn, 11);
    layout->addLayout(rackColumn, 8);
    layout->addWidget(m_panel, 10);
}

void Form_Batch::showPositions()
{
    // The rows are made anew from m_work.positions() on each call.
    clearRows(m_positionRows);
    const Palette &p = m_station.palette;
    for (qsizetype i = 0; i < m_work.positions().size(); ++i) {
        const Samples &position = m_work.positions()[i];
        const QString id = textOf(position.Sample_ID()).trimmed();
        const QString weight = weightText(position.Weight());
        // Position 3 holding A12 of type Soil, weighed at 2.5 g by employee 17, reads "3.  A12
        // Soil  2.5 g  by 17"; an empty position shows "—" for its id.
        QString caption = QStringLiteral("%1.  %2  %3").arg(position.Position()).arg(id.isEmpty() ? QStringLiteral("—") : id, position.Sample_Type());
        // A weight wins over "not weighed"; an empty position without a weight gets neither.
        if (!weight.isEmpty())
            caption += QStringLiteral("  %1 g  by %2").arg(weight, textOf(position.Emp_Num()));
        else if (!id.isEmpty())
            caption += QStringLiteral("  not weighed");
        ui::TouchArea *area = row(QStringLiteral("lbl_position_%1").arg(position.Position()), caption, m_positionList);
        // Highlighted by index, not by position number; with m_selected at -1 no row is.
        styleRow(area, int(i) == m_selected ? Selected : RowBack, p.clr_Panel_Border);
        // The lambda keeps the index into positions(), so the rows have to be rebuilt whenever
        // positions are added, deleted or renumbered.
        connect(area, &ui::TouchArea::touched, this, [this, i] { lbl_position_Click(int(i)); });
        addRow(m_positionRows, area);
    }
}

void Form_Batch::showRacks()
{
    // m_racks is read afresh here, and the indices the rack rows keep point into it.
    m_racks = m_work.availableRacks();
    lbl_Racks->setText(m_racks.isEmpty() ? QStringLiteral("No rack waits for %1").arg(m_station.Batch_Instrument)
                                         : QStringLiteral("Racks for %1").arg(m_station.Batch_Instrument));
    clearRows(m_rackRows);
    for (qsizetype i = 0; i < m_racks.size(); ++i) {
        ui::TouchArea *area = row(QStringLiteral("lbl_rack_") + m_racks[i], m_racks[i], m_rackList);
        // The chosen rack is matched by name, so it stays highlighted after the list is reread as
        // long as it is still there.
        styleRow(area, m_racks[i] == m_rack ? Selected : RowBack, m_station.palette.clr_Panel_Border);
        connect(area, &ui::TouchArea::touched, this, [this, i] { lbl_rack_Click(int(i)); });
        addRow(m_rackRows, area);
    }
}

void Form_Batch::showRackSamples()
{
    // Blank while no rack is chosen.
    lbl_RackSamples->setText(m_rack.isEmpty() ? QString() : QStringLiteral("Samples of %1").arg(m_rack));
    clearRows(m_sampleRows);
    for (qsizetype i = 0; i < m_rackSamples.size(); ++i) {
        const BatchWork::RackSample &sample = m_rackSamples[i];
        // -1 when the sample is in no position of the batch.
        const int in = m_work.indexOf(sample.workOrder);
        QString caption = sample.workOrder + QStringLiteral("  ") + sample.status;
        if (in >= 0)
            caption += QStringLiteral("  in position %1").arg(m_work.positions()[in].Position());
        ui::TouchArea *area = row(QStringLiteral("lbl_rackSample_") + sample.workOrder, caption, m_sampleList);
        // A sample that cannot be added lies flat on the window.
        styleRow(area, in >= 0 || !sample.open() ? m_station.palette.clr_Window : RowBack,
                 m_station.palette.clr_Panel_Border);
        // The index points into m_rackSamples, which has to stay as it is until these rows are
        // made again.
        connect(area, &ui::TouchArea::touched, this, [this, i] { lbl_rackSample_Click(int(i)); });
        addRow(m_sampleRows, area);
    }
}

void Form_Batch::placeInScreen()
{
    QWidget *screen = parentWidget();
    // Covers the whole parent below the banner, using the header's current height; the parent has
    // to exist.
    const int top = m_windows.header().height();
    setGeometry(0, top, screen->width(), screen->height() - top);
}

} // namespace sd
