// The open conversation made from what the receiver pickers chose: the contact
// picker's checked marks on the shared contact objects, and the group picker's list.
// Real store, real contact and chat data handlers.
#include "Data/Chat/MISMessageDataHandler.h"

#include "support/UIFixture.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactParent.h"
#include "Messaging/MISMessageViewController.h"
#include "Messaging/Sessions/MISTopicCell.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIWindow.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>

namespace pickertopicstest {
namespace {

constexpr int64_t kTeacherId = 42;
constexpr int64_t kClassOne = 30;
constexpr int64_t kClassTwo = 31;
constexpr int64_t kGroupId = 40;
constexpr int64_t kOutsider = 999;
constexpr int64_t kStoredParent = 1001;

class PickerTopicsTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The toasts go on the app's window.
        app = std::make_shared<AppDelegate>();
        app->window = window;
        platform::ui::UIApplication::sharedApplication()->setDelegate(app);
        MISSetting::sharedSetting()->userId = kTeacherId;
        store = MISSQLiteHandler::handler();
        store->setUserDBWithUserId(kTeacherId);
        contacts = MISContactDataHandler::handler();
        chat = MISMessageDataHandler::handler();
        // Class one: parents 1001 to 1030; class two: 1031 to 1032; a custom group of
        // 1001 and 1031; one parent in no class.
        classOne = addClass(kClassOne, "一班", 1001, 1030);
        classTwo = addClass(kClassTwo, "二班", 1031, 1032);
        auto group = MISContactGroupCustom::create();
        group->groupId = kGroupId;
        group->groupName = "家委会";
        group->users = {contacts->getContact(1001), contacts->getContact(1031)};
        contacts->groups.push_back(group);
        contacts->groupCache[kGroupId] = group;
        addParent(kOutsider, "外人", "zz");
        // A stored one-contact conversation, loaded.
        store->db()->executeUpdate("insert into topic_table (topic_name, topic_receiver_id, topic_receiver_type, "
                                   "topic_create_time, topic_is_top, topic_unread_count) values ('旧会话',?,100,500,0,0)",
                                   {kStoredParent});
        chat->loadTopics();
    }

    std::shared_ptr<MISContactParent> addParent(int64_t id, const std::string& alias, const std::string& pinyin) {
        auto parent = MISContactParent::create();
        parent->contactID = id;
        parent->alias = alias;
        parent->pinyinName = pinyin;
        contacts->contactCache[id] = parent;
        contacts->contacts.push_back(parent);
        return parent;
    }
    std::shared_ptr<MISContactGroupClass> addClass(int64_t id, const std::string& name, int64_t first, int64_t last) {
        auto cls = MISContactGroupClass::create();
        cls->groupId = id;
        cls->groupName = name;
        for (int64_t p = first; p <= last; ++p) {
            // Pinyin in reverse order of the ids, so that sorting shows.
            cls->users.push_back(addParent(p, "家长" + std::to_string(p), "p" + std::to_string(2000 - p)));
        }
        contacts->classes.push_back(cls);
        contacts->classCache[id] = cls;
        return cls;
    }
    void check(std::initializer_list<int64_t> persons) {
        for (int64_t id : persons) contacts->getContact(id)->checked = true;
    }
    void checkRange(int64_t first, int64_t last) {
        for (int64_t id = first; id <= last; ++id) contacts->getContact(id)->checked = true;
    }
    // The notes on the window (a toast is on its way out from the start, for its second).
    std::vector<std::string> toasts() {
        driver.settle();
        std::vector<std::string> texts;
        for (const auto& view : window->subviews())
            if (auto overlay = std::dynamic_pointer_cast<platform::ui::ProgressOverlay>(view))
                texts.push_back(overlay->labelText());
        return texts;
    }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<MISSQLiteHandler> store;
    std::shared_ptr<MISContactDataHandler> contacts;
    std::shared_ptr<MISMessageDataHandler> chat;
    std::shared_ptr<MISContactGroupClass> classOne;
    std::shared_ptr<MISContactGroupClass> classTwo;
};

// ---- The contact picker's marks ------------------------------------------------------------------

std::vector<int64_t> ids(int64_t first, int64_t last) {
    std::vector<int64_t> list;
    for (int64_t id = first; id <= last; ++id) list.push_back(id);
    return list;
}
std::vector<int64_t> reversed(std::vector<int64_t> list) { return {list.rbegin(), list.rend()}; }
std::vector<int64_t> operator+(std::vector<int64_t> a, const std::vector<int64_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct MarkCase {
    const char* name;
    std::vector<int64_t> groups;  // classes and custom groups checked
    std::vector<int64_t> persons; // persons checked
    int type;                     // the conversation's receiver type
    int64_t receiverId;           // -1 for a new several-contact one
    std::string title;
    bool loaded;                    // the loaded conversation itself
    std::vector<int64_t> receivers; // of a several-contact conversation
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class PickerMarksTest : public PickerTopicsTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(PickerMarksTest, TheCheckedMarksMakeTheOpenConversation) {
    const MarkCase& c = GetParam();
    for (int64_t id : c.groups) contacts->getGroupWithGroupId(id)->checked = true;
    for (int64_t id : c.persons) contacts->getContact(id)->checked = true;
    ASSERT_TRUE(chat->setTopicTitle());
    std::shared_ptr<MISTopic> t = chat->topic;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(static_cast<int>(t->mReceiverType), c.type);
    EXPECT_EQ(t->mReceiverId, c.receiverId);
    EXPECT_EQ(t->mTopicTilte, c.title);
    const bool isLoaded = t == chat->getTopicWithContactId(c.receiverId, static_cast<int16_t>(c.type));
    EXPECT_EQ(isLoaded, c.loaded);
    if (!c.loaded) {
        EXPECT_EQ(t->mTopicId, -1);
        EXPECT_EQ(t->mLatestRecTime, platform::Date::now());
    }
    if (auto multi = std::dynamic_pointer_cast<MISTopicMulti>(t)) {
        EXPECT_EQ(multi->receivers, c.receivers);
    }
    if (c.type == 0 || c.type == 1) {
        EXPECT_NE(std::dynamic_pointer_cast<MISTopicGroup>(t), nullptr);
    }
    EXPECT_TRUE(toasts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Marks, PickerMarksTest,
    ::testing::Values(
        MarkCase{"OnePersonWithAConversationWhateverGroupsAreChecked", {kClassOne, kClassTwo}, {kStoredParent}, 100,
                 kStoredParent, "旧会话", true, {}},
        MarkCase{"OnePersonWithoutAConversation", {}, {kOutsider}, 100, kOutsider, "外人", false, {}},
        MarkCase{"AClassWithAllItsActiveMembers", {kClassOne}, ids(1001, 1030), 0, kClassOne, "一班", false, {}},
        // Sorted by pinyin, which runs against the ids.
        MarkCase{"AClassWithAllButOneMember", {kClassOne}, ids(1002, 1030), 200, -1, "家长1030等", false,
                 reversed(ids(1002, 1030))},
        // The counts are equal, the members are not; "zz" sorts last.
        MarkCase{"AClassWithAnOutsiderInPlaceOfAMember", {kClassOne}, ids(1002, 1030) + std::vector<int64_t>{kOutsider},
                 200, -1, "家长1030等", false, reversed(ids(1002, 1030)) + std::vector<int64_t>{kOutsider}},
        // The persons in the contact list's order.
        MarkCase{"TwoClassesAndTheirMembers", {kClassOne, kClassTwo}, ids(1001, 1032), 200, -1, "一班、二班", false,
                 ids(1001, 1032)},
        MarkCase{"ACustomGroupWithItsMembers", {kGroupId}, {1001, 1031}, 1, kGroupId, "家委会", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickerTopicsTest, AClassConversationLoadedAlreadyIsTheOneChosen) {
    store->db()->executeUpdate("insert into topic_table (topic_name, topic_receiver_id, topic_receiver_type, "
                               "topic_create_time, topic_is_top, topic_unread_count) values ('一班的家长们',?,0,500,0,0)",
                               {kClassOne});
    chat->loadTopics();
    classOne->checked = true;
    checkRange(1001, 1030);
    ASSERT_TRUE(chat->setTopicTitle());
    EXPECT_EQ(chat->topic, chat->getTopicWithContactId(kClassOne, 0));
    EXPECT_EQ(chat->topic->mTopicTilte, "一班的家长们");
}

TEST_F(PickerTopicsTest, NoPersonCheckedShowsTheToastAndKeepsTheConversation) {
    auto previous = chat->getTopicWithContactId(kStoredParent, 100);
    chat->topic = previous;
    classOne->checked = true;
    EXPECT_FALSE(chat->setTopicTitle());
    EXPECT_EQ(chat->topic, previous);
    EXPECT_EQ(toasts(), std::vector<std::string>{"请选择联系人"});
}

struct TitleCase {
    const char* name;
    std::string alias;
    std::string rowName; // what the message tab's row shows
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class PickerPersonTitleTest : public PickerTopicsTest, public ::testing::WithParamInterface<TitleCase> {};

// A new person's conversation is titled with the whole alias, as the contact's own page
// titles it; only the message tab's row fits a copy to 175 points, with "等" for what
// it dropped.
TEST_P(PickerPersonTitleTest, ANewPersonsConversationKeepsTheWholeAliasAndItsRowFitsItToHundredSeventyFivePoints) {
    const TitleCase& c = GetParam();
    auto person = contacts->getContact(kOutsider);
    person->alias = c.alias;
    person->checked = true;
    ASSERT_TRUE(chat->setTopicTitle());
    EXPECT_EQ(chat->topic->mTopicTilte, c.alias);
    auto cell = MISTopicCell::initWithStyle(platform::ui::UITableViewCellStyle::Default, "topic");
    cell->updateCellWithTopic(chat->topic, MISMessageViewController::topicModify(*chat->topic));
    EXPECT_EQ(cell->nameLabel()->text(), c.rowName);
    EXPECT_EQ(chat->topic->mTopicTilte, c.alias);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, PickerPersonTitleTest,
    ::testing::Values(
        // Eleven wide characters are 165 points; twelve are 180, one started 15 over.
        TitleCase{"Fits", "一二三四五六七八九十一", "一二三四五六七八九十一"},
        TitleCase{"OneOver", "一二三四五六七八九十一二", "一二三四五六七八九十一等"},
        // Twelve tabs (a trailing run of them would hang) and a character are 375
        // points: fourteen to drop from thirteen.
        TitleCase{"MoreToDropThanTheAliasHolds", std::string(12, '\t') + "一", "等"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickerTopicsTest, APersonWithoutAliasIsTitledByName) {
    auto person = contacts->getContact(kOutsider);
    person->alias.clear();
    person->contactName = "刘外人";
    person->checked = true;
    ASSERT_TRUE(chat->setTopicTitle());
    EXPECT_EQ(chat->topic->mTopicTilte, "刘外人");
}

TEST_F(PickerTopicsTest, ASeveralContactTitleIsCutToNinetyEightPointsAndKeepsTheMark) {
    // 1032 sorts first.
    contacts->getContact(1032)->alias = "一二三四五六七";
    check({1031, 1032});
    ASSERT_TRUE(chat->setTopicTitle());
    // "一二三四五六七等" is 120 points: 22 over, two to drop, then the mark.
    EXPECT_EQ(chat->topic->mTopicTilte, "一二三四五六等");
    EXPECT_EQ(std::dynamic_pointer_cast<MISTopicMulti>(chat->topic.get())->receivers, (std::vector<int64_t>{1032, 1031}));
}

// ---- Joined group names ------------------------------------------------------------------------------

struct JoinCase {
    const char* name;
    std::vector<std::string> names;
    std::string title;
};
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class JoinedNamesTest : public PickerTopicsTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinedNamesTest, TheNamesAreJoinedAsFarAsOneHundredThirteenPoints) {
    std::vector<std::shared_ptr<MISContactGroup>> groups;
    for (size_t i = 0; i < GetParam().names.size(); ++i) {
        auto group = MISContactGroupCustom::create();
        group->groupId = 500 + static_cast<int64_t>(i);
        group->groupName = GetParam().names[i];
        group->users = {contacts->getContact(1001 + static_cast<int64_t>(i))};
        groups.push_back(group);
    }
    ASSERT_TRUE(chat->setTopicTitleWithGroups(groups));
    EXPECT_EQ(chat->topic->mTopicTilte, GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, JoinedNamesTest,
    ::testing::Values(
        JoinCase{"TwoThatFit", {"一班", "二班"}, "一班、二班"},
        // 75 + 15 + 75 points: 52 over, four dropped; the third is not added.
        JoinCase{"CutInTheSecondName", {"一二三四五", "六七八九十", "三班"}, "一二三四五、六"},
        // The cut falls right after the separator, which goes too.
        JoinCase{"CutRightAfterTheSeparator", {"一二三四五六", "七八九十"}, "一二三四五六"},
        // A cut counts characters, not widths: narrow ones leave the text wider than
        // 113 points, and the joining still stops there.
        JoinCase{"NarrowNamesStopAtTheFirstCut", {"一二三四五六七", "abcdefgh", "xy"}, "一二三四五六七、abc"},
        // Eight tabs, "、" and "二班" are 285 points: twelve to drop from eleven. The first
        // character stays: a conversation stored without a title is left out of the
        // next rebuild.
        JoinCase{"MoreToDropThanTheNameHolds", {std::string(8, '\t'), "二班"}, "\t"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The group picker ---------------------------------------------------------------------------------

TEST_F(PickerTopicsTest, OneChosenGroupIsItsOwnConversationTitledWithItsWholeName) {
    classTwo->groupName = "一二三四五六七八九十";
    ASSERT_TRUE(chat->setTopicTitleWithGroups({classTwo}));
    EXPECT_EQ(chat->topic->mReceiverType, MISTopicReceiverType::Class);
    EXPECT_EQ(chat->topic->mReceiverId, kClassTwo);
    // 150 points, wider than a row's 124: the conversation keeps the name all the same.
    EXPECT_EQ(chat->topic->mTopicTilte, "一二三四五六七八九十");
}

// The name a custom group's row is cut to is the row's own copy: the conversation the
// picker makes, the store its first text puts it in and the conversation loaded from
// there keep the whole name; the message tab's row shows it cut, with the mark.
TEST_F(PickerTopicsTest, AChosenCustomGroupKeepsItsWholeNameToTheStoreWhileItsRowShowsItCut) {
    auto group = contacts->getGroup(kGroupId);
    group->groupName = "一二三四五六七八九十";
    group->allUsers = group->users; // the row counts all its members
    ASSERT_TRUE(chat->setTopicTitleWithGroups({group}));
    auto made = chat->topic;
    EXPECT_EQ(made->mReceiverType, MISTopicReceiverType::Group);
    EXPECT_EQ(made->mTopicTilte, "一二三四五六七八九十");

    auto text = MISMessage::create();
    text->mSenderId = kTeacherId;
    text->mType = MISMessageContentType::Text;
    text->mContent = "明天春游";
    text->msgtype = 1;
    text->mRecvTime = platform::Date::now();
    chat->sendMessage(text);
    ASSERT_GT(made->mTopicId, 0);
    auto row = store->db()->executeQuery("select topic_name from topic_table where topic_id = ?", {made->mTopicId});
    ASSERT_TRUE(row->next());
    EXPECT_EQ(row->stringForColumn("topic_name"), "一二三四五六七八九十");
    EXPECT_EQ(made->mTopicTilte, "一二三四五六七八九十");

    chat->loadTopics();
    auto loaded = chat->getTopicWithContactId(kGroupId, static_cast<int16_t>(MISTopicReceiverType::Group));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->mTopicTilte, "一二三四五六七八九十");
    // 150 points in the row's 124: 26 over, two characters go and the mark stands before
    // the member count.
    auto cell = MISTopicCell::initWithStyle(platform::ui::UITableViewCellStyle::Default, "topic");
    cell->updateCellWithTopic(loaded, MISMessageViewController::topicModify(*loaded));
    EXPECT_EQ(cell->nameLabel()->text(), "一二三四五六七八...(2人)");
    EXPECT_EQ(loaded->mTopicTilte, "一二三四五六七八九十");
}

TEST_F(PickerTopicsTest, SeveralChosenGroupsGiveOneConversationWithEachMemberOnce) {
    auto group = contacts->getGroup(kGroupId);
    ASSERT_TRUE(chat->setTopicTitleWithGroups({classTwo, group}));
    auto multi = std::dynamic_pointer_cast<MISTopicMulti>(chat->topic.get());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->mReceiverId, -1);
    EXPECT_EQ(std::set<int64_t>(multi->receivers.begin(), multi->receivers.end()), (std::set<int64_t>{1001, 1031, 1032}));
    EXPECT_EQ(multi->receivers.size(), 3u);
    EXPECT_EQ(multi->mTopicTilte, "二班、家委会");
}

TEST_F(PickerTopicsTest, NoChosenGroupShowsTheToastAndKeepsTheConversation) {
    auto previous = chat->getTopicWithContactId(kStoredParent, 100);
    chat->topic = previous;
    EXPECT_FALSE(chat->setTopicTitleWithGroups({}));
    EXPECT_FALSE(chat->setTopicTitleWithGroups({nullptr}));
    EXPECT_EQ(chat->topic, previous);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"请选择接收群组", "请选择接收群组"}));
}

} // namespace
} // namespace pickertopicstest
