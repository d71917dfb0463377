#include "Core/MISConfig.h"

#include "Platform/Singletons.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace MISConfig {
namespace {
constexpr const char* kDefaultMessageHost = "im.mis-teacher.example";
constexpr int kDefaultMessagePort = 36330;

struct Values {
    std::string messageHost = kDefaultMessageHost;
    int messagePort = kDefaultMessagePort;
};
std::mutex g_mutex;
Values& values() {
    static Values v;
    return v;
}
} // namespace

std::string messageServerHost() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return values().messageHost;
}

int messageServerPort() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return values().messagePort;
}

void setMessageServer(const std::string& host, int port) {
    std::lock_guard<std::mutex> lock(g_mutex);
    values().messageHost = host;
    values().messagePort = port;
}

void applyEnvironment() {
    const char* host = std::getenv("MIS_MESSAGE_HOST");
    const char* port = std::getenv("MIS_MESSAGE_PORT");
    if (!host || !*host) return;
    // A port that is not a whole number from 1 to 65535 keeps the configured one.
    int chosen = messageServerPort();
    if (port && *port) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(port, &end, 10);
        if (errno == 0 && end && *end == '\0' && value >= 1 && value <= 65535) chosen = static_cast<int>(value);
    }
    setMessageServer(host, chosen);
}

void reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    values() = Values{};
}

} // namespace MISConfig
