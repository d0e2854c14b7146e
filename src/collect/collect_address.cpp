#include "collect/collect_address.h"

#include "web/address.h"
#include "web/browser_address.h"

namespace quobix {

bool isCollectableAddress(std::string_view address) {
    if (address.empty() || web::browserAddress(address) != address) {
        return false;
    }
    const auto parsed = web::Address::parse(address);
    return parsed && !parsed->hasUserInfo();
}

}  // namespace quobix
