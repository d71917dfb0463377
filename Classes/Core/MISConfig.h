#pragma once
// The one configuration header of the system: compiled-in server addresses,
// ports and keys. Each value can be overridden at run time (tests point the
// servers at loopback fakes; the app reads overrides from the environment).
#include <string>

namespace MISConfig {

// Message server (TCP).
std::string messageServerHost();
int messageServerPort();
void setMessageServer(const std::string& host, int port);

// HTTP servers, by kind. Each base URL is a scheme and host, possibly with a port
// and a context path, without a trailing "/"; request paths are appended to it
// as they stand.
enum class HttpServer {
    MainAPI,        // the main API: paths begin with "/"
    NoticeQuery,    // sent and received text notices: an IP address, port 8008, "/qlzuqclient"
    NoticeContacts, // the notice recipients: "/vorn-rpc-server"
    AppScore,       // partner-app scores: an IP address, port 1195
    OpenAPI,        // banners of the campus tab: "/apps/openapi/QlClient"
    CareOpenAPI,    // banners of the care page: the open API on its own host
};
std::string httpServerURL(HttpServer server);
void setHttpServerURL(HttpServer server, const std::string& baseURL);
// The partner-app API: the main API's base URL followed by "/thirdPartyApp/";
// its paths have no leading "/".
std::string partnerAppServerURL();

// Sent as "app_key" with every main-API request: Base64 of 16 bytes.
inline constexpr char kMainAPIAppKey[] = "sbAu19+l/n+eQmN+DEsmFA==";
// Appended after "&" to the signed text of service requests; never sent.
inline constexpr char kServiceSignSecret[] = "5a13a04dc9827102dd35ef4010244329079ed6d0";
// The "API_KEY" that banner requests to the open API carry.
inline constexpr char kOpenAPIKey[] = "9A3C835E95DE341F59787ED4394EB904";
// The "version" and "Version" value of signed requests.
inline constexpr char kHttpSignVersion[] = "2.0";

// Key of the frame cipher: 16 printable ASCII characters.
inline constexpr char kXXTEAKey[] = "Vq7#kLm2Zt9!pWx4";

// Key and IV (the same text) of the password kept in the user table: 32 hex digits,
// AES-128-CBC. Passwords stored under one key do not read back under another.
inline constexpr char kPasswordAESKey[] = "6A1F0C93D27E4B58A0E3F96C1D742B85";

// Applies MIS_* environment overrides (used by the app at start).
void applyEnvironment();

// Back to the compiled-in defaults (test fixture).
void reset();

} // namespace MISConfig
