#pragma once
// How this process asks the C library's allocator to keep its memory.

namespace platform {

// Screens rebuild whole lists at once (a chat's rows, a forum's posts, the contacts):
// thousands of small objects freed and made again. The allocator's fast bins keep freed
// small blocks apart and hand them back last freed first, so new rows are pieced
// together from blocks scattered over the old rows' memory, and building and later
// freeing them reads from all over it. Without fast bins a freed block merges with its
// free neighbours at once, and the new rows are laid down in order through that memory.
// (The per-thread cache of a few freed blocks of each size, which serves the quick
// making and freeing of single objects, stays.) Called once at start, before other
// threads run; elsewhere than on the GNU C library it changes nothing.
void useListFriendlyAllocation();

} // namespace platform
