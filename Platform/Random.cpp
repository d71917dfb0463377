#include "Platform/Random.h"

#include <openssl/rand.h>

#include <random>

namespace platform {

uint32_t arc4random() {
    uint32_t v = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) {
        // OpenSSL's generator could not seed itself; the OS source still gives good numbers.
        static thread_local std::mt19937 fallback{std::random_device{}()};
        v = static_cast<uint32_t>(fallback());
    }
    return v;
}

} // namespace platform
