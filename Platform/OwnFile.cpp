#include "Platform/OwnFile.h"

#include "Platform/Clock.h"
#include "Platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::ownfile {
namespace {

std::string ownFileKindReason(mode_t mode) {
    if (S_ISLNK(mode)) return "is a link";
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a pipe";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is a device";
}

Opened ownFileRefused(Refusal refusal, std::string reason, int error = 0) {
    Opened out;
    out.refusal = refusal;
    out.error = error;
    out.reason = std::move(reason);
    return out;
}

// Why open(2) failed, told by what stands at the name: a link at it fails with ELOOP, a
// folder opened for writing with EISDIR, a pipe without a reader or a socket with ENXIO.
Opened ownFileOpenFailure(const std::string& path, int error) {
    if (error == ENOENT || error == ENOTDIR)
        return ownFileRefused(Refusal::Missing, std::string("is missing: ") + std::strerror(error), error);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return ownFileRefused(Refusal::NotAFile, ownFileKindReason(st.st_mode), error);
    if (error == ELOOP || error == EISDIR || error == ENXIO || error == EOPNOTSUPP)
        return ownFileRefused(Refusal::NotAFile, std::string("is no file: ") + std::strerror(error), error);
    return ownFileRefused(Refusal::Unopenable, std::string("cannot be opened: ") + std::strerror(error), error);
}

// open and openToLookAt: `anyNames` takes a file with a second name too.
Opened openOwnFile(const std::string& path, int flags, mode_t mode, uint64_t maxBytes, bool anyNames) {
    if (path.empty()) return ownFileRefused(Refusal::Missing, "no name");
    // Emptied only once it is known to be the app's to write: open(2) would empty a file
    // with a second name before it could be looked at.
    const bool truncates = (flags & O_TRUNC) != 0;
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    int fd;
    do fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return ownFileOpenFailure(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return ownFileRefused(Refusal::Unopenable, std::string("cannot be examined: ") + std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ownFileRefused(Refusal::NotAFile, ownFileKindReason(st.st_mode));
    }
    if (!anyNames && st.st_nlink > 1) {
        ::close(fd);
        return ownFileRefused(Refusal::SecondName,
                              "is a file with a second name (" + std::to_string(st.st_nlink) + " names): " +
                                  (writes ? "writing it would change it there too"
                                          : "what it holds is that file's, not what the app put there"));
    }
    if (maxBytes > 0 && static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return ownFileRefused(Refusal::TooLarge, "is " + std::to_string(st.st_size) + " bytes, more than the " +
                                                     std::to_string(maxBytes) + " it may hold");
    }
    if (truncates && writes && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return ownFileRefused(Refusal::Unopenable, std::string("cannot be emptied: ") + std::strerror(error), error);
    }
    // A regular file: its reads and writes may wait for the disk as usual.
    if (const int fl = ::fcntl(fd, F_GETFL); fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    Opened out;
    out.fd = fd;
    return out;
}

} // namespace

Opened open(const std::string& path, int flags, mode_t mode, uint64_t maxBytes) {
    return openOwnFile(path, flags, mode, maxBytes, false);
}

Opened openToLookAt(const std::string& path) { return openOwnFile(path, O_RDONLY, 0, 0, true); }

Opened openSettingAside(const std::string& path, int flags, mode_t mode) {
    Opened opened = open(path, flags, mode);
    // A file of ours whose mode shuts us out is given its mode back first.
    if (opened.refusal == Refusal::Unopenable && makePrivate(path) == ModeRepair::Repaired)
        opened = open(path, flags, mode);
    const bool shutOut =
        opened.refusal == Refusal::Unopenable && (opened.error == EACCES || opened.error == EPERM);
    if (opened.refusal != Refusal::NotAFile && opened.refusal != Refusal::SecondName && !shutOut) return opened;
    const std::string aside = setAside(path);
    if (aside.empty()) {
        opened.reason += ", and it cannot be moved aside";
        log::error("OwnFile", path + " " + opened.reason);
        return opened;
    }
    log::error("OwnFile", path + " " + opened.reason + ": it was moved to " + aside);
    Opened again = open(path, flags, mode);
    if (again.fd < 0) again.reason += " (what stood there " + opened.reason + " and was moved to " + aside + ")";
    return again;
}

namespace {
// What stands at `path` out of the way when it is no file of one name: set aside and
// logged. Whether the name is free (nothing there, or a file of one name); `why` says
// what stood there when something was moved, or could not be.
bool ownFileMakeWay(const std::string& path, std::string_view tag, std::string& why) {
    const Entry entry = examine(path);
    if (entry.kind == Entry::Kind::Missing || (entry.kind == Entry::Kind::File && entry.names <= 1)) return true;
    const std::string aside = setAside(path);
    why = " (what stood there " + describe(entry) +
          (aside.empty() ? " and cannot be moved aside)" : " and was moved to " + aside + ")");
    log::error(tag, path + " " + describe(entry) +
                        (aside.empty() ? ", and it cannot be moved aside" : ": it was moved to " + aside));
    return !aside.empty();
}
} // namespace

bool makeWayFor(const std::string& path, std::string_view tag) {
    std::string why;
    return !path.empty() && ownFileMakeWay(path, tag, why);
}

Opened makeNew(const std::string& path, int flags, mode_t mode) {
    if (path.empty()) return ownFileRefused(Refusal::Missing, "no name");
    std::string before;
    if (ownFileMakeWay(path, "OwnFile", before)) removeFile(path);
    Opened made = open(path, (flags & ~O_TRUNC) | O_CREAT | O_EXCL, mode);
    if (made.fd < 0) made.reason += before;
    return made;
}

bool writeAll(int fd, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    return written == bytes.size();
}

bool writeAllAndClose(int fd, const std::string& bytes) {
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

Contents read(const std::string& path, uint64_t maxBytes) {
    Contents out;
    Opened opened = open(path, O_RDONLY, 0, maxBytes);
    if (opened.fd < 0) {
        out.refusal = opened.refusal;
        out.reason = std::move(opened.reason);
        return out;
    }
    std::string bytes;
    struct stat st {};
    if (::fstat(opened.fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(opened.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(opened.fd);
            out.refusal = Refusal::Unopenable;
            out.reason = std::string("cannot be read: ") + std::strerror(error);
            return out;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (maxBytes > 0 && bytes.size() > maxBytes) {
            ::close(opened.fd);
            out.refusal = Refusal::TooLarge;
            out.reason = "grew past the " + std::to_string(maxBytes) + " bytes it may hold";
            return out;
        }
    }
    ::close(opened.fd);
    out.bytes = std::move(bytes);
    return out;
}

Entry examine(const std::string& path) {
    Entry entry;
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return entry;
    entry.kind = S_ISREG(st.st_mode)   ? Entry::Kind::File
                 : S_ISLNK(st.st_mode) ? Entry::Kind::Link
                 : S_ISDIR(st.st_mode) ? Entry::Kind::Folder
                                       : Entry::Kind::Other;
    entry.mode = st.st_mode & 07777;
    entry.owner = st.st_uid;
    entry.size = static_cast<uint64_t>(st.st_size);
    entry.names = static_cast<uint64_t>(st.st_nlink);
    return entry;
}

std::string describe(const Entry& entry) {
    switch (entry.kind) {
    case Entry::Kind::Link: return "is a link";
    case Entry::Kind::Folder: return "is a folder";
    case Entry::Kind::Other: return "is a pipe, a socket or a device";
    case Entry::Kind::File: return entry.names > 1 ? "is a file with a second name" : std::string();
    default: return {};
    }
}

bool removeFile(const std::string& path) {
    return examine(path).kind == Entry::Kind::File && ::unlink(path.c_str()) == 0;
}

std::string setAside(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string stem = path + ".damaged-" + std::to_string(static_cast<long long>(Clock::now()));
    std::error_code ec;
    std::string target = stem;
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = stem + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    return ec ? std::string() : target;
}

int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

namespace {
// How many names setAsideTogether tries before it gives up.
constexpr int kOwnFileAsideNameLimit = 100000;
} // namespace

std::string setAsideTogether(const std::string& path, const std::vector<std::string>& suffixes, std::string* failure) {
    std::vector<std::string> members{""};
    members.insert(members.end(), suffixes.begin(), suffixes.end());
    auto standing = [&] {
        std::vector<std::string> there;
        for (const auto& suffix : members)
            if (examine(path + suffix).kind != Entry::Kind::Missing) there.push_back(suffix);
        return there;
    };
    auto describeMember = [](const std::string& suffix) {
        return suffix.empty() ? std::string("the file itself") : "its \"" + suffix + "\"";
    };
    const std::string stem = path + ".damaged-" + std::to_string(static_cast<long long>(Clock::now()));
    for (int n = 1; n <= kOwnFileAsideNameLimit; ++n) {
        const std::string target = n == 1 ? stem : stem + "-" + std::to_string(n);
        // Free for every one of them, those missing here too: a name whose log is taken
        // would part the file from its log.
        if (std::any_of(members.begin(), members.end(),
                        [&](const std::string& suffix) { return examine(target + suffix).kind != Entry::Kind::Missing; }))
            continue;
        const std::vector<std::string> there = standing();
        if (there.empty()) {
            if (failure) *failure = "nothing stands there";
            return {};
        }
        std::vector<std::string> moved;
        int error = 0;
        std::string stopped;
        for (const auto& suffix : there) {
            error = renameNoReplace(path + suffix, target + suffix);
            if (error == ENOENT) error = 0; // gone meanwhile: nothing to move
            else if (error == 0) moved.push_back(suffix);
            if (error != 0) {
                stopped = suffix;
                break;
            }
        }
        if (error == 0) {
            if (moved.empty()) {
                if (failure) *failure = "nothing stands there";
                return {};
            }
            return target;
        }
        // All or none: what moved goes back to its own name.
        std::string stranded;
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            if (renameNoReplace(target + *it, path + *it) != 0)
                stranded += (stranded.empty() ? "" : ", ") + target + *it;
        if (error == EEXIST && stranded.empty()) continue; // taken meanwhile: the next name
        if (failure) {
            *failure = describeMember(stopped) + " cannot be moved: " + std::strerror(error);
            if (!stranded.empty()) *failure += "; what moved before it could not go back and stays at " + stranded;
        }
        return {};
    }
    if (failure) *failure = "no free name";
    return {};
}

ModeRepair makePrivate(const std::string& path) {
    // A handle on the entry itself (O_PATH opens neither a pipe nor a file its mode shuts
    // out, and with O_NOFOLLOW a link is the link): what is checked is what is changed.
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return ModeRepair::NotOurs;
    struct stat st {};
    ModeRepair result = ModeRepair::NotOurs;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_nlink <= 1) {
        const mode_t mode = st.st_mode & 07777;
        const bool shutsOwnerOut = (mode & 0600) != 0600;
        if (!shutsOwnerOut && !(mode & 077)) {
            result = ModeRepair::Fine;
        } else {
            // The handle's own name in /proc reaches this very file; without /proc, the
            // name in the folder, never followed.
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            const bool changed = ::chmod(self.c_str(), 0600) == 0 ||
                                 ::fchmodat(AT_FDCWD, path.c_str(), 0600, AT_SYMLINK_NOFOLLOW) == 0;
            result = changed ? ModeRepair::Repaired : ModeRepair::Failed;
        }
    }
    ::close(fd);
    return result;
}

} // namespace platform::ownfile
