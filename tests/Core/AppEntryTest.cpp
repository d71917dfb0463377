#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

// Until the launch sequence is wired in, the program runs its main loop once
// and ends on its own, saying so.
TEST(AppEntryTest, RunsTheMainLoopAndExitsCleanlyWithALineSayingSo) {
    FILE* out = ::popen((std::string("'") + MIS_APP_BINARY + "' 2>&1").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    const int status = ::pclose(out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(text.find("main run loop started"), std::string::npos) << text;
}
