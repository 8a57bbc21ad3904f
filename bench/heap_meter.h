#pragma once

// Live heap bytes of the benchmark program, counted by its own operator new and delete, so that a
// benchmark can report the peak memory of one piece of work: call ResetHeapPeak() before it and
// read HeapPeakBytes() after. Memory mapped from files is not heap and is not counted.

#include <cstddef>

namespace numora::bench {

std::size_t HeapLiveBytes();
std::size_t HeapPeakBytes();
// Makes the peak the bytes live now, so the next peak is that of the work that follows.
void ResetHeapPeak();

}  // namespace numora::bench
