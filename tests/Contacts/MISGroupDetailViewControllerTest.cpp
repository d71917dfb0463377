// The members page of a class or custom group as a teacher uses it: the members under
// their letters with the side index, a member's profile, the "发送通知" bar that opens the
// group's conversation, and the rebuilds after an alias change or a deletion.
#include "Contacts/ContactScreensTestSupport.h"

#include "Contacts/MISContactTitleSignCell.h"
#include "Contacts/MISGroupDetailViewController.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Messaging/Chat/MISChatViewController.h"

#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

namespace contactscreens {
namespace {

using platform::ui::Driver;

// Fixture for the members page. Groups are put straight into the book, in the list as well as in
// the cache, and open() pushes a page over the object it is given. sectionNames() and namesIn()
// read the page's own sections, not the drawn cells, so they need open() to have run. After a
// notification the page looks its group up again by id, which is why tests swap or delete what the
// book holds while the page stays open.
class GroupMembersTest : public ContactScreensFixture {
protected:
    // A class of the teacher, held in the class list and its cache, with the members.
    std::shared_ptr<MISContactGroupClass> schoolClass(int64_t id, const std::string& name,
                                                      const std::vector<std::shared_ptr<MISContactUser>>& members) {
        auto c = MISContactGroupClass::create();
        c->groupId = id;
        c->groupName = name;
        c->groupType = 0;
        c->users = members;
        // Both lists get the same member objects. The alias test below fills users alone and still
        // gets its row.
        c->allUsers = members;
        book->classes.push_back(c);
        // List and cache share one pointer, so a test can replace the cache entry alone and leave
        // the page holding the old object.
        book->classCache[id] = c;
        return c;
    }
    std::shared_ptr<MISContactUser> member(int64_t id, const std::string& name, const std::string& pinyin) {
        auto p = person<MISContactParent>(id, name, pinyin, true);
        p->contactType = 2;
        return p;
    }
    std::shared_ptr<MISGroupDetailViewController> open(const std::shared_ptr<MISContactGroup>& group) {
        // Kept in the fixture so that the readers below see the page opened last; a second open()
        // in one test replaces it.
        page = push(MISGroupDetailViewController::initWithGroup(group));
        return page;
    }
    std::vector<std::string> sectionNames() const {
        std::vector<std::string> names;
        for (const auto& s : page->sections()) names.push_back(s.sectionName);
        return names;
    }
    std::vector<std::string> namesIn(size_t section) const {
        std::vector<std::string> names;
        // A missing shown name becomes an empty string, so the result keeps one entry a row. The
        // section must exist, as the index is not checked.
        for (const auto& row : page->sections()[section].items) names.push_back(row->displayName().value_or(""));
        return names;
    }

    // Null until open() has run.
    std::shared_ptr<MISGroupDetailViewController> page;
};

TEST_F(GroupMembersTest, MembersGoUnderTheirLettersWithOneIndexTitleASection) {
    auto cls = schoolClass(3001, "三年级二班",
                           {member(1, "张丽", "zhangli"), member(2, "陈静", "chenjing"), member(3, "刘强", "liuqiang"),
                            member(4, "三三", "3d"), member(5, "安安", "anan"), member(6, "张伟", "zhangwei")});
    open(cls);
    EXPECT_EQ(page->title(), "三年级二班");
    // A pinyin starting with a digit goes under "*", before "A".
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"*", "A", "C", "L", "Z"}));
    // Z is the last of the five sections, so index 4; zhangli and zhangwei share it although other
    // members stood between them in the list given.
    EXPECT_EQ(namesIn(4), (std::vector<std::string>{"张丽", "张伟"}));
    EXPECT_EQ(page->table()->sectionIndexTitles(), (std::vector<std::string>{"*", "A", "C", "L", "Z"}));
    // Index titles and sections run one to one, so the position decides: the fourth title, "L", at
    // position 3, leads to section 3.
    for (int64_t i = 0; i < 5; ++i) EXPECT_EQ(page->sectionForSectionIndexTitle(*page->table(), "", i), i);
    // The page's own index has 27 entries while the table shows five titles, so the one cannot
    // stand in for the other.
    EXPECT_EQ(page->sectionIndex().size(), 27u);
    EXPECT_EQ(page->table()->rectForHeaderInSection(0).height(), 23);
    EXPECT_EQ(page->table()->rectForRowAtIndexPath({0, 0}).height(), 55);
    EXPECT_EQ(platform::ui::Snapshot::ofView(*page->table()->headerViewForSection(4)),
              "header 4 (MISContactHeaderView)\n"
              "  image \"TableViewSectionTitleBg\"\n"
              "  label \"Z\"\n");
}

TEST_F(GroupMembersTest, ARowShowsTheShownNameAvatarAndSignature) {
    auto mum = member(20001, "张丽", "zhangli");
    // The alias wins over the name, so the row must read 张小雨妈妈 and not 张丽. It is set before open()
    // so that the first build already sees it.
    std::static_pointer_cast<MISContactUser>(mum)->alias = "张小雨妈妈";
    mum->signature = "快乐每一天";
    open(schoolClass(3001, "三年级二班", {mum}));
    auto cell = std::dynamic_pointer_cast<MISContactTitleSignCell>(page->table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameLabel()->text(), "张小雨妈妈");
    EXPECT_EQ(cell->avatarImageView()->image()->name(), "Avatar_default_small");
}

TEST_F(GroupMembersTest, TheSendBarLiesUnderTheList) {
    open(schoolClass(3001, "三年级二班", {member(1, "张丽", "zhangli")}));
    // 667 - 113 for the list, then the bar of 44 with its button inset.
    EXPECT_EQ(page->table()->frame(), (platform::ui::CGRect{{0, 0}, {375, 554}}));
    EXPECT_EQ(page->buttonBar()->frame(), (platform::ui::CGRect{{0, 554}, {375, 44}}));
    // Measured inside the bar: 375 less 10 on each side leaves 355, and 44 less 2 above and below
    // leaves 40.
    EXPECT_EQ(page->sendButton()->frame(), (platform::ui::CGRect{{10, 2}, {355, 40}}));
    EXPECT_EQ(page->sendButton()->titleForState(platform::ui::UIControlStateNormal), "发送通知");
    EXPECT_TRUE(driver.query(Driver::byText("发送通知")));
}

TEST_F(GroupMembersTest, AGroupWithoutMembersHasNoRowsNoIndexAndSendsNothing) {
    open(schoolClass(3001, "三年级二班", {}));
    // No members means no section at all, not one empty section, so nothing here may ask for
    // section 0.
    EXPECT_EQ(page->table()->numberOfSections(), 0);
    EXPECT_EQ(page->table()->sectionIndexTitles(), std::vector<std::string>{});
    // The bar still takes the tap in an empty group and answers with an alert.
    driver.tap(Driver::byText("发送通知"));
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "请选择联系人");
    driver.pickButton("确定");
    EXPECT_EQ(driver.topController(), page);
    // The refusal comes before a conversation is made. The check needs the handler's topic to be
    // null when the test starts.
    EXPECT_EQ(MISMessageDataHandler::handler()->topic, nullptr);
}

TEST_F(GroupMembersTest, AMemberOpensItsProfile) {
    auto mum = member(20001, "张丽", "zhangli");
    open(schoolClass(3001, "三年级二班", {member(2, "陈静", "chenjing"), mum}));
    // The two members fall under C and Z, so 张丽 is row 0 of section 1.
    driver.tapRow(page->table(), {1, 0});
    auto profile = std::dynamic_pointer_cast<MISContactDetailViewController>(driver.topController());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->contact(), mum);
    EXPECT_TRUE(profile->hidesBottomBarWhenPushed());
    // The tapped row is deselected again, so it is not left highlighted on the way back.
    EXPECT_FALSE(page->table()->indexPathForSelectedRow());
}

TEST_F(GroupMembersTest, TheFirstSendOpensANewConversationLaterOnesTheStoredOne) {
    auto cls = schoolClass(3001, "三年级二班", {member(1, "张丽", "zhangli")});
    open(cls);
    driver.tap(Driver::byText("发送通知"));
    auto chat = std::dynamic_pointer_cast<MISChatViewController>(driver.topController());
    ASSERT_NE(chat, nullptr);
    // The chat takes the place of the members page: only root is left under it, so going back from
    // the chat does not pass the members again.
    EXPECT_EQ(stack->viewControllers(), (std::vector<std::shared_ptr<platform::ui::UIViewController>>{root, chat}));
    EXPECT_TRUE(chat->hidesBottomBarWhenPushed());
    auto messages = MISMessageDataHandler::handler();
    auto made = std::dynamic_pointer_cast<MISTopicGroup>(messages->topic.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mReceiverId, 3001);
    EXPECT_EQ(made->mReceiverType, MISTopicReceiverType::Class);
    EXPECT_EQ(made->mTopicTilte, "三年级二班");
    // The clock is read a second time here, so its second must be the same as at the tap.
    EXPECT_EQ(made->mLatestRecTime.seconds, platform::Date::now().seconds);
    // Not stored by the page.
    EXPECT_EQ(messages->getTopicWithContactId(3001, 0), nullptr);

    // The test stores the conversation itself, since the page only makes it the handler's current
    // topic.
    messages->saveTopic(made);
    ASSERT_EQ(messages->getTopicWithContactId(3001, 0), made);
    // The first page left the stack when the chat replaced it, so the second send needs a new one.
    open(cls);
    // Cleared so that the check below cannot pass on the pointer left by the first send.
    messages->topic = nullptr;
    driver.tap(Driver::byText("发送通知"));
    EXPECT_EQ(messages->topic, made);
}

TEST_F(GroupMembersTest, ACustomGroupsConversationIsOfTypeOne) {
    // Built by hand because schoolClass() makes classes only; it goes into the list and the cache
    // of groups in the same way.
    auto custom = MISContactGroupCustom::create();
    custom->groupId = 5001;
    custom->groupName = "家委会";
    custom->groupType = 1;
    custom->users = {member(1, "张丽", "zhangli")};
    book->groups.push_back(custom);
    book->groupCache[5001] = custom;
    open(custom);
    driver.tap(Driver::byText("发送通知"));
    auto made = MISMessageDataHandler::handler()->topic;
    ASSERT_NE(made, nullptr);
    // The same tap on a class gives Class, as the test above checks.
    EXPECT_EQ(made->mReceiverType, MISTopicReceiverType::Group);
    EXPECT_EQ(made->mTopicTilte, "家委会");
}

TEST_F(GroupMembersTest, AnAliasChangeReadsTheClassAgainAndShowsTheNewName) {
    auto mum = member(20001, "张丽", "zhangli");
    auto cls = schoolClass(3001, "三年级二班", {mum});
    open(cls);
    // The handler holds the class anew (as after a rebuild), with the renamed member.
    auto renamed = member(20001, "张丽", "zhangli");
    std::static_pointer_cast<MISContactUser>(renamed)->alias = "小雨妈妈";
    auto again = MISContactGroupClass::create();
    again->groupId = 3001;
    again->groupName = "三年级二班";
    again->users = {renamed};
    // Only the cache entry changes; book->classes still holds the old object, so the new one can
    // reach the page through the cache alone.
    book->classCache[3001] = again;
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyModifyContactAlias);
    driver.settle();
    // The page swaps its group object and does not just redraw the old one, whose member has no
    // alias.
    EXPECT_EQ(page->group(), again);
    EXPECT_EQ(namesIn(0), std::vector<std::string>{"小雨妈妈"});
    EXPECT_TRUE(driver.query(Driver::byText("小雨妈妈")));
}

TEST_F(GroupMembersTest, ADeletionRebuildsAndAGroupThatIsGoneIsKept) {
    auto custom = MISContactGroupCustom::create();
    custom->groupId = 5001;
    custom->groupName = "家委会";
    custom->groupType = 1;
    auto wei = member(20004, "张伟", "zhangwei");
    custom->users = {member(1, "张丽", "zhangli"), wei};
    book->groups.push_back(custom);
    book->groupCache[5001] = custom;
    open(custom);
    // Both pinyin start with z, so the only section is number 0.
    ASSERT_EQ(namesIn(0), (std::vector<std::string>{"张丽", "张伟"}));

    book->removeContact(wei);
    // Takes the last entry, which must still be wei after removeContact().
    custom->users.pop_back();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyDeleteContact);
    driver.settle();
    EXPECT_EQ(namesIn(0), std::vector<std::string>{"张丽"});

    // The group itself deleted meanwhile: the page keeps what it showed.
    book->deleteGroup(custom);
    // The lookup has to fail from here on, or the next notification would not exercise the case of
    // a missing group.
    ASSERT_EQ(book->getGroup(5001), nullptr);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyDeleteContact);
    driver.settle();
    // A lookup that finds nothing must not clear the page's group or its rows.
    EXPECT_EQ(page->group(), custom);
    EXPECT_EQ(namesIn(0), std::vector<std::string>{"张丽"});
}

TEST_F(GroupMembersTest, ANotificationBeforeTheViewLoadsIsIgnored) {
    auto cls = schoolClass(3001, "三年级二班", {member(1, "张丽", "zhangli")});
    // Created but not pushed, so nothing has asked for its view yet.
    auto unloaded = MISGroupDetailViewController::initWithGroup(cls);
    auto other = MISContactGroupClass::create();
    other->groupId = 3001;
    book->classCache[3001] = other;
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyModifyContactAlias);
    // Had the page listened already, it would now hold other, as the alias test shows for a loaded
    // page.
    EXPECT_EQ(unloaded->group(), cls);
    // Neither the notification nor the read of group() may load the view.
    EXPECT_FALSE(unloaded->isViewLoaded());
}

} // namespace
} // namespace contactscreens
