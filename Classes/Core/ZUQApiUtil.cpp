/*
 * Turns a JSON object into one encrypted text and back. Writing serialises first and encrypts
 * second; reading decrypts first and parses second, so each direction mirrors the other. The two
 * dictionary methods log which of their stages failed, while encrypt and decrypt log nothing here
 * and leave that to their caller.
 */
#include "Core/ZUQApiUtil.h"

#include "Core/MISConfig.h"
#include "Core/MISJSON.h"
#include "Core/Utils.h"
#include "Platform/Log.h"

#include <nlohmann/json.hpp>

namespace {
constexpr std::string_view kApiUtilLogTag = "ZUQApi";

// "<method>, error:<error>", the one form of every codec failure.
void logError(std::string_view method, std::string_view error) {
    std::string line(method);
    line += ", error:";
    line += error;
    platform::log::warning(kApiUtilLogTag, line);
}
} // namespace

std::string ZUQApiUtil::apiVersion() { return "1.1"; }

std::optional<std::string> ZUQApiUtil::encrptStringFromDict(const nlohmann::json& dict) {
    const auto text = MISJSON::JSONData(dict);
    if (!text) {
        logError("+[ZUQApiUtil encrptStringFromDict:]", "the dictionary cannot be written as JSON");
        return std::nullopt;
    }
    auto sid = encrypt(*text);
    // Only logs: the empty optional itself is returned below, so the caller sees the same nullopt
    // as for a JSON failure.
    if (!sid) logError("+[ZUQApiUtil encrptStringFromDict:]", "the JSON text does not encrypt");
    return sid;
}

std::optional<nlohmann::json> ZUQApiUtil::decrptDictFromString(std::string_view sid) {
    constexpr std::string_view method = "+[ZUQApiUtil decrptDictFromString:]";
    const auto plain = decrypt(sid);
    if (!plain) {
        logError(method, "the sid does not decrypt");
        return std::nullopt;
    }
    auto dict = MISJSON::JSONObject(*plain);
    // The null test must come first, as the second one dereferences the optional. Text such as
    // [1,2] parses but is refused too, because readers look their fields up by key.
    if (!dict || !dict->is_object()) {
        logError(method, "the decrypted text is not a JSON object");
        return std::nullopt;
    }
    return dict;
}

// Must use the same IV and key, in the same argument order, as decrypt; a change to one of the two
// alone breaks the round trip.
std::optional<std::string> ZUQApiUtil::encrypt(std::string_view bytes) {
    return Utils::webSafeAES256EncryptWithPlainText(bytes, MISConfig::zuq_aes_iv, MISConfig::zuq_aes_key);
}

std::optional<std::string> ZUQApiUtil::decrypt(std::string_view text) {
    return Utils::webSafeAES256DecryptWithCipherText(text, MISConfig::zuq_aes_iv, MISConfig::zuq_aes_key);
}

std::string ZUQApiUtil::base64Encode(std::string_view bytes) { return Utils::webSafeBase64Encode(bytes); }

std::string ZUQApiUtil::base64decode(std::string_view text) { return Utils::webSafeBase64Decode(text); }
