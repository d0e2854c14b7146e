#include "session/brand_words.h"

#include <optional>

#include "harvest/taobao/brand_word_list.h"
#include "web/transfer_abort.h"

namespace quobix {

std::vector<std::string> fetchBrandWords(const Hosts& hosts, const std::function<bool()>& giveUp) {
    std::optional<web::ScopedAbortCheck> check;
    if (giveUp) {
        check.emplace(giveUp);
    }
    return fetchBrandWordList(hosts);
}

}  // namespace quobix
