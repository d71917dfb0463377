// A second file with its own private `State`, for SingletonsTest: a type in an
// unnamed namespace here is not the one of the same name in SingletonsTest.cpp.
#include "Platform/Singletons.h"

#include <memory>
#include <string>

namespace {
struct State {
    std::string owner = "other file";
};
} // namespace

namespace singletons_test {

struct Shared {
    int value = 0;
};

std::shared_ptr<void> otherFileState() {
    return platform::Singletons::get<State>([] { return std::make_shared<State>(); });
}

std::string otherFileStateOwner() {
    return platform::Singletons::get<State>([] { return std::make_shared<State>(); })->owner;
}

std::shared_ptr<void> sharedFromOtherFile() {
    return platform::Singletons::get<Shared>([] { return std::make_shared<Shared>(); });
}

} // namespace singletons_test
