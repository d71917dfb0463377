/*
 * Turns a prepay id into a signed WeChat pay request and hands it to the SDK. The nonce and time
 * are put into the request first, and the signature is then computed from those same fields, so
 * they must not change afterwards. The handler keeps no state between calls.
 */
#include "Core/MISWXHandler.h"

#include "Core/MISConfig.h"
#include "Core/Utils.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Singletons.h"
#include "Platform/sdk/WXApi.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
constexpr int kNonceLength = 32;
constexpr const char* kPayPackage = "Sign=WXPay";
} // namespace

std::shared_ptr<MISWXHandler> MISWXHandler::handler() {
    // The constructor is private, so std::make_shared could not reach it; `new` inside this member
    // can.
    return platform::Singletons::get<MISWXHandler>([] { return std::shared_ptr<MISWXHandler>(new MISWXHandler()); });
}

std::string MISWXHandler::appOrderWithPrePayId(const std::string& prePayId) {
    auto req = std::make_shared<platform::sdk::PayReq>();
    req->partnerId = MISConfig::kWXPayPartnerId;
    req->prepayId = prePayId;
    req->package = kPayPackage;
    req->nonceStr = generate32BitRandomString();
    // Whole seconds, wrapped to the 32 bits of the field.
    req->timeStamp = static_cast<uint32_t>(static_cast<int64_t>(std::floor(platform::Clock::now())));
    // Sorted by the map, these are signed as appid, noncestr, package, partnerid, prepayid,
    // timestamp.
    const std::map<std::string, std::string> signedFields{
        {"appid", MISConfig::kWXAppId},      {"partnerid", req->partnerId},
        {"prepayid", req->prepayId},         {"package", req->package},
        {"noncestr", req->nonceStr},         {"timestamp", std::to_string(req->timeStamp)},
    };
    req->sign = generateSignWithDictionary(signedFields, MISConfig::kWXPayKey);
    platform::sdk::WXApi::sendReq(req);
    return "";
}

std::string MISWXHandler::generate32BitRandomString() {
    std::string nonce;
    nonce.reserve(kNonceLength);
    for (int i = 0; i < kNonceLength; ++i) {
        // Of the 36 remainders, 10 to 35 pick a letter and 0 to 9 a digit; a second draw picks
        // which one, so each character has a chance of about 1 in 36.
        if (platform::arc4random() % 36 > 9)
            nonce.push_back(static_cast<char>('a' + platform::arc4random() % 26));
        else
            nonce.push_back(static_cast<char>('0' + platform::arc4random() % 10));
    }
    return nonce;
}

std::string MISWXHandler::generateSignWithDictionary(const std::map<std::string, std::string>& dictionary,
                                                    const std::string& appKey) {
    // std::map keeps its keys in plain ascending string order.
    std::string text;
    // For a=1, b=2 and the key K the text becomes "a=1&b=2&key=K".
    for (const auto& [key, value] : dictionary) text += key + "=" + value + "&";
    text += "key=" + appKey;
    std::string sign = Utils::md5(text);
    // Taking unsigned char keeps the argument in the range std::toupper accepts.
    std::transform(sign.begin(), sign.end(), sign.begin(), [](unsigned char c) { return std::toupper(c); });
    return sign;
}
