// How the program asks the C library to handle its memory.
#pragma once

// A fetch moves a few buffers of tens of megabytes (the answer, the page, its
// UTF-16 decoding). glibc serves blocks that large from mmap and returns them
// when freed, but each free raises its threshold for the next ones, so later
// fetches take them from the heap, where they stay resident. A fixed threshold
// keeps every large buffer in mmap and the program's footprint flat from one
// fetch to the next. Call once, before the first fetch.
void keepLargeBuffersOutOfTheHeap();
