#include "Platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

void makePrivateFolders(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077)) ::chmod(path.c_str(), 0700);
        return;
    }
    createPrivateFolders(path);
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

std::string documents() { return under("Documents"); }
std::string library() { return under("Library"); }
std::string caches() { return under("Library/Caches"); }
std::string temporary() { return under("tmp"); }

} // namespace platform::paths
