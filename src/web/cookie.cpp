#include "web/cookie.h"

namespace quobix::web {

bool Cookie::sameSlot(const Cookie& other) const {
    return domain == other.domain && path == other.path && name == other.name;
}

bool Cookie::expiredAt(std::int64_t now) const {
    return expires != 0 && expires <= now;
}

}  // namespace quobix::web
