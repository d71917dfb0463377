#pragma once
// A shell command run to its end, its standard output read whole (a command that wants
// its standard error too says "2>&1"), and how it ended.
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace testsupport {

struct ShellRun {
    bool started = false;
    int exitCode = -1; // -1 when it did not end by itself (a signal, or never started)
    std::string output;
};

inline ShellRun runShell(const std::string& command) {
    ShellRun run;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return run;
    run.started = true;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) run.output += buffer;
    const int status = ::pclose(out);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace testsupport
