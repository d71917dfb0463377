#pragma once
// Refuses every change of a file's mode (chmod, fchmod, fchmodat, fchmodat2) made by the
// calling thread with EPERM, as a security module or a file system that keeps its own
// modes does: the way a test keeps a folder of the user's own shut after the app has
// mended its mode, while the folder can still be renamed (an immutable folder cannot).
// A seccomp filter of the calling thread alone, which no thread can take away: it lasts
// as long as the thread, so it is set on a thread of the test's own that ends with the
// case. Where the system offers no filter, held() is false and the test skips with why().
//
//   std::thread([&] {
//       testsupport::ModeChangesRefused refused;
//       if (!refused.held()) { why = refused.why(); return; }
//       ...  // every chmod of this thread fails with EPERM
//   }).join();
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace testsupport {

class ModeChangesRefused {
public:
    ModeChangesRefused() {
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
        constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#else
        constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#endif
#ifdef SYS_fchmodat2
        constexpr unsigned kFchmodat2 = SYS_fchmodat2;
#else
        constexpr unsigned kFchmodat2 = 452; // the same number on every machine
#endif
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef SYS_chmod
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_chmod, 4, 0),
#else
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmod, 4, 0),
#endif
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmod, 3, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmodat, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFchmodat2, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        // Without privilege a filter needs no_new_privs, which, like the filter, holds for
        // this thread alone.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0) {
            why_ = std::string("no filter of system calls can be set here: ") + std::strerror(errno);
            return;
        }
        held_ = true;
#else
        why_ = "no filter of system calls is written for this machine";
#endif
    }
    ModeChangesRefused(const ModeChangesRefused&) = delete;
    ModeChangesRefused& operator=(const ModeChangesRefused&) = delete;

    bool held() const { return held_; }
    const std::string& why() const { return why_; }

private:
    bool held_ = false;
    std::string why_;
};

} // namespace testsupport
