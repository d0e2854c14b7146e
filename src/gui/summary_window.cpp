/*
 * Turns the summary of a finished run into a dialog that is filled once, in the constructor, and
 * not refreshed afterwards. Both open buttons pass through openLocal, which makes a file URL from
 * the stored UTF-8 path, gives it to the replaceable opener and falls back to a message when that
 * reports failure. Callers use showCentred in place of show, because it shows the window itself
 * before moving it. The dialog provider is held by reference, so it must outlive the window.
 */
#include "gui/summary_window.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/dialog_provider.h"
#include "gui/wrapping_item_delegate.h"
#include "session/shown_item_name.h"
#include "shell/user_message.h"

namespace quobix {
namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Wide enough for a package path on the desktop and a reason in plain words.
constexpr int kMinimumWidth = 480;
// Room after the longest offer id, so that it does not touch the next column.
constexpr int kColumnPadding = 16;
// With failed items: room for the list.
constexpr QSize kSizeWithFailures(640, 420);

const char* kMessageNoProgram = "没有找到能打开它的程序，请复制下面的路径自己打开：\n";

}  // namespace

SummaryWindow::SummaryWindow(const RunSummary& summary, DialogProvider& dialogs, QWidget* parent)
    : QDialog(parent),
      m_dialogs(dialogs),
      m_packagePath(summary.packagePath),
      m_text(new QLabel(this)),
      m_package(new QLabel(this)),
      m_openFolder(new QPushButton(fromUtf8(kSummaryOpenFolder), this)),
      m_openPackage(new QPushButton(fromUtf8(kSummaryOpenPackage), this)) {
    setObjectName(QStringLiteral("复制完成"));
    setWindowTitle(QString::fromStdString(summaryTitle(summary)));
    setModal(false);
    // Closing destroys the window, also through the close button, since QDialog::reject honours
    // this attribute. It must therefore be created with new, and pointers to it or its widgets
    // dangle afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    // A label shows CR as nothing useful; its lines are kept with line feeds alone.
    m_text->setText(QString::fromStdString(summaryText(summary)).remove(QLatin1Char('\r')));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text);

    m_failed = addItemTable(*layout, QStringLiteral("失败宝贝"), kSummaryFailedCaption,
                            kSummaryFailedReasonColumn, summary.failed);
    m_incomplete = addItemTable(*layout, QStringLiteral("不完整宝贝"), kSummaryIncompleteCaption,
                                kSummaryIncompleteColumn, summary.incompleteItems);

    m_package->setWordWrap(true);
    m_package->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_package->setText(m_packagePath.empty()
                           ? fromUtf8(kSummaryNoPackage)
                           : fromUtf8(kSummaryPackageLabel) + fromUtf8(m_packagePath));
    layout->addWidget(m_package);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_openFolder, QDialogButtonBox::ActionRole);
    buttons->addButton(m_openPackage, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(fromUtf8(kSummaryClose), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    // openFolder and openPackage use the path unchecked; disabling their buttons is what keeps an
    // empty path from reaching the opener.
    m_openFolder->setEnabled(!m_packagePath.empty());
    m_openPackage->setEnabled(!m_packagePath.empty());
    connect(m_openFolder, &QPushButton::clicked, this, &SummaryWindow::openFolder);
    connect(m_openPackage, &QPushButton::clicked, this, &SummaryWindow::openPackage);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    setMinimumWidth(kMinimumWidth);
    // A non-null table means at least one item was listed; without tables the layout picks the
    // size, at least kMinimumWidth wide.
    if (m_failed != nullptr || m_incomplete != nullptr) {
        resize(kSizeWithFailures);
    }
}

QTreeWidget* SummaryWindow::addItemTable(QVBoxLayout& layout, const QString& name,
                                         std::string_view caption, std::string_view lastColumn,
                                         const std::vector<ItemFailure>& items) {
    if (items.empty()) {
        return nullptr;
    }
    layout.addWidget(new QLabel(fromUtf8(caption), this));
    auto* table = new QTreeWidget(this);
    table->setObjectName(name);
    table->setRootIsDecorated(false);
    table->setHeaderLabels({fromUtf8(kSummaryFailedIdColumn), fromUtf8(kSummaryFailedNameColumn),
                            fromUtf8(lastColumn)});
    for (const ItemFailure& item : items) {
        auto* row = new QTreeWidgetItem(
            table,
            {fromUtf8(item.offerId), fromUtf8(shownItemName(item.name)), fromUtf8(item.reason)});
        // The first two columns do not wrap, so a cut text can still be read in its tooltip. The
        // bound must match the number of header labels.
        for (int column = 0; column < 3; ++column) {
            row->setToolTip(column, row->text(column));
        }
    }
    table->header()->setStretchLastSection(true);
    // The last column, why an item failed or what it lacks, reads whole: a long text on more
    // lines than one.
    WrappingItemDelegate::wrapColumn(table, 2);
    // Measured only after the rows are in, as the width comes from their contents: a column fitted
    // to 90 pixels ends up 106 wide.
    table->resizeColumnToContents(0);
    table->setColumnWidth(0, table->columnWidth(0) + kColumnPadding);
    table->setColumnWidth(1, 220);
    // The stretch factor gives spare height to the tables, shared equally when both are present,
    // and not to the labels.
    layout.addWidget(table, 1);
    return table;
}

void SummaryWindow::openLocal(const QString& path) {
    if (!m_openUrl(QUrl::fromLocalFile(path))) {
        m_dialogs.information(
            this, QString::fromUtf8(kDefaultMessageTitle),
            QString::fromUtf8(kMessageNoProgram) + QDir::toNativeSeparators(path));
    }
}

void SummaryWindow::openPackage() {
    openLocal(fromUtf8(m_packagePath));
}

void SummaryWindow::openFolder() {
    // The folder is worked out from the path's text alone: D:/packs/run1.zip gives D:/packs.
    openLocal(QFileInfo(fromUtf8(m_packagePath)).absolutePath());
}

void SummaryWindow::showCentred() {
    show();
    // The frame is known only once the window is shown; its size counts as the window's.
    const QScreen* where = screen();
    const QRect area = where != nullptr ? where->availableGeometry() : QRect();
    const QRect over = parentWidget() != nullptr && parentWidget()->isVisible()
                           ? parentWidget()->frameGeometry()
                           : area;
    QRect frame = frameGeometry();
    frame.moveCenter(over.center());
    // Without a screen the area is a null rectangle, and there is nothing to clamp against.
    if (area.isValid()) {
        // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 1919, a frame
        // 660 wide may start at 1260 at most and then ends at 1919. For a frame 2000 wide that
        // limit would be -80; std::max lifts it to 0, because std::clamp needs its upper bound not
        // below the lower, and the left edge stays visible.
        frame.moveLeft(std::clamp(frame.left(), area.left(),
                                  std::max(area.left(), area.right() - frame.width() + 1)));
        frame.moveTop(std::clamp(frame.top(), area.top(),
                                 std::max(area.top(), area.bottom() - frame.height() + 1)));
    }
    // QWidget::move positions the frame, not the inside, so the frame's corner is passed
    // unchanged.
    move(frame.topLeft());
}

}  // namespace quobix
