#pragma once
// The Brand-word list, fetched once at start-up on a thread of its own: the maker's server
// may take up to the time-limited request's whole limit, and the window must not freeze for
// it. The list arrives on the thread this object lives on.
//
// Destroying the object gives the request up and waits for its thread, which then ends
// within a fraction of a second; no thread outlives the program's end.

#include <QObject>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/hosts.h"

namespace quobix {

class BrandWordFetch : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(std::vector<std::string>)>;

    // Starts at once; `receiver` gets the list (empty when the fetch failed).
    BrandWordFetch(Hosts hosts, Receiver receiver, QObject* parent = nullptr);
    ~BrandWordFetch() override;
    BrandWordFetch(const BrandWordFetch&) = delete;
    BrandWordFetch& operator=(const BrandWordFetch&) = delete;

signals:
    // After the receiver has the list.
    void delivered(qulonglong wordCount);

private:
    // Hands the list to the receiver on this object's thread.
    void deliver(std::vector<std::string> words);

    Receiver m_receiver;
    std::atomic<bool> m_giveUp{false};
    std::thread m_thread;
};

}  // namespace quobix
