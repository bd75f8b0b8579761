#include "memoryuse.h"

// Any header of the C library names it.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnLargeBuffersWhenFreed()
{
#if defined(__GLIBC__)
    // A threshold set once stays; the library no longer raises it to the size of a block freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
