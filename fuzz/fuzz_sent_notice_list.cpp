// A sent-notice list reply from the notice query server, read by the application
// delegate's parser into notices and their receivers and stored for the signed-in
// teacher. No input may crash, hang or read out of bounds; only a JSON dictionary
// with status 0 gives a list, and every notice in it is of session type 4.
#include "FuzzApp.h"

#include "Core/AppDelegate.h"
#include "Data/Notices/MISTipsMessage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto app = std::make_shared<AppDelegate>();
    fuzzapp::signIn();
    const auto messages = app->handlerNoticeMessageWithData(std::string(reinterpret_cast<const char*>(data), size));
    if (messages)
        for (const auto& message : *messages)
            if (!message || message->sessionType != 4) __builtin_trap();
    return 0;
}
