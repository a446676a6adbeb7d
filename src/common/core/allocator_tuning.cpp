#include "common/core/allocator_tuning.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sardon {

void keepLargeBuffersForReuse()
{
#if defined(__GLIBC__)
    constexpr int kHeapUpTo = 32 << 20;
    constexpr int kKeptFree = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, kHeapUpTo);
    mallopt(M_TRIM_THRESHOLD, kKeptFree);
#endif
}

} // namespace sardon
