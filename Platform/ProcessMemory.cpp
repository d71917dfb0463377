#include "Platform/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void useListFriendlyAllocation() {
#if defined(__GLIBC__)
    // A largest fast-bin size of 0 turns the fast bins off.
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace platform
