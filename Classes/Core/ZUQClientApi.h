#pragma once
// Entry points of the app-to-app exchange: reading a partner app's request from the
// URL it opened this app with, and answering through the partner's URL scheme.
#include <memory>
#include <string>

class ZUQClientApiDelegate;
class ZUQResponse;

class ZUQClientApi {
public:
    // True when `url` carried a non-empty sid: a request is read from it and handed to
    // the delegate's onRequest. False, and nothing else, otherwise.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<ZUQClientApiDelegate>& delegate);
};
