#pragma once
// Entry points of the app-to-app exchange: reading a partner app's request from the
// URL it opened this app with, and answering through the partner's URL scheme.
// Class methods only; main thread. Refusals are only logged: nothing of the exchange
// is shown to the user.
#include <memory>
#include <string>
#include <string_view>

class ZUQClientApiDelegate;
class ZUQResponse;

class ZUQClientApi {
public:
    // The version of the exchange: "1.1".
    static std::string apiVersion();

    // True when `url` carried a non-empty sid: a request is read from it and handed to
    // the delegate's onRequest (also when the sid did not decrypt: the request then has
    // type 0 and empty texts). False, and nothing else, otherwise.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<ZUQClientApiDelegate>& delegate);
    // Everything after the first "sid=" in the URL's query (the text between the first
    // "?" and the fragment's "#"), up to the query's end; empty when there is none.
    static std::string sidWithURL(std::string_view url);
    // Opens "<appID>://?sid=<the response's sid form>". Refused, logged and false,
    // without opening anything, when the response has no appID, an appID that is no URL
    // scheme, no zuqAppID or type 0, when its sid cannot be made, or when the system
    // cannot open the URL (the partner app is not installed).
    static bool sendResponse(const std::shared_ptr<ZUQResponse>& response);
    // Whether the system can open "<appID>:".
    static bool isAppInstalledWithAppID(const std::string& appID);
};
