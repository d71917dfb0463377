#pragma once
// A signed-in user (id 42, with a user database) in a fresh app folder of the given name,
// and a navigation stack in the key window to push pages onto. Avatar loads are held, so
// nothing goes to the network.
#include "BenchAppRoot.h"

#include "Core/MISSetting.h"
#include "Platform/DispatchQueue.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/MISViewController.h"
#include "Store/MISSQLiteHandler.h"

#include <memory>
#include <string>

namespace benchapp {

struct UserStack {
    std::shared_ptr<platform::ui::UIWindow> window;
    std::shared_ptr<MISNavigationViewController> stack;
};

inline UserStack signedInUserStack(const std::string& appRootName) {
    UserStack b;
    platform::markMainThread();
    useFreshAppRoot(appRootName);
    MISSetting::sharedSetting()->userId = 42;
    MISSQLiteHandler::handler()->setUserDBWithUserId(42);
    platform::ui::ImageLoader::setHoldsLoads(true);
    b.window = platform::ui::UIWindow::create();
    b.stack = MISNavigationViewController::initWithRootViewController(MISViewController::create());
    b.window->setRootViewController(b.stack);
    b.window->makeKeyAndVisible();
    return b;
}

} // namespace benchapp
