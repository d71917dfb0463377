// The entry of every test program: it runs the cases as GoogleTest's own main does.
// Given --mis_skip_exit_code=<code> (ctest gives it), a run in which every case passed
// but some skipped (GTEST_SKIP: the machine cannot do what the case needs, such as
// making a folder immutable) ends with that code, which ctest shows as a skip: a test,
// or a shard of many cases, is never counted as passed when part of it did not run. A
// failed case keeps the run's own code, and so does a failure after the cases (a leak
// found at exit ends the program with the sanitizer's code).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    constexpr std::string_view kSkipExitCode = "--mis_skip_exit_code=";
    int skipExitCode = 0;
    for (int i = 1; i < argc; ++i)
        if (const std::string_view arg = argv[i]; arg.starts_with(kSkipExitCode))
            skipExitCode = std::atoi(arg.substr(kSkipExitCode.size()).data());
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (result != 0 || skipExitCode <= 0 || run.skipped_test_count() == 0) return result;
    std::printf("%d of the %d cases run skipped (listed above), every other one passed: exit code %d\n",
                run.skipped_test_count(), run.test_to_run_count(), skipExitCode);
    return skipExitCode;
}
