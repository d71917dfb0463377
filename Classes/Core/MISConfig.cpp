/*
 * Holds the server addresses in use, starting from compiled-in defaults that the setters or the
 * environment can replace. One mutex guards them all, and getters return copies, so a later change
 * does not disturb a text already handed out. The page addresses are put together on each call
 * from the current base URL, so they follow an override at once.
 */
#include "Core/MISConfig.h"

#include "Platform/Singletons.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

namespace MISConfig {
namespace {
constexpr const char* kDefaultMessageHost = "im.mis-teacher.example";
constexpr int kDefaultMessagePort = 36330;

// Each HTTP server's compiled-in base URL and the environment variable that overrides it.
struct HttpServerEntry {
    HttpServer server;
    const char* defaultURL;
    const char* variable;
};
// This table feeds both the defaults and the environment overrides, so a new HttpServer value
// needs a row here. Without one, httpServerURL would give "" and the page paths would have no host
// before them.
constexpr HttpServerEntry kHttpServers[] = {
    {HttpServer::MainAPI, "http://api.mis-teacher.example", "MIS_API_URL"},
    {HttpServer::NoticeQuery, "http://203.0.113.18:8008/qlzuqclient", "MIS_NOTICE_QUERY_URL"},
    {HttpServer::NoticeContacts, "http://notice.mis-teacher.example/vorn-rpc-server", "MIS_NOTICE_CONTACTS_URL"},
    {HttpServer::AppScore, "http://203.0.113.25:1195", "MIS_APP_SCORE_URL"},
    {HttpServer::OpenAPI, "http://open.mis-teacher.example/apps/openapi/QlClient", "MIS_OPEN_API_URL"},
    {HttpServer::CareOpenAPI, "http://care.mis-teacher.example/apps/openapi/QlClient", "MIS_CARE_OPEN_API_URL"},
    {HttpServer::WebSite, "http://www.mis-teacher.example", "MIS_WEB_SITE_URL"},
    {HttpServer::AdminWeb, "http://203.0.113.40:8089", "MIS_ADMIN_WEB_URL"},
    {HttpServer::EduCloudWeb, "http://edu.mis-teacher.example", "MIS_EDU_WEB_URL"},
    {HttpServer::CardWeb, "http://card.mis-teacher.example", "MIS_CARD_WEB_URL"},
    {HttpServer::ReadingWeb, "http://read.mis-teacher.example", "MIS_READING_WEB_URL"},
    {HttpServer::ResourceCloudWeb, "http://cloud.mis-teacher.example", "MIS_RESOURCE_CLOUD_URL"},
    {HttpServer::LearnWeb, "http://learn.mis-teacher.example", "MIS_LEARN_WEB_URL"},
};

std::map<HttpServer, std::string> defaultHttpServers() {
    std::map<HttpServer, std::string> servers;
    for (const auto& entry : kHttpServers) servers.emplace(entry.server, entry.defaultURL);
    return servers;
}

// The member initialisers are the defaults, so a fresh Values{} is the whole compiled-in
// configuration; reset relies on this.
struct Values {
    std::string messageHost = kDefaultMessageHost;
    int messagePort = kDefaultMessagePort;
    std::map<HttpServer, std::string> httpServers = defaultHttpServers();
};
std::mutex g_mutex;
// Built on first use, which lets other static initialisers call in early. The reference is to
// shared state: hold g_mutex for as long as it is used.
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

// Host and port change under one lock, so they are replaced as a pair.
void setMessageServer(const std::string& host, int port) {
    std::lock_guard<std::mutex> lock(g_mutex);
    values().messageHost = host;
    values().messagePort = port;
}

std::string httpServerURL(HttpServer server) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The [] operator adds an empty entry for an unknown server, so even this read may change the
    // map and needs the lock.
    return values().httpServers[server];
}

void setHttpServerURL(HttpServer server, const std::string& baseURL) {
    std::lock_guard<std::mutex> lock(g_mutex);
    values().httpServers[server] = baseURL;
}

// Like the page builders below, takes no lock of its own: httpServerURL locks g_mutex, which is
// not recursive, so calling this with the mutex held would deadlock.
std::string partnerAppServerURL() { return httpServerURL(HttpServer::MainAPI) + "/thirdPartyApp/"; }

std::string registerPageURL() { return httpServerURL(HttpServer::WebSite) + "/Reg2/regMobile/role/1"; }

std::string resetPasswordPageURL() { return httpServerURL(HttpServer::WebSite) + "/UserPwd/index/"; }

std::string adminLoginPageURL() { return httpServerURL(HttpServer::AdminWeb) + "/QlSendMesHtml5/"; }

std::string feedbackPageURL() { return httpServerURL(HttpServer::EduCloudWeb) + "/feed/feedback"; }

std::string checkInPageURL() {
    return httpServerURL(HttpServer::AdminWeb) + "/QlSendMesHtml5/webs/cinAction!in.action?";
}

// Goes through the public getters and setters, each locking for itself, so it must not hold
// g_mutex. A variable that is set but empty counts as not set.
void applyEnvironment() {
    for (const auto& entry : kHttpServers)
        if (const char* url = std::getenv(entry.variable); url && *url) setHttpServerURL(entry.server, url);
    const char* host = std::getenv("MIS_MESSAGE_HOST");
    const char* port = std::getenv("MIS_MESSAGE_PORT");
    // The port is looked at only along with a host; MIS_MESSAGE_PORT alone changes nothing.
    if (!host || !*host) return;
    // A port that is not a whole number from 1 to 65535 keeps the configured one.
    int chosen = messageServerPort();
    if (port && *port) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old error would
        // otherwise reject a good port. The end check refuses "8080x", the range check 0 and
        // 70000.
        errno = 0;
        const long value = std::strtol(port, &end, 10);
        if (errno == 0 && end && *end == '\0' && value >= 1 && value <= 65535) chosen = static_cast<int>(value);
    }
    setMessageServer(host, chosen);
}

// Drops values from the setters and the environment alike; applyEnvironment has to run again to
// bring the latter back.
void reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    values() = Values{};
}

} // namespace MISConfig
