/*
 * Captures the log around each test's window and, at teardown, fails the test when more UI errors
 * were logged than takeUIErrors() last acknowledged.
 */
#include "support/UIFixture.h"

#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

namespace testsupport {

namespace {
size_t countUIErrors(const platform::log::Capture& c) {
    size_t n = 0;
    for (auto& e : c.entries())
        if (e.level == platform::log::Level::Error && e.tag == "UIKit") ++n;
    return n;
}
} // namespace

void UIFixture::SetUp() {
    AppFixture::SetUp();
    // Capturing starts before the window exists, so errors from making and showing it count too.
    capture_ = std::make_unique<platform::log::Capture>();
    window = platform::ui::UIWindow::create();
    window->makeKeyAndVisible();
}

void UIFixture::TearDown() {
    const size_t errors = countUIErrors(*capture_);
    // With 2 errors taken and a third logged later, 3 > 2 fails and the text lists all three.
    if (errors > expectedErrors_) {
        std::string text;
        for (auto& e : capture_->entries())
            if (e.level == platform::log::Level::Error && e.tag == "UIKit") text += "\n  " + e.message;
        ADD_FAILURE() << "UI errors were logged:" << text;
    }
    window.reset();
    capture_.reset();
    AppFixture::TearDown();
}

void UIFixture::show(const std::shared_ptr<platform::ui::UIViewController>& root) {
    window->setRootViewController(root);
    driver.settle();
}

size_t UIFixture::takeUIErrors() {
    // Stores the total since SetUp, not the errors since the last call.
    expectedErrors_ = countUIErrors(*capture_);
    return expectedErrors_;
}

} // namespace testsupport
