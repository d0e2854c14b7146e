#pragma once
// The tab "货源检查": the offers of the catalogue (title, package, when copied, when last
// checked, the last change), "立即检查" with its progress, the changes highlighted (price
// rises red, sold out and gone grey), and the selected offer's price history as a chart:
// the lowest price and each variant's price over time.

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "session/source_check.h"
#include "session/source_history.h"
#include "shell/hosts.h"

class QChartView;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quobix {

class Options;

inline constexpr const char* kSourceCheckTabTitle = "货源检查";

class SourceCheckPage : public QWidget {
    Q_OBJECT
public:
    enum Column { Id = 0, Title, Package, Copied, Checked, LastChange, ColumnCount };

    SourceCheckPage(const std::filesystem::path& optionsDir, Hosts hosts, const Options& options,
                    QWidget* parent = nullptr);
    ~SourceCheckPage() override;  // a check still going is stopped first

    // The catalogue's offers into the table again (done whenever the tab comes on screen).
    void reload();
    // "立即检查": every catalogued offer, on a thread of its own.
    void startCheck();
    bool checking() const { return m_thread.joinable(); }

    QTableWidget* table() const { return m_table; }
    QPushButton* checkButton() const { return m_checkButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* statusLabel() const { return m_status; }
    // The selected offer's whole last change, over its chart.
    QLabel* detailLabel() const { return m_detail; }
    QChartView* chartView() const { return m_chart; }

signals:
    void checkFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void finishCheck(const SourceCheckOutcome& outcome);
    void showHistory(int row);

    CatalogueHandle m_catalogue;
    Hosts m_hosts;
    const Options& m_options;
    std::vector<CatalogueRow> m_rows;
    QTableWidget* m_table = nullptr;
    QPushButton* m_checkButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_detail = nullptr;
    QChartView* m_chart = nullptr;
    std::unique_ptr<SourceCheck> m_check;
    std::thread m_thread;  // last: joined before the rest goes
};

}  // namespace quobix
