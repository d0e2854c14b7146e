/*
 * Parses the Detail page on first use and keeps the values in the item's working state; `kind`
 * matters only on that first call.
 */
#include "harvest/item/item_work.h"

namespace quobix {

const DetailPageValues& pageValuesOf(ItemWork& work, PackageKind kind) {
    if (!work.pageValues) {
        work.pageValues = readDetailPage(work.page, kind);
    }
    return *work.pageValues;
}

}  // namespace quobix
