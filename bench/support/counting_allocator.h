#pragma once

// The heap use of a benchmark program, counted by its own operator new and
// delete: a benchmark that includes this header links them in.

#include <cstddef>

namespace halvren::bench {

// Calls of operator new so far.
long heapAllocations();
// Bytes handed out and not yet released.
std::size_t heapBytesInUse();
// The most bytes in use at once since the last reset.
std::size_t heapPeakBytes();
// Starts the peak again from the bytes in use now.
void resetHeapPeak();

}  // namespace halvren::bench
