#pragma once
// Where the demo server hears a person's commands: its standard input, and a named pipe
// in the data folder that a second terminal writes into while scripts/run keeps the
// standard input to itself (`echo 'notice 10001 8400000' > <data folder>/demo-server.input`).
//
// The pipe is opened as the app opens its own files: a link at its name is not followed,
// and whatever stands there and is no pipe of this user's with one name (a file, a
// folder, a link, a pipe of somebody else's) is set aside, never deleted, and a new pipe
// made, mode 0600. Opening it waits for no writer, and the server holds a writing end of
// its own, so the pipe never reads as ended when a writer closes it: every `echo` that
// writes into it is read, one after another, for as long as the server runs. The pipe
// stays after the server ends, for the next start to use again.
#include <functional>
#include <string>
#include <vector>

namespace demoserver {

// A named pipe opened for reading, with the server's own writing end.
struct InputPipe {
    int readEnd = -1;  // non-blocking
    int writeEnd = -1; // never written: it keeps the pipe from ending
    std::string error; // why there is none, for the log
};

// Opens the pipe at `path`, making it (or making it again) as above; `log` hears what
// was set aside.
InputPipe openInputPipe(const std::string& path, const std::function<void(const std::string&)>& log);

// Lines cut from the bytes of one input. A line longer than kMaxLineBytes is no command:
// it is dropped whole (up to its end of line) and said once.
class LineCutter {
public:
    static constexpr size_t kMaxLineBytes = 4096;
    // The whole lines that `bytes` completes, without their "\n" (nor a "\r" before it);
    // `dropped` is set when a line too long was left out.
    std::vector<std::string> take(const char* bytes, size_t size, bool* dropped = nullptr);
    // What is left without an end of line when the input ends: a last line, if any.
    std::vector<std::string> finish();

private:
    std::string pending_;
    bool overlong_ = false;
};

} // namespace demoserver
