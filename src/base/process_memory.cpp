#include "base/process_memory.h"

// Any C library header says whether it is glibc's.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quobix {

namespace {
// bench_harvest, pictured offers at 10 ms, 200 and 1,000 offers: one arena per thread
// 35.7 and 40.2 MB peak RSS at 5.1 ms CPU an item; 8 arenas 32.9 and 34.8 MB at 5.1-5.5 ms;
// 4 arenas 31.7 and 33.1 MB, but 6.0 ms, the threads waiting on each other's arena.
constexpr int kAllocatorArenas = 8;
}  // namespace

void limitAllocatorArenas() {
#if defined(__GLIBC__)
    // Called before the first thread, when nothing can race it.
    ::mallopt(M_ARENA_MAX, kAllocatorArenas);  // NOLINT(concurrency-mt-unsafe)
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace quobix
