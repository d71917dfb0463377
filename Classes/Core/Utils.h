#pragma once
// Utils: the class methods every part of the system uses (tolerant JSON getters,
// paths and flags, hashing and ciphers, dates, text, images, overlays and alerts).
// The declarations stand here by topic; each topic is implemented in its own
// source file (Utils<Topic>.cpp) to keep them small.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Utils {
public:
    // ---- Tolerant JSON getters (UtilsJSON.cpp) ----------------------------
    // `obj` is normally a dictionary. A missing key, a null, an array or dictionary
    // where a number or text is wanted, or an `obj` that is no dictionary gives the
    // missing value: 0, false, "" or nullopt. Texts give their leading decimal number
    // (saturating at the width); numbers drop their fraction.
    static int32_t intValueFromObj(const nlohmann::json& obj, std::string_view key);
    static bool boolValueFromObj(const nlohmann::json& obj, std::string_view key);
    // A text unchanged, a number as its decimal text, else "" (never nullopt).
    static std::string stringValueFromObj(const nlohmann::json& obj, std::string_view key);
    // The value only when it is an array (a dictionary), unchanged; else nullopt.
    static std::optional<nlohmann::json> arrayFromObj(const nlohmann::json& obj, std::string_view key);
    static double doubleValueFromObj(const nlohmann::json& obj, std::string_view key);
    static float floatValueFromObj(const nlohmann::json& obj, std::string_view key);
    static std::optional<nlohmann::json> dictFromObj(const nlohmann::json& obj, std::string_view key);

    // ---- Paths, files and flags (UtilsPaths.cpp) --------------------------
    // Documents/"Users"/name; creates "Users" when missing.
    static std::string usersFilePath(const std::string& name);

    // ---- Hashing, encodings and ciphers (UtilsCrypto.cpp) -----------------

    // ---- Dates and time strings (UtilsDates.cpp) --------------------------

    // ---- Text and validation (UtilsText.cpp) ------------------------------

    // ---- Images and WebP (UtilsImage.cpp) ---------------------------------

    // ---- Overlays, alerts and window lookups (UtilsOverlays.cpp) ----------
};
