#include "Platform/Keychain.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>

namespace platform::Keychain {
using nlohmann::json;
namespace {
std::mutex g_mutex;
std::atomic<bool> g_failNext{false};

// The file's items as last read or written, with what identified the file then: every
// message id reads the device identifier, and parsing the file each time would cost a
// read and a parse per message. A file changed, replaced or removed behind our back
// (another folder root, a test's hand) is read again.
struct FileIdentity {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool operator==(const FileIdentity& o) const {
        return path == o.path && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};
std::optional<FileIdentity> g_cachedIdentity;
json g_cachedItems;

// What stands at the name itself: a link there is not followed.
std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The items, valid until the next load or store; the caller holds g_mutex.
const json& load() {
    const std::string path = filePath();
    const auto identity = identityOf(path);
    if (!identity) {
        g_cachedIdentity.reset();
        g_cachedItems = json::object();
        return g_cachedItems;
    }
    if (g_cachedIdentity && *g_cachedIdentity == *identity) return g_cachedItems;
    // A file that cannot be read (a pipe, a folder, a link, too large, damaged) is moved
    // aside with the passwords it may hold, and the items start empty.
    auto file = plist::readOwnDictionary(path, "The keychain file");
    g_cachedItems = std::move(file.values);
    if (file.state == plist::OwnDictionary::State::Read)
        g_cachedIdentity = identity;
    else
        g_cachedIdentity.reset();
    return g_cachedItems;
}

bool store(const json& items) {
    const std::string path = filePath();
    const bool written = plist::writeFile(path, items);
    g_cachedIdentity.reset();
    if (!written) return false;
    if (auto identity = identityOf(path)) {
        g_cachedItems = items;
        g_cachedIdentity = identity;
    }
    return true;
}
std::string itemKey(const std::string& service, const std::string& account) { return service + "\x1f" + account; }
} // namespace

std::string filePath() { return paths::library() + "/keychain.plist"; }

bool setPassword(const std::string& service, const std::string& account, const std::string& data) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_failNext.exchange(false)) return false;
    json items = load();
    items[itemKey(service, account)] = json::binary(std::vector<uint8_t>(data.begin(), data.end()));
    return store(items);
}

std::optional<std::string> passwordFor(const std::string& service, const std::string& account) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const json& items = load();
    auto it = items.find(itemKey(service, account));
    if (it == items.end() || !it->is_binary()) return std::nullopt;
    const auto& b = it->get_binary();
    return std::string(b.begin(), b.end());
}

bool deletePassword(const std::string& service, const std::string& account) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_failNext.exchange(false)) return false;
    json items = load();
    if (items.erase(itemKey(service, account)) == 0) return false;
    return store(items);
}

void failNextWrite() { g_failNext.store(true); }

} // namespace platform::Keychain
