/*
 * Plays both ends of a WeChat exchange over one mutex-guarded state. Registrations and the
 * installed flag decide whether sendReq succeeds, and the last registered app id decides which
 * URLs handleOpenURL accepts. An accepted URL is split into scheme, path and query, decoded into a
 * PayResp and given to the delegate. payResultURL writes the same form, so its output can be fed
 * back to handleOpenURL while the same id is registered.
 */
#include "Platform/sdk/WXApi.h"

#include "Platform/Singletons.h"
#include "Platform/sdk/CallLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <mutex>

namespace platform::sdk {
namespace {

struct WXState {
    std::mutex mutex;
    std::vector<WXApi::Registration> registrations;
    std::vector<std::string> handledURLs;
    std::vector<std::shared_ptr<BaseReq>> sent;
    bool installed = true;
    bool supportsApi = true;
};

std::shared_ptr<WXState> wxState() {
    return Singletons::get<WXState>([] { return std::make_shared<WXState>(); });
}

std::string lower(std::string s) {
    // tolower needs a value in the unsigned char range; a plain negative char would be undefined
    // behaviour.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Returns -1 for a character that isn't a hex digit, which percentDecode uses as its test.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" becomes its byte and "+" a space; a "%" without two hex digits stays as it is.
std::string percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // The bound makes sure both digits exist before they are read. "%2F" gives 2 * 16 + 15 =
        // 47, the byte for "/", while "%2" at the end of the text is copied unchanged.
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            out.push_back(s[i] == '+' ? ' ' : s[i]);
        }
    }
    return out;
}

// Keeps letters, digits and "-_.~" and writes other bytes as "%XX". A space becomes "%20" and a
// plus "%2B", so percentDecode, which reads a bare plus as a space, gives the original text back.
std::string percentEncode(std::string_view s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // The high four bits come first: 47 is 2 and 15, written "2F".
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// Splits at "&" and then at the first "=", and decodes afterwards, so an encoded "&" or "=" stays
// part of its name or value. "a=1&&b" gives a as "1" and b as "", with the empty piece skipped.
// When a name repeats, the last value stays.
std::map<std::string, std::string> queryItems(std::string_view query) {
    std::map<std::string, std::string> items;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        if (!pair.empty())
            items[percentDecode(pair.substr(0, eq))] = eq == std::string_view::npos ? "" : percentDecode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return items;
}

// A result code as WeChat writes it; anything unreadable counts as the common error.
int resultCode(const std::string& text) {
    int code = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
    // The whole text must be a number that fits an int: "-2" gives -2, while "2x", an empty text
    // and an overflowing number give WXErrCodeCommon.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? code : WXErrCodeCommon;
}

// Takes the state's mutex itself, so it must not be called with that mutex held.
std::string registeredAppId() {
    auto s = wxState();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->registrations.empty() ? std::string() : s->registrations.back().appId;
}

} // namespace

bool WXApi::registerApp(const std::string& appid, const std::string& appdesc) {
    CallLog::record("WXApi.registerApp " + appid + " " + appdesc);
    // An empty id is refused because registeredAppId() uses the empty string for "not registered".
    // The call is still logged.
    if (appid.empty()) return false;
    auto s = wxState();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->registrations.push_back({appid, appdesc});
    return true;
}

bool WXApi::handleOpenURL(const std::string& url, const std::shared_ptr<WXApiDelegate>& delegate) {
    CallLog::record("WXApi.handleOpenURL " + url);
    {
        auto s = wxState();
        std::lock_guard<std::mutex> lock(s->mutex);
        s->handledURLs.push_back(url);
    }
    // The block above has to close first, as registeredAppId() locks the same non-recursive mutex.
    const std::string appId = registeredAppId();
    const size_t schemeEnd = url.find("://");
    if (appId.empty() || schemeEnd == std::string::npos || lower(url.substr(0, schemeEnd)) != lower(appId)) return false;

    std::string_view rest = std::string_view(url).substr(schemeEnd + 3);
    const size_t queryStart = rest.find('?');
    // For that URL rest is "pay/?ret=-2", so the path is "pay/" and becomes "pay" once its
    // trailing slashes are removed.
    std::string_view path = rest.substr(0, queryStart);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (path != "pay") return false;

    // Without a "?", queryStart + 1 would wrap to 0 and the path would be read as the query.
    const auto items = queryItems(queryStart == std::string_view::npos ? std::string_view() : rest.substr(queryStart + 1));
    auto resp = std::make_shared<PayResp>();
    const auto ret = items.find("ret");
    // A missing code counts as an error, so a URL without "ret" never reports success.
    resp->errCode = ret == items.end() ? WXErrCodeCommon : resultCode(ret->second);
    if (auto it = items.find("errStr"); it != items.end()) resp->errStr = it->second;
    if (auto it = items.find("returnKey"); it != items.end()) resp->returnKey = it->second;
    // No lock is held here, so the delegate may call WXApi again. The result is true even without
    // a delegate.
    if (delegate) delegate->onResp(resp);
    return true;
}

bool WXApi::sendReq(const std::shared_ptr<BaseReq>& req) {
    CallLog::record("WXApi.sendReq");
    auto s = wxState();
    std::lock_guard<std::mutex> lock(s->mutex);
    // Recorded before the outcome is known, so refused requests, a null one among them, also
    // appear in sentRequests().
    s->sent.push_back(req);
    return req && !s->registrations.empty() && s->installed;
}

bool WXApi::isWXAppInstalled() {
    auto s = wxState();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->installed;
}

bool WXApi::isWXAppSupportApi() {
    auto s = wxState();
    std::lock_guard<std::mutex> lock(s->mutex);
    // Support needs an installed WeChat, whatever supportsApi says.
    return s->installed && s->supportsApi;
}

std::vector<WXApi::Registration> WXApi::registrations() {
    auto s = wxState();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->registrations;
}

std::vector<std::string> WXApi::handledURLs() {
    auto s = wxState();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->handledURLs;
}

std::vector<std::shared_ptr<BaseReq>> WXApi::sentRequests() {
    auto s = wxState();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->sent;
}

void WXApi::setWXAppInstalled(bool installed) {
    auto s = wxState();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->installed = installed;
}

void WXApi::setWXAppSupportApi(bool supported) {
    auto s = wxState();
    std::lock_guard<std::mutex> lock(s->mutex);
    s->supportsApi = supported;
}

std::string WXApi::payResultURL(int errCode, const std::string& errStr, const std::string& returnKey) {
    std::string url = registeredAppId() + "://pay/?returnKey=" + percentEncode(returnKey) + "&ret=" + std::to_string(errCode);
    if (!errStr.empty()) url += "&errStr=" + percentEncode(errStr);
    return url;
}

} // namespace platform::sdk
