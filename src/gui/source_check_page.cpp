/*
 * Shows the offers of the catalogue in a table, draws the price history of the selected one as a
 * chart, and runs a source check over them on a worker thread. reload() copies the catalogue into
 * m_rows and fills the table from it, so a table row number is also an index into m_rows, which
 * showHistory() relies on. startCheck() starts the thread, whose progress and outcome come back as
 * queued calls on the page's own thread, where the widgets may be touched. finishCheck() then
 * joins the thread and reloads the table.
 */
#include "gui/source_check_page.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <utility>

#include "session/source_check_report.h"
#include "shell/options.h"

namespace quobix {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Zero seconds stands for a time that was never set and shows as "-".
QString timeText(std::int64_t seconds) {
    return seconds == 0 ? QStringLiteral("-") : text(catalogueTimeText(seconds));
}

// One line for the whole change: its time, then the single changes joined by "；", as in
// "time：first；second".
QString changesText(const std::optional<LastChange>& change) {
    if (!change) {
        return QStringLiteral("-");
    }
    QStringList parts;
    for (const SourceChange& one : change->changes) {
        parts << text(changeText(one));
    }
    return timeText(change->at) + QStringLiteral("：") + parts.join(QStringLiteral("；"));
}

// Colours a row that is already filled: item() gives null for a cell without an item, so every
// column must have its item first. Marks other than Rise and Lost keep the table's usual colours.
void markRow(QTableWidget& table, int row, ChangeMark mark) {
    if (mark != ChangeMark::Rise && mark != ChangeMark::Lost) {
        return;
    }
    for (int column = 0; column < table.columnCount(); ++column) {
        QTableWidgetItem* item = table.item(row, column);
        if (mark == ChangeMark::Rise) {
            item->setForeground(QColor(0xC6, 0x28, 0x28));
        } else {
            item->setForeground(QColor(0x80, 0x80, 0x80));
            item->setBackground(QColor(0xEE, 0xEE, 0xEE));
        }
    }
}

}  // namespace

SourceCheckPage::SourceCheckPage(const std::filesystem::path& optionsDir, Hosts hosts,
                                 const Options& options, QWidget* parent)
    : QWidget(parent),
      m_catalogue(optionsDir, {}),
      m_hosts(std::move(hosts)),
      m_options(options),
      m_table(new QTableWidget(0, ColumnCount, this)),
      m_checkButton(new QPushButton(QStringLiteral("立即检查"), this)),
      m_stopButton(new QPushButton(QStringLiteral("停止检查"), this)),
      m_progress(new QProgressBar(this)),
      m_status(new QLabel(this)),
      m_detail(new QLabel(this)),
      m_chart(new QChartView(this)) {
    m_table->setHorizontalHeaderLabels({QStringLiteral("宝贝ID"), QStringLiteral("标题"),
                                        QStringLiteral("数据包"), QStringLiteral("复制时间"),
                                        QStringLiteral("上次检查"), QStringLiteral("上次变化")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    m_stopButton->setEnabled(false);
    m_progress->setFormat(QStringLiteral("%v/%m"));
    m_progress->setValue(0);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(240);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_checkButton);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_progress, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_table);
    auto* history = new QWidget(splitter);
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->addWidget(m_detail);
    historyLayout->addWidget(m_chart, 1);
    splitter->addWidget(history);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    layout->addWidget(splitter, 1);

    connect(m_checkButton, &QPushButton::clicked, this, &SourceCheckPage::startCheck);
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        // m_check is null until the first check starts.
        if (m_check) {
            m_check->stop();
        }
    });
    // The signal's first argument is the new current row, -1 when no cell is current;
    // showHistory() takes both.
    connect(m_table, &QTableWidget::currentCellChanged, this,
            [this](int row) { showHistory(row); });
}

// The thread uses this page and m_check, so it must end before the members go. stop() comes first
// so that join() need not wait for a whole check. A thread that has finished but was not yet
// joined by finishCheck() is still joinable and is joined here.
SourceCheckPage::~SourceCheckPage() {
    if (m_thread.joinable()) {
        m_check->stop();
        m_thread.join();
    }
}

void SourceCheckPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // During a check the table stays as it is; finishCheck() reloads it at the end.
    if (!checking()) {
        reload();
    }
}

void SourceCheckPage::reload() {
    const std::shared_ptr<Catalogue> catalogue = m_catalogue.get();
    // The selection is remembered by offer ID, not by row number, because the offer may stand in
    // another row after the reload.
    const QString selected = m_table->currentRow() >= 0 && m_table->item(m_table->currentRow(), Id)
                                 ? m_table->item(m_table->currentRow(), Id)->text()
                                 : QString();
    m_rows = catalogue ? catalogueRows(*catalogue) : std::vector<CatalogueRow>{};
    // Removing rows can move the current cell and so call showHistory(), which reads m_rows; the
    // new rows are therefore in place before the table shrinks.
    m_table->setRowCount(static_cast<int>(m_rows.size()));
    int reselect = m_rows.empty() ? -1 : 0;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const CatalogueRow& offer = m_rows[static_cast<std::size_t>(row)];
        // The package by its file name; the whole path in its tip.
        const QString package = text(offer.entry.package);
        // The values stand in the order of the column constants, which index this array below. A
        // package path without "/" is shown whole, since lastIndexOf() then gives -1 and mid()
        // starts at 0; "a/b.zip" shows as "b.zip".
        const QString values[ColumnCount] = {text(offer.entry.offerId),
                                             text(offer.entry.title),
                                             package.mid(package.lastIndexOf(QLatin1Char('/')) + 1),
                                             timeText(offer.entry.copiedAt),
                                             timeText(offer.entry.checkedAt),
                                             changesText(offer.lastChange)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(values[column]);
            item->setToolTip(column == Package ? package : values[column]);
            m_table->setItem(row, column, item);
        }
        // Comes after the loop above, since markRow() needs the row's items.
        markRow(*m_table, row,
                offer.lastChange ? changeMark(offer.lastChange->changes) : ChangeMark::None);
        if (values[Id] == selected) {
            reselect = row;
        }
    }
    m_table->resizeColumnsToContents();
    if (!catalogue) {
        m_status->setText(
            QStringLiteral("还没有货源目录：生成过数据包后，复制过的宝贝会列在这里。"));
    } else if (m_status->text().isEmpty()) {
        // Written only into an empty label, so the result finishCheck() has just put there
        // survives the reload it calls.
        m_status->setText(QStringLiteral("货源目录中有 %1 个宝贝。").arg(m_rows.size()));
    }
    m_checkButton->setEnabled(catalogue && !m_rows.empty() && !checking());
    if (!m_check) {  // after a check the bar shows how far it came
        // At least 1, because a progress bar whose minimum and maximum are both 0 turns into a
        // busy indicator.
        m_progress->setMaximum(std::max<int>(1, static_cast<int>(m_rows.size())));
        m_progress->setValue(0);
    }
    if (reselect >= 0) {
        m_table->setCurrentCell(reselect, Title);
    }
    // setCurrentCell() sends no signal when the cell is already current, and is not called for an
    // empty table; this call redraws the history in both cases.
    showHistory(reselect);
}

void SourceCheckPage::startCheck() {
    // Assigning to a std::thread that is still joinable ends the program, so a second check must
    // not start before the first is joined.
    if (checking() || m_rows.empty()) {
        return;
    }
    // One snapshot serves the whole check; options changed later count from the next one.
    const OptionsSnapshot options = m_options.snapshot();
    SourceCheckSetup setup;
    setup.hosts = m_hosts;
    setup.pace = std::chrono::milliseconds(options.paceMilliseconds);
    setup.checkWait = std::chrono::seconds(options.checkWaitSeconds);
    setup.progress = [this](std::size_t done, std::size_t total) {
        QMetaObject::invokeMethod(
            this,
            [this, done, total] {
                m_progress->setMaximum(static_cast<int>(total));
                m_progress->setValue(static_cast<int>(done));
            },
            Qt::QueuedConnection);
    };
    // Made before the thread starts, since the thread uses m_check at once.
    m_check = std::make_unique<SourceCheck>(m_catalogue);
    m_progress->setMaximum(static_cast<int>(m_rows.size()));
    m_progress->setValue(0);
    m_status->setText(QStringLiteral("正在检查 %1 个宝贝的货源……").arg(m_rows.size()));
    m_checkButton->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_thread = std::thread([this, setup = std::move(setup)] {
        SourceCheckOutcome outcome = m_check->run(setup);
        // Queued, because finishCheck() joins this very thread and so cannot run on it.
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)] { finishCheck(outcome); },
            Qt::QueuedConnection);
    });
}

// Runs on the page's thread as the worker's last act, so the join is short. The status is set
// before reload(), which keeps it, and the signal goes out once the table is up to date.
void SourceCheckPage::finishCheck(const SourceCheckOutcome& outcome) {
    m_thread.join();
    m_stopButton->setEnabled(false);
    m_status->setText(outcome.refusal ? text(outcome.message)
                                      : text(sourceCheckSummary(outcome.report)));
    reload();
    emit checkFinished();
}

void SourceCheckPage::showHistory(int row) {
    // A fresh chart is set before any return below, so the previous offer's lines never stay in
    // view.
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setChart(chart);  // the view owns it, and deletes the one before
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
        chart->setTitle(QStringLiteral("选中一个宝贝，查看它的价格走势"));
        m_detail->clear();
        return;
    }
    const CatalogueRow& offer = m_rows[static_cast<std::size_t>(row)];
    // The whole last change, which the table's last column may show only in part.
    m_detail->setText(text(offer.entry.offerId) + QStringLiteral(" 上次变化：") +
                      changesText(offer.lastChange));
    chart->setTitle(QStringLiteral("价格走势：") + text(offer.entry.title));
    const std::shared_ptr<Catalogue> catalogue = m_catalogue.get();
    if (!catalogue) {
        return;
    }
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("MM-dd HH:mm"));
    time->setTitleText(QStringLiteral("时间"));
    auto* price = new QValueAxis;
    price->setTitleText(QStringLiteral("价格（元）"));
    price->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(price, Qt::AlignLeft);
    // These hold nothing until `any` is true: the first point replaces the zeros, which would
    // otherwise stretch the range. Prices 12 and 15 give 12 to 15, not 0 to 15.
    double least = 0;
    double most = 0;
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool any = false;
    for (const PriceLine& line : priceHistory(*catalogue, offer.entry.offerId)) {
        auto* series = new QLineSeries;
        series->setName(text(line.name));
        series->setPointsVisible(true);
        for (const PricePoint& point : line.points) {
            // The time axis counts milliseconds since the epoch, while point.at is in seconds.
            series->append(static_cast<double>(point.at) * 1000.0, point.price);
            least = any ? std::min(least, point.price) : point.price;
            most = any ? std::max(most, point.price) : point.price;
            first = any ? std::min(first, point.at) : point.at;
            last = any ? std::max(last, point.at) : point.at;
            any = true;
        }
        // A series can be attached only to axes of the chart it belongs to, so it is added first.
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(price);
        if (line.name == "最低价") {
            QPen pen = series->pen();
            pen.setWidth(3);
            series->setPen(pen);
        }
    }
    if (any) {
        // A little room around the points, and a span even for a single look.
        const double margin = std::max((most - least) * 0.1, 0.5);
        price->setRange(std::max(0.0, least - margin), most + margin);
        price->applyNiceNumbers();
        // The span counts as an hour at least: a single look gets 360 seconds on either side, and
        // looks ten hours apart get one hour on either side.
        const std::int64_t span = std::max<std::int64_t>(last - first, 3600);
        time->setRange(QDateTime::fromSecsSinceEpoch(first - span / 10),
                       QDateTime::fromSecsSinceEpoch(last + span / 10));
    }
}

}  // namespace quobix
