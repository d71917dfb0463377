#pragma once
// The fresh-app fixture with a screen: a visible key window of the main screen's size
// and a driver. UI misuse errors (the layer logs them with the tag "UIKit") fail the
// test unless it expects them.
#include "support/AppFixture.h"

#include "Platform/Log.h"
#include "Platform/ui/Driver.h"

#include <memory>

namespace platform::ui {
class UIWindow;
class UIViewController;
} // namespace platform::ui

namespace testsupport {

class UIFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes `root` the window's root controller and settles.
    void show(const std::shared_ptr<platform::ui::UIViewController>& root);
    // UI error logs seen so far (and no failure for them at the end).
    size_t takeUIErrors();

    std::shared_ptr<platform::ui::UIWindow> window;
    platform::ui::Driver driver;

private:
    std::unique_ptr<platform::log::Capture> capture_;
    size_t expectedErrors_ = 0;
};

} // namespace testsupport
