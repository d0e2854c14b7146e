#pragma once
// One object of a type for each thread that asks: made at the thread's first use, destroyed
// when the thread ends. Not a plain thread_local where that is unsafe: the MinGW-w64 runtime
// frees a thread's thread_local storage before it runs their destructors, which then write
// into freed memory; there the objects live in fiber-local storage, whose end-of-thread
// callback is handed the object itself.

#include <cstdint>

namespace quobix {

namespace per_thread_detail {
using Destroy = void (*)(void* object);
std::uint32_t newSlot(Destroy destroy);
void* slotValue(std::uint32_t slot);
void setSlotValue(std::uint32_t slot, void* object);
}  // namespace per_thread_detail

// The calling thread's T (value-initialised); `Tag` tells apart two uses of one type.
template <typename T, typename Tag = T>
T& perThread() {
#ifdef _WIN32
    static const std::uint32_t slot =
        per_thread_detail::newSlot([](void* object) { delete static_cast<T*>(object); });
    auto* object = static_cast<T*>(per_thread_detail::slotValue(slot));
    if (object == nullptr) {
        object = new T();
        per_thread_detail::setSlotValue(slot, object);
    }
    return *object;
#else
    thread_local T object{};
    return object;
#endif
}

}  // namespace quobix
