#pragma once
// A child process the test talks to through pipes: its standard input one the test
// writes, its standard output (and, when asked, its standard error) one the test reads.
// The pipes are closed on exec, so no other child the test starts holds them open and
// keeps an end from being seen.
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

struct PipedChild {
    pid_t pid = -1;  // -1 when it could not be started
    int input = -1;  // the test's end of its standard input
    int output = -1; // the test's end of its standard output
};

// Starts `path` with `args` (its own name first) in the test's environment.
inline PipedChild spawnPiped(const std::string& path, const std::vector<std::string>& args, bool withStandardError) {
    PipedChild child;
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return child;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (withStandardError) posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&child.pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    child.input = input[1];
    child.output = output[0];
    return child;
}

} // namespace testsupport
