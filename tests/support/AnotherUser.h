#pragma once
// Runs the calling thread as another user for as long as the object lives, so that a
// test run by root meets what that user meets: a mode that shuts out its owner, a folder
// of somebody else's. No mode keeps root out, and the suite runs as root in CI.
//
// Only the calling thread changes: the credentials are set with the raw system calls,
// which act on one thread (the C library's setuid changes every thread of the process,
// and could never be undone). The saved user id stays root's, so the thread becomes
// root again when the object goes. The app's launch, its store and its run loop run on
// the main thread; a thread made meanwhile runs as the other user too, and a queue
// that outlives the object (the global one) is made beforehand.
//
// Where the process is not root, or may not change its user (a container without the
// capability), held() is false and why() says so: the test skips with that reason.
//
//   testsupport::AnotherUser nobody(testsupport::AnotherUser::kNobody);
//   if (!nobody.held()) GTEST_SKIP() << nobody.why();
#include "Platform/DispatchQueue.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class AnotherUser {
public:
    // The user that owns nothing.
    static constexpr uid_t kNobody = 65534;

    explicit AnotherUser(uid_t user) {
        if (::geteuid() != 0) {
            why_ = "the suite is not run by root, who alone may run a thread as another user";
            return;
        }
        platform::DispatchQueue::global(); // made by root, as it lives on
        const int count = ::getgroups(0, nullptr);
        groups_.resize(count > 0 ? static_cast<size_t>(count) : 0);
        if (count > 0 && ::getgroups(count, groups_.data()) != count) groups_.clear();
        if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, user, user, 0) != 0 ||
            ::syscall(SYS_setresuid, user, user, 0) != 0) {
            why_ = std::string("this thread may not become another user: ") + std::strerror(errno);
            restore();
            return;
        }
        held_ = true;
    }
    ~AnotherUser() {
        if (held_) restore();
    }
    AnotherUser(const AnotherUser&) = delete;
    AnotherUser& operator=(const AnotherUser&) = delete;

    bool held() const { return held_; }
    const std::string& why() const { return why_; }

    // Gives `path` and everything under it to `user` (links themselves, never what they
    // lead to): the data folder the other user's app then keeps.
    static bool handOver(const std::string& path, uid_t user) {
        namespace fs = std::filesystem;
        bool all = ::lchown(path.c_str(), user, user) == 0;
        std::error_code ec;
        if (!fs::is_directory(fs::symlink_status(path, ec))) return all;
        for (fs::recursive_directory_iterator it(path, fs::directory_options::none, ec), end; !ec && it != end;
             it.increment(ec))
            all = ::lchown(it->path().c_str(), user, user) == 0 && all;
        return all && !ec;
    }

private:
    void restore() {
        ::syscall(SYS_setresuid, 0, 0, 0);
        ::syscall(SYS_setresgid, 0, 0, 0);
        ::syscall(SYS_setgroups, groups_.size(), groups_.data());
        held_ = false;
    }

    std::vector<gid_t> groups_;
    bool held_ = false;
    std::string why_;
};

} // namespace testsupport
