// The campus tab's list: its rows open the contacts page and the subscriptions list over
// the tab, the tab bar hidden, and send their analytics events.
#include "support/UIFixture.h"

#include "Campus/MISCampusViewController.h"
#include "Contacts/MISContactsViewController.h"
#include "Contacts/MISGroupsListViewController.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarController.h"

#include <gtest/gtest.h>

#include <tuple>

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

TEST_F(CampusTabTest, TheSubscriptionsRowPushesTheFollowedAccountsSorted) {
    auto contacts = MISContactDataHandler::handler();
    for (auto [id, name, pinyin] : {std::tuple{40001, "阳光校园资讯", "yangguangxiaoyuanzixun"},
                                    std::tuple{40002, "区教育局", "qujiaoyuju"}}) {
        auto account = MISContactPublic::create();
        account->contactID = id;
        account->contactName = name;
        account->pinyinName = pinyin;
        contacts->publicAccounts.push_back(account);
    }
    auto campus = MISCampusViewController::create();
    auto stack = MISNavigationViewController::initWithRootViewController(campus);
    auto tabs = platform::ui::UITabBarController::create();
    tabs->setViewControllers({stack}, false);
    show(tabs);
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(Driver::byText("订阅号"));
    auto page = std::dynamic_pointer_cast<MISGroupsListViewController>(driver.topController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->groupListType(), 1);
    EXPECT_EQ(page->title(), "订阅号");
    ASSERT_EQ(page->groups().size(), 2u);
    EXPECT_EQ(page->groups()[0], contacts->publicAccounts[1]);
    EXPECT_EQ(page->groups()[1], contacts->publicAccounts[0]);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    const auto events = platform::sdk::Analytics::events();
    ASSERT_EQ(events.size(), mark + 1);
    EXPECT_EQ(events.back(), "event_schoolyard_publicoffice");
}

} // namespace
