#pragma once
// A folder nothing may be renamed in, made in or removed from, for as long as the object
// lives: the way a test keeps an odd entry where the app would set it aside (the app
// mends a file in the place of one of its folders by renaming it; in an immutable folder
// it cannot, as on a read-only disk). Root is held too. Where the file system or the
// user cannot mark a folder so, held() is false and the test skips with that reason.
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

class ImmutableFolder {
public:
    explicit ImmutableFolder(const std::string& folder) { held_ = set(folder, true); if (held_) folder_ = folder; }
    ~ImmutableFolder() { release(); }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    bool held() const { return held_; }
    void release() {
        if (held_) set(folder_, false);
        held_ = false;
    }

private:
    static bool set(const std::string& folder, bool on) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    std::string folder_;
    bool held_ = false;
};

} // namespace testsupport
