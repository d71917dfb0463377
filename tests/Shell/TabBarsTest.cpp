// The main and visitor tab bars, the tab screens they hold and the browser pages.
#include "support/UIFixture.h"

#include "Campus/MISCampusViewController.h"
#include "Campus/MISChoiceViewController.h"
#include "Campus/MISHandOffWebViewController.h"
#include "Campus/MISResourceViewController.h"
#include "Campus/MISWebViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Messaging/MISMessageViewController.h"
#include "Platform/ui/TypeName.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WebPages.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/MISVisitorMainViewController.h"
#include "Shell/MISVisitorMessageViewController.h"

#include <typeinfo>

using namespace platform::ui;

namespace {
// Holds what one tab's item must show. The strings are literals, so the table can keep bare
// pointers to them.
struct Tab {
    const char* title;
    const char* image;
    const char* selectedImage;
};
// Indexed by tab position from left to right, so the order here is part of the check. Both bars
// are measured against the same four rows, though their middle tabs hold different screens.
const Tab kTabs[] = {
    {"精选", "NavigationAndTabBar.bundle/TabChoice", "NavigationAndTabBar.bundle/TabChoiceHLTeacher"},
    {"互动", "NavigationAndTabBar.bundle/TabMessage", "NavigationAndTabBar.bundle/TabMessageHLTeacher"},
    {"校园", "NavigationAndTabBar.bundle/TabClass", "NavigationAndTabBar.bundle/TabClassHLTeacher"},
    {"学习", "NavigationAndTabBar.bundle/TabResource", "NavigationAndTabBar.bundle/TabResourceHLTeacher"},
};

// Unwraps a tab to the bottom screen of its stack, and gives nullptr when the tab is not in a
// MISNavigationViewController. front() needs a stack with at least one screen, as a container made
// with a root has.
std::shared_ptr<UIViewController> rootOf(const std::shared_ptr<UIViewController>& tab) {
    auto nav = std::dynamic_pointer_cast<MISNavigationViewController>(tab);
    return nav ? nav->viewControllers().front() : nullptr;
}
} // namespace

class TabBarsTest : public testsupport::UIFixture {
protected:
    // The base fixture is set up first. The script is registered here, before a test body builds a
    // tab bar, so it is in place when the study page loads; otherwise that page's title, and with
    // it the tab's, would not be the one in kTabs.
    void SetUp() override {
        UIFixture::SetUp();
        // The study tab's title follows its page's: the pages of the web server say "学习".
        WebPageScript page;
        page.title = "学习";
        WebPages::script(MISConfig::httpServerURL(MISConfig::HttpServer::EduCloudWeb), page);
    }
    // Each tab: a drag-back container with the tab bar as delegate, the item of the table.
    void expectTabs(UITabBarController& tabs, const std::vector<const std::type_info*>& screens) {
        // A failed ASSERT leaves this helper but not the test that called it. The size check keeps
        // the loop's indexing in range; `screens` must also bring four entries, in tab order.
        ASSERT_EQ(tabs.viewControllers().size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            auto nav = std::dynamic_pointer_cast<MISNavigationViewController>(tabs.viewControllers()[i]);
            ASSERT_NE(nav, nullptr) << i;
            // The parameter's type is the plain tab bar class, so dynamic_cast looks up the
            // delegate interface in the concrete bar behind it. Comparing two pointers of the same
            // interface type avoids a mismatch from differing base addresses.
            EXPECT_EQ(nav->delegate().get(), dynamic_cast<UINavigationControllerDelegate*>(&tabs)) << i;
            auto root = rootOf(nav);
            ASSERT_NE(root, nullptr);
            // Compares the exact dynamic type: a subclass of the expected screen would fail here,
            // while a dynamic_pointer_cast would let it through.
            EXPECT_EQ(TypeName::dynamicType(*root), *screens[i]) << i;
            auto item = root->tabBarItem();
            EXPECT_EQ(item->title(), kTabs[i].title);
            EXPECT_EQ(item->image()->name(), kTabs[i].image);
            EXPECT_EQ(item->selectedImage()->name(), kTabs[i].selectedImage);
            EXPECT_EQ(item->image()->renderingMode(), UIImageRenderingMode::AlwaysOriginal);
            EXPECT_EQ(item->selectedImage()->renderingMode(), UIImageRenderingMode::AlwaysOriginal);
        }
    }
};

TEST_F(TabBarsTest, TheMainTabBarOpensOnTheMessageTabWhichIsItsDelegate) {
    // The user id is set before the bar is created, so the screens are built and loaded with a
    // user already present.
    MISSetting::sharedSetting()->userId = 10001;
    auto main = MISMainViewController::create();
    show(main);
    expectTabs(*main, {&typeid(MISChoiceViewController), &typeid(MISMessageViewController),
                       &typeid(MISCampusViewController), &typeid(MISResourceViewController)});
    EXPECT_EQ(main->selectedIndex(), 1u);
    auto message = std::dynamic_pointer_cast<MISMessageViewController>(rootOf(main->viewControllers()[1]));
    // The cast turns the screen's address into that of its delegate interface, which is what the
    // bar stores. The same object is thus both the root of tab 1 and the listener for tab changes.
    EXPECT_EQ(main->delegate().get(), static_cast<UITabBarControllerDelegate*>(message.get()));
    EXPECT_FALSE(message->canDragBack());
    // Its left item is the "+" menu's button.
    auto plus = message->navigationItem()->leftBarButtonItem();
    ASSERT_NE(plus, nullptr);
    auto plusButton = std::dynamic_pointer_cast<UIButton>(plus->customView());
    ASSERT_NE(plusButton, nullptr);
    EXPECT_EQ(plusButton->imageForState(UIControlStateNormal)->name(), "NavigationAndTabBar.bundle/NavigationButtonFuction");

    // Signed in, the tab roots have no left item.
    for (const char* title : {"精选", "校园", "学习"}) {
        driver.tapTab(title);
        auto root = rootOf(main->selectedViewController());
        EXPECT_EQ(root->title(), title);
        EXPECT_EQ(root->navigationItem()->leftBarButtonItem(), nullptr) << title;
    }
}

TEST_F(TabBarsTest, TheVisitorTabBarOpensOnStudyWithSignInPagesOnTheMiddleTabs) {
    auto visitor = MISVisitorMainViewController::create();
    show(visitor);
    // The two middle tabs share one class, so the type check cannot tell them apart; the titles
    // and the `type` values 1 and 2 below do.
    expectTabs(*visitor, {&typeid(MISChoiceViewController), &typeid(MISVisitorMessageViewController),
                          &typeid(MISVisitorMessageViewController), &typeid(MISResourceViewController)});
    EXPECT_EQ(visitor->selectedIndex(), 3u);
    EXPECT_EQ(visitor->delegate(), nullptr);
    auto interact = std::dynamic_pointer_cast<MISVisitorMessageViewController>(rootOf(visitor->viewControllers()[1]));
    auto campus = std::dynamic_pointer_cast<MISVisitorMessageViewController>(rootOf(visitor->viewControllers()[2]));
    EXPECT_EQ(interact->title(), "互动");
    EXPECT_EQ(interact->type, 1);
    EXPECT_EQ(campus->title(), "校园");
    EXPECT_EQ(campus->type, 2);

    // The sign-in pages have the back item, though they are their stacks' roots; the
    // panel fills the page between the bars.
    driver.tapTab("校园");
    auto back = campus->navigationItem()->leftBarButtonItem();
    ASSERT_NE(back, nullptr);
    auto button = std::dynamic_pointer_cast<UIButton>(back->customView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->imageForState(UIControlStateNormal)->name(), "NavigationAndTabBar.bundle/NavigationButtonBack");
    // The window is 667 high and the panel 554. The missing 113 are the 64 of the status and
    // navigation bars and the 49 of the tab bar.
    EXPECT_EQ(campus->alertView()->frame(), (CGRect{{0, 0}, {375, 554}}));
    EXPECT_EQ(campus->alertView()->delegate().get(), static_cast<MISAlertLoginViewDelegate*>(campus.get()));
}

TEST_F(TabBarsTest, TheBrowserPageLoadsItsAddressFromEitherInitialiser) {
    // Nobody is signed in: the page with the user's data carries the bare sid path.
    auto byText = MISWebViewController::initWithURLString("http://a.test/x");
    auto byURL = MISWebViewController::initWithURL("http://b.test/y", true);
    for (const auto& [page, address] :
         {std::pair{byText, "http://a.test/x"}, std::pair{byURL, "http://b.test/y/sid/platform:ios"}}) {
        show(MISNavigationViewController::initWithRootViewController(page));
        ASSERT_TRUE(page->webView()->request());
        EXPECT_EQ(page->webView()->request()->url, address);
        // The driver finds the web view by its current address, so this also shows that the page
        // is on screen and not merely loaded.
        EXPECT_EQ(driver.get(Driver::byText(address)), page->webView());
    }
    // byURL was shown last, so it is the page on screen. The suffix belongs to the first address:
    // a link followed inside the page is requested as it stands.
    byURL->webView()->followLink("http://b.test/z");
    driver.settle();
    EXPECT_EQ(byURL->webView()->request()->url, "http://b.test/z");
}

TEST_F(TabBarsTest, TheRegistrationPageClosesItsPresentedStackWhenARegistrationEnds) {
    auto below = UIViewController::create();
    show(below);
    // The page is the root of a stack that `below` presents, so closing it has to dismiss the
    // whole stack. The tests below watch that through below->presentedViewController().
    auto page = MISHandOffWebViewController::initWithURLString("http://site.test/Reg2/regMobile/role/1");
    below->presentViewController(UINavigationController::initWithRootViewController(page), false);
    driver.settle();
    // Held in its own pointer so that the last request can still be read once the stack has been
    // dismissed.
    auto web = page->webView();
    web->followLink("http://site.test/Reg2/step2");
    EXPECT_EQ(web->request()->url, "http://site.test/Reg2/step2");
    EXPECT_NE(below->presentedViewController(), nullptr);
    web->followLink("http://site.test/register_success_to_login?x=1"); // does not end with it
    EXPECT_NE(below->presentedViewController(), nullptr);
    // This address ends with "register_success_to_login", which triggers the dismissal. The link
    // is not loaded itself: the last check still finds the "?x=1" address from the step before.
    web->followLink("http://site.test/Reg2/register_success_to_login");
    driver.settle();
    EXPECT_EQ(below->presentedViewController(), nullptr);
    EXPECT_EQ(web->request()->url, "http://site.test/register_success_to_login?x=1");
}
