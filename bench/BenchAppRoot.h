#pragma once
// What the benchmarks' apps share: the app's own allocation policy (as its program entry
// sets it), their folders (a fresh temporary folder of the given name, made once per run
// and removed at exit; the notification centre is made first, so that it outlives
// everything that observes it when the run ends), a key window showing a plain screen to
// present pages from, and the seconds a timed stretch took.
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/ProcessMemory.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <string>

namespace benchapp {

inline std::filesystem::path& appRootPath() {
    static std::filesystem::path path;
    return path;
}

inline void useFreshAppRoot(const std::string& name) {
    platform::useListFriendlyAllocation();
    platform::NotificationCenter::defaultCenter();
    appRootPath() = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(appRootPath());
    platform::paths::setRoot(appRootPath().string());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(appRootPath(), ignored);
    });
}

struct ShownScreen {
    std::shared_ptr<platform::ui::UIWindow> window;
    std::shared_ptr<platform::ui::UIViewController> screen;
};

inline ShownScreen showPlainScreen() {
    ShownScreen shown{platform::ui::UIWindow::create(), platform::ui::UIViewController::create()};
    shown.window->setRootViewController(shown.screen);
    shown.window->makeKeyAndVisible();
    return shown;
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace benchapp
