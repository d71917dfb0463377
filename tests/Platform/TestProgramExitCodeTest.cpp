// The exit code of a test program (tests/support/TestMain.cpp), which is all ctest reads
// of a run: this program run again, on probe cases that pass, skip or fail as the run
// asks. Every case passed gives 0; every case passed or skipped gives the skip code
// ctest is told of, so that the skip shows; a failure keeps GoogleTest's own code,
// whatever skipped beside it; a run by hand, without the flag, ends as GoogleTest's own.
#include "support/ShellRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace testprogramexitcodetest {
namespace {

// Set only in the program run by the test: one letter per probe case, "p" passes, "s"
// skips, "f" fails. Without it there are no probe cases, and a run of the program's own
// cases meets none.
constexpr char kPlanVariable[] = "MIS_TEST_EXIT_PROBE_PLAN";
constexpr char kProbeSuite[] = "TestExitProbe";
// As ctest gives it.
constexpr int kSkipCode = 77;

class ExitProbeCase : public ::testing::Test {
public:
    explicit ExitProbeCase(char outcome) : outcome_(outcome) {}
    void TestBody() override {
        if (outcome_ == 's') GTEST_SKIP() << "the run asked for a skip";
        if (outcome_ == 'f') FAIL() << "the run asked for a failure";
    }

private:
    char outcome_;
};

[[maybe_unused]] const bool kProbesRegistered = [] {
    const char* plan = std::getenv(kPlanVariable);
    for (size_t i = 0; plan && plan[i] != '\0'; ++i) {
        const char outcome = plan[i];
        ::testing::RegisterTest(kProbeSuite, ("Case" + std::to_string(i)).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [outcome]() -> ExitProbeCase* { return new ExitProbeCase(outcome); });
    }
    return plan != nullptr;
}();

// This program, on its probe cases alone, with the plan; none of the settings a run of
// it may have been given (a shard of a ctest run, a report file) reaches it.
testsupport::ShellRun runProbes(const std::string& plan, bool withSkipCode) {
    std::string command = "env";
    for (const char* variable : {"GTEST_FILTER", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE",
                                 "GTEST_OUTPUT", "GTEST_REPEAT", "GTEST_BREAK_ON_FAILURE", "GTEST_FAIL_FAST",
                                 "GTEST_BRIEF"})
        command += std::string(" -u ") + variable;
    command += std::string(" ") + kPlanVariable + "=" + plan + " '" +
               std::filesystem::read_symlink("/proc/self/exe").string() + "' --gtest_filter=" + kProbeSuite +
               ".* --gtest_color=no";
    if (withSkipCode) command += " --mis_skip_exit_code=" + std::to_string(kSkipCode);
    command += " 2>&1";
    return testsupport::runShell(command);
}

struct ExitCase {
    const char* name;
    std::string plan;
    bool withSkipCode;
    int exitCode;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class TestProgramExitCodeTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(TestProgramExitCodeTest, TheRunEndsWithTheCodeOfWhatItsCasesDid) {
    const ExitCase& c = GetParam();
    const testsupport::ShellRun run = runProbes(c.plan, c.withSkipCode);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    // Every probe case ran, as the plan asked.
    for (size_t i = 0; i < c.plan.size(); ++i) {
        const char* result = c.plan[i] == 'p' ? "[       OK ] " : c.plan[i] == 's' ? "[  SKIPPED ] " : "[  FAILED  ] ";
        const std::string line = std::string(result) + kProbeSuite + ".Case" + std::to_string(i) + " (";
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    // A run ending with the skip code says why.
    if (c.exitCode == kSkipCode) {
        const std::string said = std::to_string(std::count(c.plan.begin(), c.plan.end(), 's')) + " of the " +
                                 std::to_string(c.plan.size()) + " cases run skipped";
        EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TestProgramExitCodeTest,
    ::testing::Values(ExitCase{"AllPassed", "pp", true, 0},
                      ExitCase{"OneSkippedAndTheOthersPassed", "psp", true, kSkipCode},
                      ExitCase{"AllSkipped", "ss", true, kSkipCode},
                      ExitCase{"OneFailedBesideASkip", "psf", true, 1},
                      ExitCase{"OneSkippedInARunByHand", "ps", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace testprogramexitcodetest
