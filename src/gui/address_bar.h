#pragma once
// The address bar of the collection tab at work: the Collection mode switched by the
// toolbar, the Address box's prompts and events, the Multi-line address window, and
// "添加到列表", whose downloads run on a thread of their own so that the window stays
// responsive. While a collection runs, "添加到列表" and "生成数据包" are disabled (a second
// collection into the same list would interleave its rows), the progress bar shows the page
// or line being read, and rows appear as each page is read.

#include <QObject>
#include <QPointer>
#include <memory>

#include "session/collecting.h"
#include "shell/hosts.h"

namespace quobix {

class CollectPage;
class DialogProvider;
class ItemList;
class ModeBanner;
class Options;
class PageRangeDialog;

struct AddressBarContext {
    QWidget& window;  // the parent of the bar's windows
    CollectPage& page;
    ItemList& list;
    DialogProvider& dialogs;
    Hosts hosts;
    const Options& options;  // the pace of the marketplace's page requests
};

class AddressBar : public QObject {
    Q_OBJECT
public:
    explicit AddressBar(const AddressBarContext& context);
    ~AddressBar() override;  // stops a collection that still runs and waits for it

    // The toolbar's mode buttons.
    void switchMode(CollectionMode mode);
    // "添加到列表".
    void add();
    // The double click: the Multi-line address window, modal.
    void openMultiLineWindow();
    // The end of a Harvest run empties the Address buffer.
    void clearBuffer() { m_entry.clearBuffer(); }

    const AddressEntry& entry() const { return m_entry; }
    bool collecting() const { return m_collection != nullptr; }

signals:
    void collectingChanged(bool collecting);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Collection;

    void showBoxText();
    void showProgress(qulonglong done, qulonglong total);
    std::optional<PageRange> askPageRange(int lastPage);
    void collectionFinished();

    AddressBarContext m_context;
    AddressEntry m_entry;
    std::shared_ptr<Collection> m_collection;
};

}  // namespace quobix
