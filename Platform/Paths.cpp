#include "Platform/Paths.h"

#include "Platform/Log.h"
#include "Platform/OwnFile.h"
#include "Platform/Singletons.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::paths {
namespace fs = std::filesystem;
namespace {
std::mutex g_mutex;
std::string g_root;
std::string g_rootFailure;

constexpr auto kPrivateFolder = fs::perms::owner_all;

// The folders under the root, as the platform names them.
constexpr const char* kLibrary = "Library";
constexpr const char* kPreferences = "Library/Preferences";
constexpr const char* kCaches = "Library/Caches";
constexpr const char* kDocuments = "Documents";
constexpr const char* kTemporary = "tmp";

// The folders this run's settleFolders found to be something else, or could not make.
struct FolderDamage {
    std::mutex mutex;
    std::vector<FolderRepair> repairs;
};
std::shared_ptr<FolderDamage> folderDamage() {
    return Singletons::get<FolderDamage>([] { return std::make_shared<FolderDamage>(); });
}

// A folder of this user's is 0700: one whose mode shuts its owner out (0000, 0500) is
// given its owner's bits back, as a file's mode is mended, and one others may enter is
// closed to them. Changed on the folder itself, through a handle that follows no link
// put in its place since it was looked at and that opens a folder whatever its mode
// (O_PATH). Whether the mode was changed.
bool mendFolderMode(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool changed = false;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        ((st.st_mode & 077) || (st.st_mode & 0700) != 0700)) {
        // The handle's own name in /proc reaches this very folder (a handle of O_PATH
        // takes no fchmod); without /proc, the name in its folder, never followed.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        changed = ::chmod(self.c_str(), 0700) == 0 || ::fchmodat(AT_FDCWD, folder.c_str(), 0700, AT_SYMLINK_NOFOLLOW) == 0;
    }
    ::close(fd);
    return changed;
}

std::string octalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why a folder of this user's, its mode mended, still keeps the app out (an access
// list, a security module, a mode that could not be changed): empty when the app may
// list it, enter it and make files in it. A folder nothing may change at all (a
// read-only disk, an immutable folder) is no such folder: it could not be set aside
// either, and what lies under it may still be read.
std::string whyItsOwnerIsShutOut(const std::string& folder) {
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) == 0 || errno != EACCES) return {};
    return std::string("is a folder its owner cannot open (") + std::strerror(EACCES) + ")";
}

// One folder of settleFolders; nullopt when a folder of this user's that the app may use
// stands there now and nothing else did.
std::optional<FolderRepair> settleFolder(const std::string& folder) {
    using Kind = ownfile::Entry::Kind;
    const auto entry = ownfile::examine(folder);
    FolderRepair repair;
    repair.folder = folder;
    if (entry.kind == Kind::Folder) {
        if (entry.owner != ::getuid()) {
            // Its owner may read what the app keeps there, change its mode or put links in
            // it at any time: it is never the app's to keep its data in.
            repair.found = "is another user's folder";
        } else {
            const bool shut = (entry.mode & 0700) != 0700;
            if (((entry.mode & 077) || shut) && mendFolderMode(folder) && shut)
                log::info("Paths", folder + " was shut to its owner (mode " + octalMode(entry.mode) +
                                       "): it is 0700 again");
            repair.found = whyItsOwnerIsShutOut(folder);
            if (repair.found.empty()) return std::nullopt;
        }
    } else if (entry.kind != Kind::Missing) {
        repair.found = entry.kind == Kind::File ? "is a file" : ownfile::describe(entry);
    }
    if (!repair.found.empty()) {
        repair.movedTo = ownfile::setAside(folder);
        if (repair.movedTo.empty()) {
            log::error("Paths", describe(repair));
            return repair;
        }
    }
    repair.made = ::mkdir(folder.c_str(), 0700) == 0;
    if (!repair.made) repair.error = std::strerror(errno);
    if (repair.made) mendFolderMode(folder); // whatever the umask left open
    if (repair.found.empty() && repair.made) return std::nullopt;
    log::error("Paths", describe(repair));
    return repair;
}

// The root when none was set, with why it may not be used.
std::string defaultRoot(std::string& failure) {
    if (const char* home = std::getenv("MIS_HOME"); home && *home) return home;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.mis-teacher";
    // The temporary folder is everybody's: a fixed name there could be made first by
    // another user (or be a link to elsewhere), who would then read the store. So the
    // name carries this user's id and the folder must prove to be our own.
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    const std::string folder = (temp / ("mis-teacher-" + std::to_string(::getuid()))).string();
    if (std::string why = ownPrivateFolder(folder); !why.empty()) failure = "the data folder " + folder + " " + why;
    return folder;
}

void createPrivateFolders(const fs::path& p) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) return;
    if (p.has_parent_path() && p.parent_path() != p) createPrivateFolders(p.parent_path());
    if (fs::create_directory(p, ec)) fs::permissions(p, kPrivateFolder, fs::perm_options::replace, ec);
}

std::string under(const char* sub) {
    const std::string p = (fs::path(root()) / sub).string();
    makePrivateFolders(p);
    return p;
}

// The root as it is first used: made private when it is new; the default one is also
// closed to others when an earlier version left it open (a root named by MIS_HOME or a
// test may be a folder of the user's with other uses, and is left as it is).
void settleRoot(const std::string& r, bool isDefault) {
    if (r.empty()) return;
    if (isDefault)
        makePrivateFolders(r);
    else
        createPrivateFolders(r);
}
} // namespace

std::vector<FolderRepair> makePrivateFolders(const std::string& path) {
    const fs::path target = fs::path(path).lexically_normal();
    const fs::path base = fs::path(root()).lexically_normal();
    const auto rel = target.lexically_relative(base);
    if (base.empty() || rel.empty() || rel == "." || *rel.begin() == "..") {
        // The root, or a folder outside it: the person's way, made where missing.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
                // The data folder itself shut to its owner (0000, 0500) keeps the lock and
                // every folder in it out of reach: it is given its owner's bits back, as
                // the folders it holds are. One that still cannot be used stays as it is,
                // and the lock says why.
                const bool shut = target == base && (st.st_mode & 0700) != 0700;
                if (((st.st_mode & 077) || shut) && mendFolderMode(path) && shut)
                    log::info("Paths", path + " was shut to its owner (mode " + octalMode(st.st_mode) +
                                           "): it is 0700 again");
            }
        } else {
            createPrivateFolders(path);
        }
        return {};
    }
    createPrivateFolders(base);
    // One maker at a time: two threads meeting the same entry would both set it aside.
    static std::mutex makerMutex;
    std::lock_guard<std::mutex> lock(makerMutex);
    std::vector<FolderRepair> repairs;
    fs::path at = base;
    for (const auto& part : rel) {
        at /= part;
        if (auto repair = settleFolder(at.string())) repairs.push_back(std::move(*repair));
    }
    if (!repairs.empty()) {
        auto damage = folderDamage();
        std::lock_guard<std::mutex> held(damage->mutex);
        damage->repairs.insert(damage->repairs.end(), repairs.begin(), repairs.end());
    }
    return repairs;
}

std::string ownPrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        ::chmod(path.c_str(), 0700); // whatever the umask left out
        return {};
    }
    if (errno != EEXIST) return std::string("cannot be made: ") + std::strerror(errno);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "is a link";
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    if (st.st_uid != ::getuid()) return "belongs to another user";
    // Writable by others: someone may have placed files or links in it already.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return "may be written by other users";
    if ((st.st_mode & 077) && ::chmod(path.c_str(), 0700) != 0)
        return std::string("cannot be closed to other users: ") + std::strerror(errno);
    return {};
}

std::string root() {
    std::string r;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_root.empty()) return g_root;
        g_root = defaultRoot(g_rootFailure);
        r = g_root;
        if (!g_rootFailure.empty()) return r; // left as it is found: the app stops
    }
    settleRoot(r, std::getenv("MIS_HOME") == nullptr || !*std::getenv("MIS_HOME"));
    return r;
}

std::string rootFailure() {
    root();
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_rootFailure;
}

void setRoot(const std::string& r) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_root = r;
        g_rootFailure.clear();
    }
    settleRoot(r, false);
    documents();
    library();
    caches();
    temporary();
}

std::string documents() { return under(kDocuments); }
std::string library() { return under(kLibrary); }
std::string preferences() { return under(kPreferences); }
std::string caches() { return under(kCaches); }
std::string temporary() { return under(kTemporary); }

std::vector<FolderRepair> settleFolders(const std::vector<std::string>& inDocuments) {
    std::vector<fs::path> folders = {kLibrary, kPreferences, kCaches, kDocuments};
    for (const auto& name : inDocuments) folders.push_back(fs::path(kDocuments) / name);
    folders.emplace_back(kTemporary);
    const fs::path base(root());
    std::vector<FolderRepair> repairs;
    std::vector<fs::path> settled;
    for (const auto& folder : folders) {
        // Each folder on the way, once, parents first.
        fs::path at = base;
        for (const auto& part : folder.lexically_normal()) {
            at /= part;
            if (std::find(settled.begin(), settled.end(), at) != settled.end()) continue;
            settled.push_back(at);
            if (auto repair = settleFolder(at.string())) repairs.push_back(std::move(*repair));
        }
    }
    auto damage = folderDamage();
    std::lock_guard<std::mutex> lock(damage->mutex);
    damage->repairs.insert(damage->repairs.end(), repairs.begin(), repairs.end());
    return repairs;
}

std::string describe(const FolderRepair& repair) {
    if (repair.found.empty()) return repair.folder + " cannot be made: " + repair.error;
    std::string text = repair.folder + " " + repair.found + " where the app keeps a folder";
    if (repair.movedTo.empty())
        return text + ", and it cannot be moved aside: what lies under it can be neither read nor written";
    text += ": it was moved to " + repair.movedTo;
    return text + (repair.made ? " and the folder made again" : ", and no folder can be made: " + repair.error);
}

std::optional<FolderRepair> damageOnTheWayTo(const std::string& path) {
    const fs::path target = fs::path(path).lexically_normal();
    auto damage = folderDamage();
    std::lock_guard<std::mutex> lock(damage->mutex);
    for (const auto& repair : damage->repairs) {
        const auto rel = target.lexically_relative(fs::path(repair.folder).lexically_normal());
        if (!rel.empty() && *rel.begin() != "..") return repair;
    }
    return std::nullopt;
}

} // namespace platform::paths
