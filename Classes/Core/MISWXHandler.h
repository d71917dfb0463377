#pragma once
// WeChat pay: a prepay id issued by the merchant's server becomes a signed pay request
// that goes to the WeChat app. The result comes back through WXApiManager.
#include <map>
#include <memory>
#include <string>

class MISWXHandler {
public:
    static std::shared_ptr<MISWXHandler> handler();

    // Sends the pay request for the prepay id; always returns "". Callers check first
    // that WeChat is installed and supports the API.
    std::string appOrderWithPrePayId(const std::string& prePayId);
    // 32 random characters from 0-9 and a-z.
    std::string generate32BitRandomString();
    // "k1=v1&k2=v2&…&key=<appKey>" with the keys in ascending order (the last pair keeps
    // its "&"), MD5 in 32 upper-case hex digits.
    std::string generateSignWithDictionary(const std::map<std::string, std::string>& dictionary,
                                           const std::string& appKey);

private:
    MISWXHandler() = default;
};
