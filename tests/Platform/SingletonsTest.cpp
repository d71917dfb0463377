/*
 * Checks that Singletons keeps instances apart by type and not by the type's written name. Each
 * test asks for an instance here and through functions defined in SingletonsOtherFile.cpp, then
 * compares the addresses. Types in unnamed namespaces must get one each, while a type with
 * external linkage must be shared.
 */
#include "Platform/Singletons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
// Same name as the private struct of SingletonsOtherFile.cpp, another type.
struct State {
    std::string owner = "this file";
    std::string padding[8]; // larger than the other file's State
};
} // namespace

namespace singletons_test {
// The same type as in SingletonsOtherFile.cpp, so both definitions must stay identical.
struct Shared {
    int value = 0;
};
std::shared_ptr<void> otherFileState();
std::string otherFileStateOwner();
std::shared_ptr<void> sharedFromOtherFile();
} // namespace singletons_test

class SingletonsTest : public ::testing::Test {
protected:
    // Instances outlive a test body, so they are dropped here to keep one test from finding
    // another's.
    void TearDown() override { platform::Singletons::resetAll(); }
};

TEST_F(SingletonsTest, PrivateTypesOfTheSameNameInTwoFilesHaveAnInstanceEach) {
    auto here = platform::Singletons::get<State>([] { return std::make_shared<State>(); });
    auto there = singletons_test::otherFileState();

    EXPECT_NE(static_cast<void*>(here.get()), there.get());
    EXPECT_EQ(here->owner, "this file");
    EXPECT_EQ(singletons_test::otherFileStateOwner(), "other file");
    // Takes no factory, so it can only find the instance made above.
    EXPECT_EQ(platform::Singletons::existing<State>(), here);
}

TEST_F(SingletonsTest, OneNamedTypeHasOneInstanceWhicheverFileAsksFirst) {
    auto there = singletons_test::sharedFromOtherFile();
    auto here = platform::Singletons::get<singletons_test::Shared>([] {
        // Runs only if no instance is found; the return below just gives the lambda its type.
        ADD_FAILURE() << "the instance made in the other file is found";
        return std::make_shared<singletons_test::Shared>();
    });
    EXPECT_EQ(static_cast<void*>(here.get()), there.get());
}
