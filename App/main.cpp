// Program entry: marks the main thread, takes the server overrides from the
// environment and runs the main loop.
#include "Core/MISConfig.h"
#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"

#include <cstdio>

int main() {
    platform::markMainThread();
    MISConfig::applyEnvironment();
    auto& loop = platform::RunLoop::main();
    loop.post([&loop] {
        std::printf("mis-teacher: main run loop started; no launch sequence yet, exiting cleanly\n");
        std::fflush(stdout);
        loop.stop();
    });
    loop.run();
    return 0;
}
