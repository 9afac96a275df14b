#include "app/memory_tuning.h"

#include <malloc.h>

void keepLargeBuffersOutOfTheHeap() {
  // Setting the threshold at all also switches its raising off.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}
