// The campus tab's list: its one row opens the contacts page over the tab, the tab bar
// hidden, and sends the row's analytics event.
#include "support/UIFixture.h"

#include "Campus/MISCampusViewController.h"
#include "Contacts/MISContactsViewController.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarController.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::Driver;

class CampusTabTest : public testsupport::UIFixture {};

TEST_F(CampusTabTest, TheContactsRowPushesTheContactsPageWithoutTheTabBar) {
    auto campus = MISCampusViewController::create();
    auto stack = MISNavigationViewController::initWithRootViewController(campus);
    auto tabs = platform::ui::UITabBarController::create();
    tabs->setViewControllers({stack}, false);
    show(tabs);
    EXPECT_EQ(campus->title(), "校园");
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(Driver::byText("通讯录"));
    auto page = std::dynamic_pointer_cast<MISContactsViewController>(driver.topController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "通讯录");
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    const auto events = platform::sdk::Analytics::events();
    ASSERT_EQ(events.size(), mark + 1);
    EXPECT_EQ(events.back(), "event_schoolyard_contacts");
    // Its left item is the ordinary back button of a pushed page.
    driver.back();
    EXPECT_EQ(driver.topController(), campus);
}

} // namespace
