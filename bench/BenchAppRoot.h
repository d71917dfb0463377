#pragma once
// The app's folders for a benchmark: a fresh temporary folder of the given name, made
// once per run and removed at exit. The notification centre is made first, so that it
// outlives everything that observes it when the run ends.
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace benchapp {

inline std::filesystem::path& appRootPath() {
    static std::filesystem::path path;
    return path;
}

inline void useFreshAppRoot(const std::string& name) {
    platform::NotificationCenter::defaultCenter();
    appRootPath() = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(appRootPath());
    platform::paths::setRoot(appRootPath().string());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(appRootPath(), ignored);
    });
}

} // namespace benchapp
