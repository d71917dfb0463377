#pragma once
// Random numbers from the system's cryptographic source (arc4random).
#include <cstdint>

namespace platform {

// A uniformly distributed random 32-bit number.
uint32_t arc4random();

} // namespace platform
