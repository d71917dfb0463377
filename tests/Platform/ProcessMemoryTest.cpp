#include "Platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIS_ALLOCATOR_REPLACED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MIS_ALLOCATOR_REPLACED 1
#endif

// Small blocks freed together, more than the per-thread cache keeps, go back into the
// heap at once (merged with their free neighbours) instead of waiting apart in fast
// bins, where a list built again would be pieced together from them. (Blocks that other
// threads of an earlier test left in their own heaps' fast bins before the policy was
// set may stay there; only what these frees add counts.)
TEST(ProcessMemoryTest, FreedSmallBlocksAreNotKeptApartInFastBins) {
#if !defined(__GLIBC__) || defined(MIS_ALLOCATOR_REPLACED)
    GTEST_SKIP() << "the GNU C library's own allocator is not in use";
#else
    platform::useListFriendlyAllocation();
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i) blocks.push_back(std::malloc(48));
    const size_t waitingBefore = mallinfo2().fsmblks;
    for (void* block : blocks) std::free(block);
    EXPECT_LE(mallinfo2().fsmblks, waitingBefore);
#endif
}
