#pragma once
// How web pages learn who the user is and what they offer to share: the user-info
// tokens, the URL forms pages are requested in, and the scripts run on a page.
//
// A token is a JSON object about the signed-in teacher, written pretty-printed,
// encrypted with AES-128-CBC (PKCS#7) under the page key (MISConfig kWebPageAESKey, as
// both key and IV) and encoded in URL-safe Base64 with "=" padding. A value that is
// missing is written as "". A profile that cannot be written as JSON (text that is no
// UTF-8) gives no token: the empty text.
//
// Signed in means MISSetting's userId is 1 or more; the sid is MISSetting's web session id.
#include "Platform/net/URLRequest.h"

#include <optional>
#include <string>
#include <string_view>

namespace MISWebPageBridge {

// ---- Scripts run on pages ----
inline constexpr std::string_view kTitleScript = "document.title";
inline constexpr std::string_view kReadyStateScript = "document.readyState";
// The browser's share function, and the one of the web-app browser, the tabs and the mall.
inline constexpr std::string_view kShareToWeChatScript = "getShareToWeChat()";
inline constexpr std::string_view kShareInfoScript = "getShareInfo();";
// Turns off the long-press callout of the page.
inline constexpr std::string_view kDisableCalloutScript = "document.body.style.webkitTouchCallout='none';";

bool isSignedIn();

// ---- Tokens ----
// "province", "role" 1, "platform" "ios", "mobile", "uid" (a number), "zuq_userid" (the
// chosen identity's service user id, as text), "appId", "avatarurl".
std::string fullToken(const std::string& appId);
// The full token without "zuq_userid" and "appId".
std::string basicToken();
// "province", "userRole" "1", "platform" "ios", "userMobile", "uid" (as text), "avatarurl";
// nullopt when the JSON cannot be written.
std::optional<std::string> checkInTokenIfWritable();
std::string checkInToken();

// ---- URL forms ----
// GET of the URL followed by "/sid/platform:ios/<sid>" when signed in with a sid, else
// by "/sid/platform:ios".
platform::net::URLRequest sidURLForm(const std::string& url);
// As the sid form, but "/sid/platform:ios/client" without a sid or signed out.
platform::net::URLRequest tabURLForm(const std::string& url);
// GET of the URL followed by "/sid/platform:ios/" and the full token when signed in,
// else by "/sid/platform:ios/client".
platform::net::URLRequest tokenURLForm(const std::string& url, const std::string& appId);
// GET of the URL text (which ends with "?") followed by "data=" and the check-in token;
// nullopt when the token's JSON cannot be written.
std::optional<platform::net::URLRequest> checkInURLForm(const std::string& urlText);
// POST of the URL with the header fields "sid" (the sid when signed in, else "") and
// "platform" "ios".
platform::net::URLRequest headerForm(const std::string& url);
// GET of the URL as it stands.
platform::net::URLRequest plainRequest(const std::string& url);

// ---- Share information ("title", "url", "desp") ----
struct ShareInfo {
    std::optional<std::string> title, url, desp;
};
// The browser's reading of its share function's answer: each value as text (a number as
// its decimal text, anything else ""); all three nil when the answer is no JSON object
// (the page lacks the function and answers "").
ShareInfo shareInfoFromShareToWeChatAnswer(const std::string& answer);
// The web-app browser's, the tabs' and the mall's reading: a missing value is "".
ShareInfo shareInfoFromShareInfoAnswer(const std::string& answer);

} // namespace MISWebPageBridge
