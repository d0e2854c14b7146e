/*
 * Keeps the per-thread pointers of perThread in Windows fiber-local storage; newSlot registers the
 * destroy callback and throws std::bad_alloc when no slot is left.
 */
#include "base/per_thread.h"

#ifdef _WIN32

#include <windows.h>

#include <new>

namespace quobix::per_thread_detail {

std::uint32_t newSlot(Destroy destroy) {
    const DWORD slot = ::FlsAlloc(reinterpret_cast<PFLS_CALLBACK_FUNCTION>(destroy));
    if (slot == FLS_OUT_OF_INDEXES) {
        throw std::bad_alloc();
    }
    return slot;
}

void* slotValue(std::uint32_t slot) {
    return ::FlsGetValue(slot);
}

void setSlotValue(std::uint32_t slot, void* object) {
    ::FlsSetValue(slot, object);
}

}  // namespace quobix::per_thread_detail

#endif
