#pragma once
// The built mis-demo-server as a child process, started as scripts/run starts it: its
// standard input a pipe held here (closing it ends the server), its first line read for
// the two addresses, its log appended to a file (its `--log`), and with a path given, the
// named pipe it reads a person's commands from too (its `--input`).
#include <string>
#include <sys/types.h>

namespace testsupport {

class DemoServerProcess {
public:
    explicit DemoServerProcess(const std::string& logFile, const std::string& inputPipe = "");
    ~DemoServerProcess();
    DemoServerProcess(const DemoServerProcess&) = delete;
    DemoServerProcess& operator=(const DemoServerProcess&) = delete;

    // Closes its input and waits for it; its exit status, -1 when it did not end by itself.
    int stop();
    // Writes one line (the newline added) to its standard input: one of the server's
    // inputs, "delay 0x1261 5" say (tools/demo-server/main.cpp). False when it could not.
    bool say(const std::string& line);

    const std::string& firstLine() const { return firstLine_; }
    // "http://127.0.0.1:<port>" of the first line's "api=", "127.0.0.1" and the port of its "message=".
    std::string api() const { return field("api="); }
    std::string messageHost() const;
    std::string messagePort() const;
    // The app's environment for every server at this one, as `env` takes it:
    // "MIS_MESSAGE_HOST=… MIS_MESSAGE_PORT=… MIS_HOSTS=… MIS_API_URL=… …" (MIS_HOSTS: the
    // first line's "hosts=", the school's web site by its name).
    std::string appEnvironment() const;

private:
    std::string field(const std::string& key) const;
    std::string readLine(double seconds);

    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
    int status_ = -1;
    std::string firstLine_;
};

} // namespace testsupport
