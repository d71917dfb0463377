#include "Platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform::paths {
namespace fs = std::filesystem;
namespace {
std::mutex g_mutex;
std::string g_root;

std::string defaultRoot() {
    if (const char* home = std::getenv("MIS_HOME"); home && *home) return home;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.mis-teacher";
    return (fs::temp_directory_path() / "mis-teacher").string();
}

std::string under(const char* sub) {
    std::string r = root();
    std::error_code ec;
    fs::path p = fs::path(r) / sub;
    fs::create_directories(p, ec);
    return p.string();
}
} // namespace

std::string root() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_root.empty()) g_root = defaultRoot();
    return g_root;
}

void setRoot(const std::string& r) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_root = r;
    }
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
