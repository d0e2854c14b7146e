#pragma once
// How the process's allocator holds memory. A run's five workers and 32 download threads
// each pass pictures of tens of kilobytes to one another; with an allocator arena for nearly
// every thread (glibc makes up to eight per processor), each arena keeps what was freed in
// it, and the process's resident memory grows with the run's length although its heap does
// not. A few arenas shared by all threads keep it nearly flat.

namespace quobix {

// Before the first thread: at most eight allocator arenas (glibc; elsewhere nothing).
void limitAllocatorArenas();

// Hands memory freed since back to the system (glibc; elsewhere nothing): after a run, whose
// pages and pictures are gone then, in a program that goes on.
void releaseFreedMemory();

}  // namespace quobix
