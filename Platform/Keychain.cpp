#include "Platform/Keychain.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>

namespace platform::Keychain {
using nlohmann::json;
namespace {
std::mutex g_mutex;
std::atomic<bool> g_failNext{false};

json load() {
    auto v = plist::readFile(filePath());
    return v && v->is_object() ? *v : json::object();
}
std::string itemKey(const std::string& service, const std::string& account) { return service + "\x1f" + account; }
} // namespace

std::string filePath() { return paths::library() + "/keychain.plist"; }

bool setPassword(const std::string& service, const std::string& account, const std::string& data) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_failNext.exchange(false)) return false;
    json items = load();
    items[itemKey(service, account)] = json::binary(std::vector<uint8_t>(data.begin(), data.end()));
    return plist::writeFile(filePath(), items);
}

std::optional<std::string> passwordFor(const std::string& service, const std::string& account) {
    std::lock_guard<std::mutex> lock(g_mutex);
    json items = load();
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
    return plist::writeFile(filePath(), items);
}

void failNextWrite() { g_failNext.store(true); }

} // namespace platform::Keychain
