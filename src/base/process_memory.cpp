#include "base/process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quobix {

namespace {
// Measured with bench_harvest (pictured offers, 200 and 1,000): 2 and 4 arenas alike, no
// slower than one per thread.
constexpr int kAllocatorArenas = 4;
}  // namespace

void limitAllocatorArenas() {
#if defined(__GLIBC__)
    ::mallopt(M_ARENA_MAX, kAllocatorArenas);
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace quobix
