#include "collect/collect_address.h"

#include "web/browser_address.h"

namespace quobix {

bool isCollectableAddress(std::string_view address) {
    if (address.empty() || web::browserAddress(address) != address) {
        return false;
    }
    const std::size_t hostStart = address.find("://") + 3;  // present in every browser address
    const std::size_t hostEnd = address.find_first_of("/?#", hostStart);
    return address.substr(hostStart, hostEnd - hostStart).find('@') == std::string_view::npos;
}

}  // namespace quobix
