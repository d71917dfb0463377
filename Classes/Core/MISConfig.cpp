#include "Core/MISConfig.h"

#include "Platform/Singletons.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace MISConfig {
namespace {
constexpr const char* kDefaultMessageHost = "im.mis-teacher.example";
constexpr int kDefaultMessagePort = 36330;

const std::map<HttpServer, std::string>& defaultHttpServers() {
    static const std::map<HttpServer, std::string> servers = {
        {HttpServer::MainAPI, "http://api.mis-teacher.example"},
        {HttpServer::NoticeQuery, "http://203.0.113.18:8008/qlzuqclient"},
        {HttpServer::NoticeContacts, "http://notice.mis-teacher.example/vorn-rpc-server"},
        {HttpServer::AppScore, "http://203.0.113.25:1195"},
        {HttpServer::OpenAPI, "http://open.mis-teacher.example/apps/openapi/QlClient"},
        {HttpServer::CareOpenAPI, "http://care.mis-teacher.example/apps/openapi/QlClient"},
    };
    return servers;
}

// Environment variables naming each HTTP server's base URL.
const std::map<HttpServer, const char*>& httpServerVariables() {
    static const std::map<HttpServer, const char*> variables = {
        {HttpServer::MainAPI, "MIS_API_URL"},
        {HttpServer::NoticeQuery, "MIS_NOTICE_QUERY_URL"},
        {HttpServer::NoticeContacts, "MIS_NOTICE_CONTACTS_URL"},
        {HttpServer::AppScore, "MIS_APP_SCORE_URL"},
        {HttpServer::OpenAPI, "MIS_OPEN_API_URL"},
        {HttpServer::CareOpenAPI, "MIS_CARE_OPEN_API_URL"},
    };
    return variables;
}

struct Values {
    std::string messageHost = kDefaultMessageHost;
    int messagePort = kDefaultMessagePort;
    std::map<HttpServer, std::string> httpServers = defaultHttpServers();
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

std::string httpServerURL(HttpServer server) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return values().httpServers[server];
}

void setHttpServerURL(HttpServer server, const std::string& baseURL) {
    std::lock_guard<std::mutex> lock(g_mutex);
    values().httpServers[server] = baseURL;
}

std::string partnerAppServerURL() { return httpServerURL(HttpServer::MainAPI) + "/thirdPartyApp/"; }

void applyEnvironment() {
    for (const auto& [server, variable] : httpServerVariables())
        if (const char* url = std::getenv(variable); url && *url) setHttpServerURL(server, url);
    const char* host = std::getenv("MIS_MESSAGE_HOST");
    const char* port = std::getenv("MIS_MESSAGE_PORT");
    if (host && *host) setMessageServer(host, port && *port ? std::atoi(port) : messageServerPort());
}

void reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    values() = Values{};
}

} // namespace MISConfig
