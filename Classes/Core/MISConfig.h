#pragma once
// The one configuration header of the system: compiled-in server addresses,
// ports and keys. Each value can be overridden at run time (tests point the
// servers at loopback fakes; the app reads overrides from the environment).
#include "Core/MISUMEvent.h"

#include <cstddef>
#include <string>
#include <string_view>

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
    WebSite,        // the service's web site: the registration and password pages
    AdminWeb,       // the administrators' web server: an IP address, port 8089
    EduCloudWeb,    // the education-cloud web server: the feedback page and the web apps
    CardWeb,        // the campus card's payment pages
    ReadingWeb,     // the school library's reading pages
    ResourceCloudWeb, // the old resource cloud
    LearnWeb,       // the keep-on-learning pages
};
std::string httpServerURL(HttpServer server);
void setHttpServerURL(HttpServer server, const std::string& baseURL);
// The partner-app API: the main API's base URL followed by "/thirdPartyApp/";
// its paths have no leading "/".
std::string partnerAppServerURL();

// Web pages the sign-in views open in the in-app browser: registration and password
// reset on the service's web site, the administrators' sign-in on their own server.
std::string registerPageURL();
std::string resetPasswordPageURL();
std::string adminLoginPageURL();
// The feedback page the personal page opens, on the education-cloud web server.
std::string feedbackPageURL();
// The attendance page on the administrators' web server, ending in "?": the check-in
// form of the in-app browser appends its "data=" token.
std::string checkInPageURL();

// Sent as "app_key" with every main-API request: Base64 of 16 bytes.
inline constexpr char kMainAPIAppKey[] = "sbAu19+l/n+eQmN+DEsmFA==";
// Appended after "&" to the signed text of service requests; never sent.
inline constexpr char kServiceSignSecret[] = "5a13a04dc9827102dd35ef4010244329079ed6d0";
// The "API_KEY" that banner requests to the open API carry: 32 lower-case hex digits.
inline constexpr char kOpenAPIKey[] = "e0d29f7a1c6b4e83f5a07d2c9b1e6f48";
// The "version" and "Version" value of signed requests.
inline constexpr char kHttpSignVersion[] = "2.0";

// Key of the frame cipher: 16 printable ASCII characters.
inline constexpr char kXXTEAKey[] = "Vq7#kLm2Zt9!pWx4";
static_assert(sizeof(kXXTEAKey) == 17, "the frame key is 16 characters");
static_assert([] {
    for (size_t i = 0; i + 1 < sizeof(kXXTEAKey); ++i)
        if (kXXTEAKey[i] < 0x20 || kXXTEAKey[i] > 0x7E) return false;
    return true;
}(), "the frame key is printable ASCII");

// Key and IV (the same text) of the password kept in the user table: 32 hex digits,
// AES-128-CBC. Passwords stored under one key do not read back under another.
inline constexpr char kPasswordAESKey[] = "6A1F0C93D27E4B58A0E3F96C1D742B85";

// Key and IV of the app-to-app exchange with partner apps (AES-128-CBC), as 32 hex
// digits each; the partner apps hold the same two values.
inline constexpr char zuq_aes_key[] = "d27a9c04e1b8f63a5c0e7d29b4f1a86e";
inline constexpr char zuq_aes_iv[] = "3f8e0a6d2c9b7e1f4a5d0c3b8e6f2a91";

// Key and IV (the same text) of the user-info token that web pages are opened with:
// 32 hex digits, AES-128-CBC; the pages' server decrypts the token with it.
inline constexpr char kWebPageAESKey[] = "9e4c2a7f1b0d8e6c3a5f7b1d9e2c4a60";
// The province's telephone area code, sent to the web pages as "province": four digits.
inline constexpr char kProvinceAreaCode[] = "0351";

// ---- Outside services ----
// WeChat: the app id (also the URL scheme WeChat opens the app with), its secret for
// the sharing SDK, and the description the app registers with.
inline constexpr char kWXAppId[] = "wxeabbe8c4c7294d35";
inline constexpr char kWXAppSecret[] = "2045fc87efa20d2d5f67b516b62e7805";
inline constexpr char kWXAppDescription[] = "QLTeacherPVL";
// WeChat pay: the merchant (partner) id and the merchant's key, which signs every pay
// request and goes nowhere else.
inline constexpr char kWXPayPartnerId[] = "1489362075";
inline constexpr char kWXPayKey[] = "k7m2q9x4t1v8b3n6p5r0w2z8c4f7h1j3";
// The social-sharing SDK's app key, the usage-analytics app key, the crash-reporting app id.
inline constexpr char kShareAppKey[] = "d5dd7f12b88a";
inline constexpr char kAnalyticsAppKey[] = "1efa0a826744f80615c5fd8f";
inline constexpr char kCrashReportAppId[] = "1762230fe2";

// ---- Partner services of the campus tab and the care pages ----
// The meal service's caption on the campus grid (its item is never shown).
inline constexpr char kMealServiceName[] = "营养餐";
// The two partner safety apps of the safe-use page, in the page's order: the name and
// icon of its row, the URL scheme that opens the app when it is installed ("wx", 16 hex
// digits and a colon), its store page otherwise, and the analytics event either sends.
struct PartnerSafetyApp {
    const char* name;
    const char* icon;
    const char* scheme;
    const char* storeURL;
    std::string_view event;
};
inline constexpr PartnerSafetyApp kPartnerSafetyApps[2] = {
    {"平安守护", "Security.bundle/GuardApp", "wxc4a91e0b7f3d6a58:", "https://apps.mis-teacher.example/store/guard",
     MISUMEventSafeShouhu},
    {"童行卫士", "Security.bundle/WalkApp", "wx8d2e7c1a4b9f06e3:", "https://apps.mis-teacher.example/store/walk",
     MISUMEventSafeAnxin},
};

// Applies MIS_* environment overrides (used by the app at start).
void applyEnvironment();

// Back to the compiled-in defaults (test fixture).
void reset();

} // namespace MISConfig
