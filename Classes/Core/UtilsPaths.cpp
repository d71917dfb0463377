#include "Core/Utils.h"

#include "Core/MISSetting.h"
#include "Core/TolerantValue.h"
#include "Platform/Bundle.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/OwnFile.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Protocol/MISNetworkMonitor.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr const char* kUsersFolder = "Users";
constexpr const char* kCacheFolder = "Cache";
constexpr const char* kFlagFile = "appInfo.plist";
constexpr const char* kImageCacheFolder = "ImageCache";
// How many taken picture names are stepped over before giving up (one second's worth).
constexpr long long kUtilsWebPNameProbeLimit = 1000000;

fs::path folderInDocuments(const char* name, bool create) {
    fs::path dir = fs::path(platform::paths::documents()) / name;
    // Private to this user: the store keeps the password and the session id. A file or a
    // link in the place of the folder (or of Documents) is set aside and the folder made.
    // A failure leaves the path as asked.
    if (create) platform::paths::makePrivateFolders(dir.string());
    return dir;
}

void removeTree(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// "%f" of the current time: seconds since 1970 with six decimals, whatever the C locale.
std::string nowWithSixDecimals() {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, platform::Clock::now(), std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(buf, end) : std::string("0.000000");
}
} // namespace

std::string Utils::usersFilePath(const std::string& name) {
    return (folderInDocuments(kUsersFolder, true) / name).string();
}

std::string Utils::cachePathForMedia(const std::string& nameOrPath) {
    const std::string name = fileNameByPath(nameOrPath);
    // Media files are later deleted by this path, so it must name a file inside "Cache".
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return {};
    return (folderInDocuments(kCacheFolder, true) / name).string();
}

std::string Utils::createImagePathForWebP() {
    // Whole microseconds, so that each step is exactly the next "%f" name.
    const auto start = static_cast<long long>(std::llround(platform::Clock::now() * 1e6));
    std::string first;
    for (long long micros = start;; ++micros) {
        const long long whole = micros / 1000000, fraction = micros % 1000000;
        char name[64];
        std::snprintf(name, sizeof name, "%lld.%06lld.webp", whole, fraction < 0 ? -fraction : fraction);
        const std::string path = cachePathForMedia(name);
        if (first.empty()) first = path;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth stepping over; any other failure repeats for every name.
        if (errno != EEXIST || micros - start >= kUtilsWebPNameProbeLimit) return first;
    }
}

std::string Utils::mediaAddressForContent(const std::string& content) {
    if (content.find("://") != std::string::npos) return content;
    const std::string path = cachePathForMedia(content);
    return path.empty() ? std::string() : "file://" + path;
}

std::string Utils::fileNameByPath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Utils::writeStateWithState(const json& state, const std::string& key) {
    const std::string path = usersFilePath(kFlagFile);
    // An unreadable flag file is moved aside and the flags start over empty.
    json flags = platform::plist::readOwnDictionary(path, "The flag file").values;
    flags[key] = state;
    platform::plist::writeFile(path, flags);
}

bool Utils::readStateWithKey(const std::string& key) { return readStateIfReadable(key).value_or(false); }

std::optional<bool> Utils::readStateIfReadable(const std::string& key) {
    const fs::path path = folderInDocuments(kUsersFolder, false) / kFlagFile;
    const auto flags = platform::plist::readOwnDictionary(path.string(), "The flag file");
    switch (flags.state) {
    case platform::plist::OwnDictionary::State::Absent: return false;
    case platform::plist::OwnDictionary::State::Unreadable: return std::nullopt;
    case platform::plist::OwnDictionary::State::Read: break;
    }
    return TolerantValue::boolValue(TolerantValue::lookup(flags.values, key));
}

std::vector<platform::paths::FolderRepair> Utils::settleFolders() {
    return platform::paths::settleFolders({kUsersFolder, kCacheFolder});
}

bool Utils::usersFolderHoldsData() {
    const fs::path folder = folderInDocuments(kUsersFolder, false);
    // What lay under a folder set aside at launch is out of reach, not absent.
    if (platform::paths::damageOnTheWayTo(folder.string())) return true;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return ec != std::errc::no_such_file_or_directory;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // Every database the app keeps there, and whatever goes with one, is "*.sqlite…".
        if (it->path().filename().string().find(".sqlite") != std::string::npos) return true;
    }
    return static_cast<bool>(ec);
}

bool Utils::isShowSplashView() {
    return MISNetworkMonitor::isReachable() && !MISSetting::sharedSetting()->hasShowedSplashView;
}

void Utils::clearAllSqlite() { removeTree(folderInDocuments(kUsersFolder, false)); }

void Utils::clearMediaCache() { removeTree(folderInDocuments(kCacheFolder, false)); }

std::optional<std::string> Utils::resourceFilePath(const std::string& name, const std::string& type) {
    if (name.empty()) return std::nullopt;
    const std::string file = type.empty() ? name : name + "." + type;
    const fs::path path = fs::path(platform::Bundle::resourcePath()) / file;
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    return path.string();
}

std::optional<std::string> Utils::documentfilePath(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    const fs::path relative = fs::path(name).lexically_normal();
    if (relative.is_absolute() || relative.empty() || relative == "." || *relative.begin() == "..")
        return std::nullopt;
    return (fs::path(platform::paths::documents()) / relative).string();
}

std::optional<std::string> Utils::resourceFilePath(const std::string& name) { return documentfilePath(name); }

bool Utils::fileExistInDocumentPath(const std::string& name) {
    auto path = documentfilePath(name);
    std::error_code ec;
    return path && fs::exists(*path, ec);
}

int Utils::deleteDocumentFile(const std::string& name) {
    auto path = documentfilePath(name);
    std::error_code ec;
    if (!path || !fs::exists(*path, ec)) return -1;
    fs::remove_all(*path, ec);
    return ec ? -1 : 0;
}

void Utils::copyBundleFileToDocumentDirWithName(const std::string& name) {
    auto target = documentfilePath(name);
    auto source = resourceFilePath(name, "");
    std::error_code ec;
    // Anything at the name counts, a link to nowhere too: the copy never goes through it.
    if (!target || !source || fs::exists(fs::symlink_status(*target, ec))) return;
    // Its folders as the app makes every folder: never through a link in the place of one.
    platform::paths::makePrivateFolders(fs::path(*target).parent_path().string());
    fs::copy(*source, *target, fs::copy_options::recursive, ec);
}

std::string Utils::tempPath(const std::string& name) { return (fs::path(platform::paths::temporary()) / name).string(); }

std::string Utils::cachePath(const std::string& name) { return (fs::path(platform::paths::caches()) / name).string(); }

void Utils::cleanImgCache() { removeTree(fs::path(platform::paths::caches()) / kImageCacheFolder); }

void Utils::cleanWebCache() {
    const std::string folder = platform::Bundle::infoValue("CFBundleIdentifier");
    if (folder.empty()) return; // never the whole Caches folder
    removeTree(fs::path(platform::paths::caches()) / folder);
}

void Utils::clearUserSqlite() {
    const fs::path path =
        folderInDocuments(kUsersFolder, false) / (std::to_string(MISSetting::sharedSetting()->userId) + ".sqlite");
    // The app's own file only: a link there (to a database elsewhere, or to nowhere), a
    // folder or a pipe is not the user's database and stays as it is.
    platform::ownfile::removeFile(path.string());
}

std::string Utils::soundFileNameWithSaveData(const std::string& data) {
    const std::string name = nowWithSixDecimals() + ".amr";
    writeFileAtomically(cachePathForMedia(name), data);
    return name;
}

std::optional<std::string> Utils::contentsOfFile(const std::string& path) {
    // The app's own media: a link at the name is not followed (it would hand a file from
    // elsewhere to whoever the media goes to), nor a file with a second name (the same
    // file as one elsewhere), a pipe does not hold the thread, a folder is refused, and a
    // file larger than any picture or voice is not loaded whole.
    auto file = platform::ownfile::read(path, kMaxMediaFileBytes);
    return std::move(file.bytes);
}

bool Utils::writeFileAtomically(const std::string& path, const std::string& data) {
    if (path.empty()) return false;
    const std::string part = path + ".part";
    std::error_code ec;
    {
        // Made new: a link or a second name left at the ".part" name is moved aside,
        // never written through.
        auto out = platform::ownfile::makeNew(part, O_WRONLY, 0600);
        if (out.fd < 0) return false;
        ::fchmod(out.fd, 0600);
        if (!platform::ownfile::writeAllAndClose(out.fd, data)) {
            platform::ownfile::removeFile(part);
            return false;
        }
    }
    // What stands at the file's own name but is no file of one name (a link, a folder, a
    // pipe, a file with a second name) is set aside, never replaced by the rename nor
    // left to stop the file from being kept.
    if (!platform::ownfile::makeWayFor(path, "Utils")) {
        platform::ownfile::removeFile(part);
        return false;
    }
    fs::rename(part, path, ec);
    if (!ec) return true;
    platform::ownfile::removeFile(part);
    return false;
}
