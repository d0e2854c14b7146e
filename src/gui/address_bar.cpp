#include "gui/address_bar.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gui/collect_page.h"
#include "gui/dialog_provider.h"
#include "gui/multi_line_address_window.h"
#include "gui/page_range_dialog.h"
#include "gui/run_log_view.h"
#include "shell/options.h"

namespace quobix {

// One collection: its thread, the stop flag the bar sets when it goes, and the page range
// the user chose, handed from the user-interface thread to the collecting one. Shared, so
// that the thread never reaches a state that is gone.
struct AddressBar::Collection {
    // Atomic because the observer polls it without the mutex.
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable answered;
    // Separate from the range, since an empty range is also an answer: the user cancelled.
    bool hasAnswer = false;
    std::optional<PageRange> range;
    std::thread thread;

    // Waits for the user's range; std::nullopt when the bar stops the collection first.
    std::optional<PageRange> awaitRange() {
        std::unique_lock lock(mutex);
        // The condition is tested before sleeping, so an answer that arrives before the wait
        // begins is not missed.
        answered.wait(lock, [this] { return hasAnswer || stop; });
        return hasAnswer ? range : std::nullopt;
    }

    void answer(std::optional<PageRange> chosen) {
        {
            std::lock_guard lock(mutex);
            range = chosen;
            hasAnswer = true;
        }
        answered.notify_all();
    }

    // The flag is set under the mutex although it is atomic. Otherwise it could change between the
    // waiting thread's test and its sleep, the notification would be lost, and the join in the
    // destructor would hang.
    void requestStop() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        answered.notify_all();
    }
};

AddressBar::AddressBar(const AddressBarContext& context) : m_context(context) {
    CollectPage& page = m_context.page;
    page.addressBox()->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, so prompts put in by showBoxText
    // do not come back as entered text.
    connect(page.addressBox(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_entry.setBoxText(text.toStdString()); });
    connect(page.addButton(), &QPushButton::clicked, this, &AddressBar::add);
    // Enter in the box is "添加到列表", and like the button does nothing while it is disabled.
    connect(page.addressBox(), &QLineEdit::returnPressed, page.addButton(), &QPushButton::click);
    page.takeOverAddButton();
    showBoxText();
}

AddressBar::~AddressBar() {
    // The stop must come before the join: the thread may be waiting for a page range, and the
    // dialog that would answer it cannot open while this thread is blocked here.
    if (m_collection) {
        m_collection->requestStop();
        m_collection->thread.join();
    }
}

void AddressBar::switchMode(CollectionMode mode) {
    const CollectionModeView view = m_entry.switchMode(mode);
    m_context.page.addressCaption()->setText(
        QString::fromUtf8(view.caption.data(), static_cast<qsizetype>(view.caption.size())));
    showBoxText();
}

void AddressBar::showBoxText() {
    m_context.page.addressBox()->setText(QString::fromStdString(m_entry.boxText()));
}

bool AddressBar::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* box = m_context.page.addressBox();
    if (watched != box) {
        return QObject::eventFilter(watched, event);
    }
    // The cast holds for mouse events only, so this is called just from the mouse cases below.
    const auto leftButton = [event] {
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (leftButton() && m_entry.pressed()) {
                showBoxText();
            }
            break;
        case QEvent::MouseButtonRelease:
            if (leftButton()) {
                // The press placed the cursor; the release selects the whole text, so that a
                // paste replaces it. The box's own release handling keeps the selection.
                box->selectAll();
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (leftButton()) {
                // Queued, so that the modal window's event loop starts after this handler has
                // returned. Returning true keeps the double click from the box, which would select
                // a word.
                QMetaObject::invokeMethod(this, &AddressBar::openMultiLineWindow,
                                          Qt::QueuedConnection);
                return true;
            }
            break;
        case QEvent::FocusOut:
            if (m_entry.focusLost()) {
                showBoxText();
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void AddressBar::openMultiLineWindow() {
    MultiLineAddressWindow window(QString::fromStdString(m_entry.multiLineText()),
                                  &m_context.window);
    // A window closed without acceptance leaves the saved lines and the box as they were.
    if (m_context.dialogs.execDialog(window) == QDialog::Accepted) {
        m_entry.saveMultiLine(window.text());
        showBoxText();
    }
}

void AddressBar::add() {
    if (m_collection) {
        return;  // the button is disabled meanwhile; a queued click changes nothing
    }
    const std::optional<AddRequest> request = m_entry.addCommand();
    if (!request) {
        return;
    }
    m_collection = std::make_shared<Collection>();
    const std::shared_ptr<Collection> collection = m_collection;
    CollectSettings settings{
        .hosts = m_context.hosts,
        .log = *m_context.page.runLog(),
        .pace = std::chrono::milliseconds(m_context.options.snapshot().paceMilliseconds)};
    settings.stopRequested = [collection] { return collection->stop.load(); };
    settings.progress = [this](std::size_t done, std::size_t total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
    };
    settings.choosePageRange = [this, collection](int lastPage) {
        QMetaObject::invokeMethod(
            this, [this, collection, lastPage] { collection->answer(askPageRange(lastPage)); },
            Qt::QueuedConnection);
        return collection->awaitRange();
    };

    m_context.page.setCollecting(true);
    QProgressBar* bar = m_context.page.progressBar();
    bar->setRange(0, 0);
    bar->show();
    emit collectingChanged(true);
    collection->thread = std::thread([this, settings = std::move(settings), request = *request] {
        collectIntoList({request}, m_context.list, settings);
        QMetaObject::invokeMethod(this, &AddressBar::collectionFinished, Qt::QueuedConnection);
    });
}

std::optional<PageRange> AddressBar::askPageRange(int lastPage) {
    PageRangeDialog dialog(lastPage, &m_context.window);
    if (m_context.dialogs.execDialog(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.range();
}

void AddressBar::showProgress(qulonglong done, qulonglong total) {
    if (!m_collection) {
        return;
    }
    QProgressBar* bar = m_context.page.progressBar();
    // The bar counts in int, so larger numbers are held at INT_MAX: a total of 3,000,000,000 shows
    // as 2,147,483,647.
    bar->setRange(0, static_cast<int>(std::min<qulonglong>(total, INT_MAX)));
    bar->setValue(static_cast<int>(std::min<qulonglong>(done, INT_MAX)));
}

void AddressBar::collectionFinished() {
    if (!m_collection) {
        return;
    }
    // The thread must be joined before the state is released, since destroying a joinable
    // std::thread ends the program. The pointer is cleared before the signal, so listeners already
    // see collecting() as false.
    m_collection->thread.join();
    m_collection.reset();
    m_context.page.progressBar()->hide();
    m_context.page.setCollecting(false);
    emit collectingChanged(false);
}

}  // namespace quobix
