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
    // Folder creation, writing and deletion report nothing: a failure leaves the
    // files as they were and the path asked for is still returned.
    // Documents/"Users"/name; creates "Users" when missing.
    static std::string usersFilePath(const std::string& name);
    // Documents/"Cache"/(the part of the argument after its last "/"); creates "Cache"
    // when missing. The name is refused, giving the empty text (no path, so every file
    // operation on it fails), when it is empty, "." or ".." or holds a zero byte: the
    // result never lies outside "Cache", and never is "Cache" itself.
    static std::string cachePathForMedia(const std::string& nameOrPath);
    // cachePathForMedia of "<seconds since 1970 with six decimals>.webp" (file not created).
    static std::string createImagePathForWebP();
    // The text after the last "/"; the whole text when it holds none.
    static std::string fileNameByPath(const std::string& path);
    // Stores a property-list value under the key in Users/"appInfo.plist" (rewritten whole, atomically).
    static void writeStateWithState(const nlohmann::json& state, const std::string& key);
    // Boolean reading of the flag stored under the key; false when the file or key is missing.
    static bool readStateWithKey(const std::string& key);
    // The network is reachable and the splash page has not been shown in this run.
    static bool isShowSplashView();
    // Delete the "Users" (every database and the flag file) or "Cache" folder with its contents.
    static void clearAllSqlite();
    static void clearMediaCache();
    // A resource of the app bundle: name.type (name alone for an empty type); nullopt when missing.
    static std::optional<std::string> resourceFilePath(const std::string& name, const std::string& type);
    // Documents/name. An empty name counts as none; a name that would lead outside
    // Documents (absolute, or climbing out with "..") or to Documents itself is refused.
    static std::optional<std::string> documentfilePath(const std::string& name);
    // The same as documentfilePath.
    static std::optional<std::string> resourceFilePath(const std::string& name);
    static bool fileExistInDocumentPath(const std::string& name);
    // 0 when an existing Documents/name was removed; -1 otherwise.
    static int deleteDocumentFile(const std::string& name);
    // Copies the bundle resource `name` to Documents/name unless that file exists or the resource is missing.
    static void copyBundleFileToDocumentDirWithName(const std::string& name);
    static std::string tempPath(const std::string& name);  // the temporary folder/name
    static std::string cachePath(const std::string& name); // Library/Caches/name
    // Deletes Library/Caches/"ImageCache".
    static void cleanImgCache();
    // Deletes the HTTP layer's cache: Library/Caches/<bundle identifier>.
    static void cleanWebCache();
    // Deletes Users/"<userId>.sqlite" of the current user, when it exists.
    static void clearUserSqlite();
    // Writes the bytes atomically to cachePathForMedia of "<seconds with six decimals>.amr"
    // and returns the file name (not the path).
    static std::string soundFileNameWithSaveData(const std::string& data);

    // ---- Hashing, encodings and ciphers (UtilsCrypto.cpp) -----------------

    // ---- Dates and time strings (UtilsDates.cpp) --------------------------

    // ---- Text and validation (UtilsText.cpp) ------------------------------

    // ---- Images and WebP (UtilsImage.cpp) ---------------------------------

    // ---- Overlays, alerts and window lookups (UtilsOverlays.cpp) ----------
};
