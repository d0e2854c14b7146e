#include "gui/brand_word_fetch.h"

#include <system_error>
#include <utility>

#include "session/brand_words.h"

namespace quobix {

BrandWordFetch::BrandWordFetch(Hosts hosts, Receiver receiver, QObject* parent)
    : QObject(parent), m_receiver(std::move(receiver)) {
    try {
        m_thread = std::thread([this, hosts = std::move(hosts)] {
            std::vector<std::string> words =
                fetchBrandWords(hosts, [this] { return m_giveUp.load(); });
            if (!m_giveUp.load()) {
                deliver(std::move(words));
            }
        });
    } catch (const std::system_error&) {
        // No thread for the fetch: the run goes without the list, as after a failed fetch.
        deliver({});
    }
}

void BrandWordFetch::deliver(std::vector<std::string> words) {
    // Queued with this object as context: dropped if the object is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, words = std::move(words)]() mutable {
            const auto count = static_cast<qulonglong>(words.size());
            if (m_receiver) {
                m_receiver(std::move(words));
            }
            emit delivered(count);
        },
        Qt::QueuedConnection);
}

BrandWordFetch::~BrandWordFetch() {
    m_giveUp = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

}  // namespace quobix
