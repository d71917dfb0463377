// The main API's password-login reply ("error_code", "isCode", "ticket"), the one reply
// the HTTP client reads itself, to keep the SMS ticket. No input may crash.
#include "Core/MISHttpEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MISHttpEngine::loginReplyReceived(std::string(reinterpret_cast<const char*>(data), size));
    (void)MISHttpEngine::ticket();
    return 0;
}
