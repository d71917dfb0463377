// The main API's pop-up ad reply ("isOpen", "url", "imageUrl") read by the ad page,
// which then loads the picture (held here, then failed) and keeps the link. No input
// may crash.
#include "FuzzApp.h"

#include "Campus/MISAdViewController.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MISAdViewController::sharedInstance()->adReplyReceived(std::string(reinterpret_cast<const char*>(data), size));
    fuzzapp::settle();
    return 0;
}
