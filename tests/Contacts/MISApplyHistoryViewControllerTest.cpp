// The contact requests page as a teacher uses it: the requests of the contact data, the
// new-request count cleared on opening, accepting a request over the session (with its
// answers, the following synchronisation and going offline), handled rows and clearing.
#include "Contacts/ContactScreensTestSupport.h"

#include "Contacts/MISApplyHistoryCell.h"
#include "Contacts/MISApplyHistoryViewController.h"
#include "Core/Utils.h"
#include "Protocol/ContactWire.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"

namespace contactscreens {
namespace {

using platform::ui::Driver;

class ContactRequestsTest : public ContactScreensFixture {
protected:
    // A request of the contact data: friend state 0 pending, 2 handled; no remark name.
    std::shared_ptr<MISContactParent> request(int64_t id, const std::string& name, const std::string& greeting,
                                              int32_t state = 0) {
        auto r = MISContactParent::create();
        r->contactID = id;
        r->contactRelaID = id + 1000000;
        r->contactName = name;
        r->contactType = 2;
        r->verifyText = greeting;
        r->contactFriendState = state;
        book->applyContacts.push_back(r);
        book->applyContactsCount = static_cast<int64_t>(book->applyContacts.size());
        return r;
    }
    std::shared_ptr<MISApplyHistoryViewController> open() {
        page = push(MISApplyHistoryViewController::create());
        return page;
    }
    std::shared_ptr<MISApplyHistoryCell> row(int64_t r) {
        driver.settle();
        return std::dynamic_pointer_cast<MISApplyHistoryCell>(page->table()->cellForRowAtIndexPath({0, r}));
    }

    std::shared_ptr<MISApplyHistoryViewController> page;
};

TEST_F(ContactRequestsTest, OpeningClearsTheCountAtOnceAndListsEveryPendingRequest) {
    request(20006, "孙梅", "王老师您好，我是孙小明的妈妈");
    request(20007, "周洁", "我是周小北的妈妈");
    request(20008, "吴刚", "我是吴小天的爸爸");
    std::vector<int64_t> counts;
    book->applyContactsCount.addObserver(this, [&](const int64_t&, const int64_t& now) { counts.push_back(now); });
    open();
    book->applyContactsCount.removeObserver(this);
    EXPECT_EQ(book->applyContactsCount.get(), 0);
    EXPECT_EQ(counts, std::vector<int64_t>{0});
    EXPECT_EQ(page->title(), "新联系人");
    ASSERT_EQ(page->table()->numberOfRowsInSection(0), 3);
    for (int64_t r = 0; r < 3; ++r) {
        auto cell = row(r);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->buttonAdd()->isHidden());
        EXPECT_TRUE(cell->buttonAdd()->isEnabled());
        EXPECT_EQ(cell->buttonAdd()->titleForState(platform::ui::UIControlStateNormal), "通过验证");
        EXPECT_TRUE(cell->stateLabel()->isHidden());
    }
    EXPECT_EQ(row(0)->verifyLabel()->text(), "王老师您好，我是孙小明的妈妈");
    EXPECT_EQ(page->table()->rectForRowAtIndexPath({0, 0}).height(), 55);
    EXPECT_EQ(page->table()->frame(), (platform::ui::CGRect{{0, 0}, {375, 603}}));
}

// A stranger asking has no remark name: the row shows its own name, and a remark name
// when there is one.
TEST_F(ContactRequestsTest, ARowNamesTheRequesterByItsShownName) {
    request(20006, "孙梅", "你好");
    auto named = request(20007, "周洁", "你好");
    named->alias = "周小北妈妈";
    open();
    EXPECT_EQ(row(0)->nameLabel()->text(), "孙梅");
    EXPECT_EQ(row(1)->nameLabel()->text(), "周小北妈妈");
    EXPECT_EQ(row(0)->avatarImageView()->image()->name(), "Avatar_default_small");
}

TEST_F(ContactRequestsTest, ARowShowsOneLineOfALongName) {
    // A name of almost 64 KB, the most a string of the reply carries: the row lays out its start.
    std::string name = "A";
    for (size_t i = 0; i < 21800; ++i) name += "张";
    request(20006, name, "你好");
    open();
    EXPECT_EQ(row(0)->nameLabel()->text(), Utils::shownText(name, Utils::kShownLineLength));
}

TEST_F(ContactRequestsTest, AHandledRequestReadsAddedWithNoButtonAlsoInAReusedRow) {
    auto pending = request(20006, "孙梅", "你好");
    auto handled = request(20007, "周洁", "你好", 2);
    open();
    EXPECT_TRUE(row(1)->buttonAdd()->isHidden());
    EXPECT_FALSE(row(1)->stateLabel()->isHidden());
    EXPECT_EQ(row(1)->stateLabel()->text(), "已添加");

    auto cell = MISApplyHistoryCell::initWithReuseIdentifier(MISApplyHistoryCell::kReuseIdentifier);
    cell->updateCellWithObj(pending);
    cell->clickAdd();
    cell->prepareForReuse();
    EXPECT_TRUE(cell->buttonAdd()->isHidden());
    EXPECT_TRUE(cell->stateLabel()->isHidden());
    EXPECT_EQ(cell->verifyLabel()->text(), "");
    EXPECT_EQ(cell->avatarImageView()->image(), nullptr);
    cell->updateCellWithObj(handled);
    EXPECT_TRUE(cell->buttonAdd()->isHidden());
    EXPECT_FALSE(cell->stateLabel()->isHidden());
    // And back: a pending request in that row gets the button, enabled again.
    cell->updateCellWithObj(pending);
    EXPECT_FALSE(cell->buttonAdd()->isHidden());
    EXPECT_TRUE(cell->buttonAdd()->isEnabled());
    EXPECT_TRUE(cell->stateLabel()->isHidden());
}

TEST_F(ContactRequestsTest, AcceptingDisablesTheButtonWaitsAndSendsTheRelationId) {
    request(20006, "孙梅", "你好");
    open();
    driver.tap(row(0)->buttonAdd());
    EXPECT_FALSE(row(0)->buttonAdd()->isEnabled());
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});
    EXPECT_EQ(sent(0x1213, 1), std::vector<std::string>{requestHex(0x1213, longBody(1020006))});
}

// The server accepts: the overlay goes, the whole list is asked for, and its answer
// leaves the request list without the new friend.
TEST_F(ContactRequestsTest, AnAcceptedRequestLeavesTheListAfterTheWholeListComes) {
    request(20006, "孙梅", "你好");
    request(20007, "周洁", "我是周小北的妈妈");
    open();
    driver.tap(row(0)->buttonAdd());
    sent(0x1213, 1);
    reply(0x1214, 0, {});
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_EQ(sent(0x1203, 1), std::vector<std::string>{requestHex(0x1203, testsupport::hex("02 00"))});

    contactwire::ContactList fresh;
    contactwire::Parent friendNow;
    friendNow.relaId = 1020006;
    friendNow.userId = 20006;
    friendNow.name = "孙梅";
    friendNow.pinyin = "sunmei";
    friendNow.friendState = 1;
    contactwire::Parent stillAsking;
    stillAsking.relaId = 1020007;
    stillAsking.userId = 20007;
    stillAsking.name = "周洁";
    stillAsking.pinyin = "zhoujie";
    stillAsking.friendState = 0;
    stillAsking.verify = "我是周小北的妈妈";
    fresh.parents = {friendNow, stillAsking};
    reply(0x1204, 0, fresh.teacherBody());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return page->table()->numberOfRowsInSection(0) == 1;
    }));
    EXPECT_EQ(row(0)->nameLabel()->text(), "周洁");
    EXPECT_TRUE(row(0)->buttonAdd()->isEnabled());
}

// Refused: the overlay goes and the row's button works again.
TEST_F(ContactRequestsTest, ARefusedAcceptanceGivesTheButtonBack) {
    request(20006, "孙梅", "你好");
    open();
    driver.tap(row(0)->buttonAdd());
    sent(0x1213, 1);
    reply(0x1214, 1, errorText("好友申请不存在"));
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_TRUE(row(0)->buttonAdd()->isEnabled());
    EXPECT_EQ(server->requestCount(0x1203), 0u);
    driver.tap(row(0)->buttonAdd());
    EXPECT_EQ(sent(0x1213, 2).size(), 2u);
}

TEST_F(ContactRequestsTest, OfflineAcceptingSaysSoSendsNothingAndLeavesNoOverlay) {
    request(20006, "孙梅", "你好");
    open();
    offline();
    driver.tap(row(0)->buttonAdd());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"没有连接网络"});
    EXPECT_TRUE(overlayTexts().empty());
    EXPECT_TRUE(row(0)->buttonAdd()->isEnabled());
    settleIO();
    EXPECT_EQ(server->requestCount(0x1213), 0u);
}

TEST_F(ContactRequestsTest, ClearingEmptiesThePageAtOnceAndSendsNothing) {
    request(20006, "孙梅", "你好");
    request(20007, "周洁", "你好", 2);
    open();
    size_t cleared = 0;
    platform::NotificationCenter::defaultCenter().addObserver(this, MISNotifyClearApplyFriends,
                                                              [&](const platform::Notification&) { ++cleared; });
    auto button = page->navigationItem()->rightBarButtonItem();
    ASSERT_NE(button, nullptr);
    driver.tap(button->customView());
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(cleared, 1u);
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(book->applyContacts.empty());
    // An empty list clears to the same empty page.
    driver.tap(button->customView());
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 0);
    settleIO();
    EXPECT_EQ(server->requestCount(), 0u);
}

// Any setting of the count reloads the shown page: the list of the data handler is read
// afresh.
TEST_F(ContactRequestsTest, EverySettingOfTheCountReloadsTheList) {
    open();
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 0);
    request(20006, "孙梅", "你好");
    driver.settle();
    EXPECT_EQ(page->table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(row(0)->nameLabel()->text(), "孙梅");
}

} // namespace
} // namespace contactscreens
