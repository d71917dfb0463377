#pragma once
// The codec of the app-to-app exchange. A record travels in its "sid" form: the
// record as compact UTF-8 JSON, encrypted with AES-128-CBC (PKCS#7 padding) under the
// key and IV shared with the partner apps, written in web-safe Base64 with its "="
// padding. Class methods only; nothing is kept between calls. Failures are logged and
// give nullopt, never an exception.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

class ZUQApiUtil {
public:
    // The version of the exchange: "1.1".
    static std::string apiVersion();

    // The sid form of a dictionary; nullopt (logged) when it cannot be written as JSON.
    static std::optional<std::string> encrptStringFromDict(const nlohmann::json& dict);
    // The JSON object inside a sid form; nullopt (logged) when the text does not
    // decrypt, or its plain text is not JSON or not an object.
    static std::optional<nlohmann::json> decrptDictFromString(std::string_view sid);

    // Web-safe Base64 of the AES encryption of the bytes; nullopt when the cipher fails.
    static std::optional<std::string> encrypt(std::string_view bytes);
    // The AES decryption of the web-safe Base64 decoding; nullopt when the cipher fails
    // (a length that is no whole number of blocks, a wrong padding) or the plain bytes
    // are not UTF-8 text, which no record of the exchange can be.
    static std::optional<std::string> decrypt(std::string_view text);

    // Web-safe Base64; decoding is lenient (foreign characters skipped, the first "="
    // ends the text, an unpadded last group dropped).
    static std::string base64Encode(std::string_view bytes);
    static std::string base64decode(std::string_view text);
};
