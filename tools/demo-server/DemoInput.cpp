#include "DemoInput.h"

#include "Platform/OwnFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace demoserver {

namespace {

// A pipe of this user's with one name: what the server made at an earlier start.
bool isOwnPipe(const struct stat& st) {
    return S_ISFIFO(st.st_mode) && st.st_uid == ::getuid() && st.st_nlink == 1;
}

std::string systemError(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

} // namespace

InputPipe openInputPipe(const std::string& path, const std::function<void(const std::string&)>& log) {
    InputPipe pipe;
    // Three steps at most: what stood there set aside, a pipe made, that pipe opened.
    // Somebody placing something at the name between them is refused, not chased.
    for (int step = 0; step < 3 && pipe.readEnd < 0; ++step) {
        struct stat there {};
        if (::lstat(path.c_str(), &there) != 0) {
            if (errno != ENOENT) return {-1, -1, systemError("cannot look at it", errno)};
            if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
                return {-1, -1, systemError("cannot make the pipe", errno)};
            continue;
        }
        if (!isOwnPipe(there)) {
            const auto entry = platform::ownfile::examine(path);
            std::string what = platform::ownfile::describe(entry);
            if (what.empty()) what = "is a file";
            if (S_ISFIFO(there.st_mode)) what = "is a pipe of another user's or with a second name";
            const std::string aside = platform::ownfile::setAside(path);
            if (aside.empty()) return {-1, -1, "it " + what + " and cannot be set aside"};
            log("the input pipe's name " + what + "; set aside as " + aside + ", and a pipe made");
            continue;
        }
        // No link followed, no wait for a writer, no terminal taken for the server's own.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return {-1, -1, systemError("cannot open it", errno)};
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !isOwnPipe(opened) || opened.st_ino != there.st_ino ||
            opened.st_dev != there.st_dev) {
            ::close(fd);
            return {-1, -1, "it changed while it was opened"};
        }
        // Nobody else writes commands to the school.
        if ((opened.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
        pipe.readEnd = fd;
    }
    if (pipe.readEnd < 0) return {-1, -1, "no pipe stayed at its name"};
    // The writing end opened through the reading end's own handle reaches this very pipe,
    // whatever stands at the name by now; with a reader there it does not wait.
    const std::string self = "/proc/self/fd/" + std::to_string(pipe.readEnd);
    pipe.writeEnd = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe.writeEnd < 0) {
        const int error = errno;
        ::close(pipe.readEnd);
        return {-1, -1, systemError("cannot hold it open", error)};
    }
    return pipe;
}

std::vector<std::string> LineCutter::take(const char* bytes, size_t size, bool* dropped) {
    std::vector<std::string> lines;
    if (dropped) *dropped = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            if (!overlong_) {
                if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
                lines.push_back(std::move(pending_));
            }
            pending_.clear();
            overlong_ = false;
            continue;
        }
        if (overlong_) continue;
        if (pending_.size() >= kMaxLineBytes) {
            overlong_ = true;
            pending_.clear();
            if (dropped) *dropped = true;
            continue;
        }
        pending_ += c;
    }
    return lines;
}

std::vector<std::string> LineCutter::finish() {
    std::vector<std::string> lines;
    if (!overlong_ && !pending_.empty()) lines.push_back(std::move(pending_));
    pending_.clear();
    overlong_ = false;
    return lines;
}

} // namespace demoserver
