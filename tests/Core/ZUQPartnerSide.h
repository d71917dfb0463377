#pragma once
// The partner app's side of the app-to-app exchange, written independently of the
// app's codec: OpenSSL's own Base64 and AES-128-CBC with the shared key and IV.
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace partnerside {

// The shared key and IV, as the partner apps hold them.
inline const std::vector<unsigned char> kKey = {0xd2, 0x7a, 0x9c, 0x04, 0xe1, 0xb8, 0xf6, 0x3a,
                                                0x5c, 0x0e, 0x7d, 0x29, 0xb4, 0xf1, 0xa8, 0x6e};
inline const std::vector<unsigned char> kIV = {0x3f, 0x8e, 0x0a, 0x6d, 0x2c, 0x9b, 0x7e, 0x1f,
                                               0x4a, 0x5d, 0x0c, 0x3b, 0x8e, 0x6f, 0x2a, 0x91};

inline std::optional<std::string> aes(const std::string& input, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::string out(input.size() + 16, '\0');
    int n = 0, last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, kKey.data(), kIV.data(), encrypt ? 1 : 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + n, &last) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(n + last));
    return out;
}

// The sid form of a JSON text, as a partner app writes it.
inline std::string encryptSid(const std::string& json) {
    const std::string cipher = aes(json, true).value();
    std::string text(4 * ((cipher.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
    text.resize(static_cast<size_t>(n));
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

// The JSON text inside a sid form, as a partner app reads it; nullopt when it does not
// decrypt.
inline std::optional<std::string> decryptSid(std::string sid) {
    std::replace(sid.begin(), sid.end(), '-', '+');
    std::replace(sid.begin(), sid.end(), '_', '/');
    if (sid.size() % 4 != 0) return std::nullopt;
    std::string bytes(sid.size() / 4 * 3 + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(sid.data()), static_cast<int>(sid.size()));
    if (n < 0) return std::nullopt;
    const size_t padding = static_cast<size_t>(std::count(sid.end() - std::min<size_t>(2, sid.size()), sid.end(), '='));
    bytes.resize(static_cast<size_t>(n) - padding);
    return aes(bytes, false);
}

// The URL a partner app opens this app with: a request of `type` from `appID`, whose
// parameters for the server ("requestString") name `authorisedAppID`, the partner's
// own id unless given.
inline std::string requestURL(const std::string& appID, int type = 1, const std::string& authorisedAppID = {}) {
    const std::string authorised = authorisedAppID.empty() ? appID : authorisedAppID;
    const nlohmann::json request = {
        {"type", type},
        {"apiVersion", "1.1"},
        {"appID", appID},
        {"appKey", "pk-" + appID},
        {"appName", "作业帮手"},
        {"zuqAppID", "9001"},
        {"requestString", nlohmann::json{{"appID", authorised}, {"appKey", "pk-" + authorised}}.dump()},
    };
    return appID + "-in://authorize?sid=" + encryptSid(request.dump());
}

} // namespace partnerside
