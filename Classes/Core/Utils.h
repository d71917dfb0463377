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
#include <vector>

class Utils {
public:
    // ---- Tolerant JSON getters (UtilsJSON.cpp) ----------------------------

    // ---- Paths, files and flags (UtilsPaths.cpp) --------------------------
    // Documents/"Users"/name; creates "Users" when missing.
    static std::string usersFilePath(const std::string& name);

    // ---- Hashing, encodings and ciphers (UtilsCrypto.cpp) -----------------

    // ---- Dates and time strings (UtilsDates.cpp) --------------------------

    // ---- Text and validation (UtilsText.cpp) ------------------------------

    // ---- Images and WebP (UtilsImage.cpp) ---------------------------------

    // ---- Overlays, alerts and window lookups (UtilsOverlays.cpp) ----------
};
