#include "support/UIFixture.h"

#include "Core/AppDelegate.h"
#include "Platform/Bundle.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISSyncUserDataViewController.h"

using namespace platform::ui;

class AppDelegateTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        app = std::make_shared<AppDelegate>();
        app->window = window;
        UIApplication::sharedApplication()->setDelegate(app);
    }
    std::shared_ptr<UIViewController> root() const { return window->rootViewController(); }
    std::shared_ptr<AppDelegate> app;
};

TEST_F(AppDelegateTest, EachLoaderLeavesItsOwnPageInPlace) {
    app->loadLoginPage();
    auto login = std::dynamic_pointer_cast<MISLoginViewController>(root());
    ASSERT_NE(login, nullptr);
    app->loadLoginPage();
    EXPECT_EQ(root(), login);

    app->loadMainPage();
    auto main = std::dynamic_pointer_cast<MISMainViewController>(root());
    ASSERT_NE(main, nullptr);
    app->loadMainPage();
    EXPECT_EQ(root(), main);

    app->loadLoginPage();
    EXPECT_NE(std::dynamic_pointer_cast<MISLoginViewController>(root()), nullptr);
    EXPECT_NE(root(), login); // a new sign-in page
}

TEST_F(AppDelegateTest, TheFirstSyncPageIsReusedAndNeverReplacesTheMainPage) {
    app->loadLoginPage();
    app->loadSycContactPage(0.0);
    auto page = std::dynamic_pointer_cast<MISSyncUserDataViewController>(root());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->progressLable()->text(), "0%");
    app->loadSycContactPage(0.426);
    EXPECT_EQ(root(), page);
    EXPECT_EQ(page->progressLable()->text(), "42%");

    app->loadMainPage();
    auto main = root();
    app->loadSycContactPage(0.9);
    EXPECT_EQ(root(), main);
}

namespace {
// Hears the settings registration that iOS 8 and later ask for first.
struct SettingsRecordingDelegate : AppDelegate {
    std::vector<unsigned> settings;
    void didRegisterUserNotificationSettings(UIApplication&, unsigned types) override { settings.push_back(types); }
};
} // namespace

TEST_F(AppDelegateTest, PushRegistrationAsksForBadgeSoundAndAlert) {
    const std::pair<const char*, bool> cases[] = {{"9.3", true}, {"8.0", true}, {"7.1", false}};
    for (auto [version, withSettings] : cases) {
        auto application = UIApplication::sharedApplication();
        auto recorder = std::make_shared<SettingsRecordingDelegate>();
        application->setDelegate(recorder);
        application->unregisterForRemoteNotifications();
        platform::Device::setSystemVersion(version);
        recorder->registerForRemoteNotification();
        EXPECT_EQ(application->registeredUserNotificationTypes(), 7u) << version;
        EXPECT_EQ(application->remoteNotificationRegistrationCount(), 1) << version;
        EXPECT_EQ(recorder->settings, withSettings ? std::vector<unsigned>{7u} : std::vector<unsigned>{}) << version;
    }
}
