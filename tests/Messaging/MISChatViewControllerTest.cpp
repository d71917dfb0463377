// The chat screen as the teacher uses it: sending text and flowers (the bytes at the
// fake message server), rows with their time tags, older history, the add pad's
// items, titles, the input modes with the keyboard and the pad, and the chat of a
// contact who was never written to.
#include "Messaging/ChatScreenTestSupport.h"
#include "Protocol/ChatWire.h"
#include "support/WaitProbe.h"

#include "Core/Utils.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Chat/MISTopicMultiGroup.h"
#include "Messaging/Chat/MISAddInputPadView.h"
#include "Messaging/Chat/MISChatDetailViewController.h"
#include "Messaging/Chat/MISPostSMSViewController.h"
#include "Messaging/Chat/MISMessageTimeLabel.h"
#include "Messaging/Chat/MISModifyTopicTitleViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISRequestWait.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIRefreshControl.h"
#include "Platform/ui/UITableView.h"

#include <gtest/gtest.h>

using namespace chatscreentest;
using namespace platform::ui;
using testsupport::kStartTime;
using testsupport::toHex;

namespace {

// Repeats whole strings, not bytes: 190 times "好" is 190 characters but 570 bytes of UTF-8.
std::string repeated(const std::string& unit, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return s;
}

// Builds the conversation in memory only; tests that need a stored one use insertTopicRow and
// loadTopics.
std::shared_ptr<MISTopic> contactTopic(int64_t id, const std::string& title) {
    auto topic = MISTopic::initWithReceiverId(id, MISTopicReceiverType::Contact);
    topic->mTopicTilte = title;
    return topic;
}

// The sender defaults to the other side of the chat. The time goes into mRecvTime, the value the
// time tags are tested with.
std::shared_ptr<MISMessage> textAt(double time, const std::string& content, int64_t sender = kPresetParent) {
    auto m = MISMessage::create();
    m->mType = MISMessageContentType::Text;
    m->mContent = content;
    m->mSenderId = sender;
    m->mRecvTime = platform::Date{time};
    return m;
}

} // namespace

class ChatScreenTest : public ChatScreenFixture {};

// ---- Sending text ---------------------------------------------------------------------------------------

TEST_F(ChatScreenTest, BlankTextIsRefusedAndTheFieldEmptied) {
    openTopic(contactTopic(kPresetParent, "张小雨妈妈"));
    // Spaces and a line break only, so nothing remains after trimming.
    sendText(" \n ");
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->title(), "不能发送空白信息");
    EXPECT_EQ(driver.topAlert()->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(field()->text(), "");
    // Pending traffic is let through before counting, so a request sent by mistake would have
    // arrived.
    settleIO();
    EXPECT_EQ(server->requestCount(0x2101), 0u);
}

TEST_F(ChatScreenTest, TheReturnKeyOnAnEmptyFieldDoesNothing) {
    openTopic(contactTopic(kPresetParent, "张小雨妈妈"));
    field()->becomeTextFirstResponder();
    // An empty field is refused silently, unlike the blank text above, which brings the alert.
    EXPECT_EQ(field()->delegate()->shouldReturn(*field()), false);
    EXPECT_FALSE(driver.topAlert());
    EXPECT_EQ(server->requestCount(0x2101), 0u);
}

struct LengthCase {
    const char* name;
    // The text as typed, before any trimming.
    std::string text;
    bool sent;
    // What stays in the field after a refusal. It is not looked at when the text is sent, since
    // the field must then be empty.
    std::string kept;
};
// Lets GoogleTest print the case by its name in place of its raw bytes. It is found through the
// type's namespace, so it has to stay beside the struct.
inline void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class TextLengthTest : public ChatScreenFixture, public ::testing::WithParamInterface<LengthCase> {};

// Each case takes one of two ways: a sent text is compared byte for byte and empties the field, a
// refused one raises the alert and leaves its shortened form to edit.
TEST_P(TextLengthTest, TextsUpTo190UnitsAfterTrimmingGoOut) {
    const auto& c = GetParam();
    openTopic(contactTopic(kPresetParent, "张小雨妈妈"));
    sendText(c.text);
    if (c.sent) {
        // The expected body holds the trimmed text, so blanks around it may neither be sent nor
        // count towards the limit.
        EXPECT_EQ(toHex(sentBody()), toHex(oneContactBody(kPresetParent, 1, Utils::trim(c.text), 1)));
        EXPECT_FALSE(driver.topAlert());
        EXPECT_EQ(field()->text(), "");
    } else {
        ASSERT_TRUE(driver.topAlert());
        EXPECT_EQ(driver.topAlert()->title(), "已达到190字上限，如需发送更多内容,您可分多次发送.");
        EXPECT_EQ(field()->text(), c.kept);
        settleIO();
        EXPECT_EQ(server->requestCount(0x2101), 0u);
    }
}

// The first text has 193 characters, 190 after trimming. The emoji takes two UTF-16 units, so 189
// + 2 = 191 is over the limit; a cut at 190 would split it, and the field keeps the 189 letters
// before it.
INSTANTIATE_TEST_SUITE_P(
    Lengths, TextLengthTest,
    ::testing::Values(LengthCase{"Exactly190AfterTrimming", "  " + repeated("好", 190) + "\n", true, ""},
                      LengthCase{"ShortText", "你好", true, ""},
                      LengthCase{"Over190KeepsTheFirst190", repeated("a", 191), false, repeated("a", 190)},
                      LengthCase{"AnEmojiAcrossTheLimitStaysOutWhole", repeated("a", 189) + "😀", false,
                                 repeated("a", 189)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatScreenTest, AFlowerFromThePadGoesOutAndClosesThePad) {
    openTopic(contactTopic(kPresetParent, "张小雨妈妈"));
    driver.tap(screen->inputBarView()->rightOperButton());
    // Mode 3 is the open pad, 1 the text field and 2 the voice button.
    ASSERT_EQ(screen->editType(), 3);
    driver.tap(Driver::byText("小红花"));
    // A flower goes out as content type 8 with a fixed text, to the same single receiver as a
    // typed message.
    EXPECT_EQ(toHex(sentBody()), toHex(oneContactBody(kPresetParent, 8, "发小红花", 0)));
    EXPECT_EQ(screen->editType(), 1);
    // With the pad closed the input area is back at its resting place, 563 from the top.
    EXPECT_EQ(screen->chatFooterView()->frame().minY(), 563);
    EXPECT_FALSE(field()->isTextFirstResponder());
}

TEST_F(ChatScreenTest, NeitherConversationNorContactLeavesNoTitleAndSendsNothing) {
    // Cleared before the screen is made, so that it opens with neither a conversation nor a user.
    chat->topic = nullptr;
    push(MISChatViewController::create());
    EXPECT_EQ(screen->title(), "");
    sendText("你好");
    // Both ways of sending are tried; neither may make a conversation or store a message.
    screen->sendFlower();
    settleIO();
    EXPECT_EQ(server->requestCount(0x2101), 0u);
    EXPECT_EQ(chat->topic, nullptr);
    EXPECT_EQ(count("select count(*) from message_table"), 0);
}

TEST_F(ChatScreenTest, ASendAndItsRebuildLeaveThePullCursorAndItsStoredValue) {
    // The cursor is set in memory and, on the next line, in the store. Both are read back at the
    // end, so a change to either one shows.
    setting->lastReceivedMsgID = 777;
    store->updateUserValue(int64_t{777}, "lastReceivedMsgID");
    auto topic = contactTopic(kPresetParent, "张小雨妈妈");
    openTopic(topic);
    sendText("你好");
    sentBody();
    ASSERT_EQ(screen->messageItems().size(), 1u);
    EXPECT_EQ(setting->lastReceivedMsgID, 777);
    EXPECT_EQ(count("select lastReceivedMsgID from user"), 777);
}

// ---- A contact without a conversation -------------------------------------------------------------------

TEST_F(ChatScreenTest, AContactNeverWrittenToGetsItsConversationWithTheFirstSend) {
    openContact(kOwnParent);
    EXPECT_EQ(screen->title(), "李爸爸");
    EXPECT_EQ(chat->topic, nullptr);
    // Without a conversation the detail button only brings a toast, and the chat stays on top.
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDetail"));
    EXPECT_TRUE(driver.query(Driver::byText("您还没有发过消息")));
    EXPECT_EQ(stack->topViewController(), screen);
    advance(2); // the toast leaves

    sendText("你好");
    EXPECT_EQ(toHex(sentBody()), toHex(oneContactBody(kOwnParent, 1, "你好", 1)));
    ASSERT_NE(chat->topic, nullptr);
    // The first send makes the conversation, in memory and in the store, titled with the contact's
    // name.
    EXPECT_EQ(chat->topic->mReceiverType, MISTopicReceiverType::Contact);
    EXPECT_EQ(chat->topic->mTopicTilte, "李爸爸");
    EXPECT_EQ(count("select count(*) from topic_table where topic_receiver_id = ? and topic_receiver_type = 100 "
                    "and topic_name = ?",
                    {kOwnParent, std::string("李爸爸")}),
              1);
    // Now there is something to show.
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDetail"));
    auto details = std::dynamic_pointer_cast<MISChatDetailViewController>(stack->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->title(), "聊天详情");
    // The details get the very object the chat uses, so a change made there is seen here without
    // loading it again.
    EXPECT_EQ(details->topic, chat->topic);
    EXPECT_TRUE(details->hidesBottomBarWhenPushed());
}

// A contact without a remark name (a public account never has one) is titled by its
// name, and so is the conversation its first send makes.
TEST_F(ChatScreenTest, AChatWithAContactWithoutRemarkNameIsTitledByItsName) {
    constexpr int64_t kAccount = 900;
    // No alias is set on this contact, so the title has to fall back to contactName.
    auto account = MISContactPublic::create();
    account->contactID = kAccount;
    account->contactType = 4;
    account->contactName = "阳光校园资讯";
    account->bExist = true;
    // Entered in the map by id and in the list, the two places from which tests further down take
    // contacts away.
    contacts->contactCache[kAccount] = account;
    contacts->contacts.push_back(account);

    push(MISChatViewController::initWithUser(account));
    EXPECT_EQ(screen->title(), "阳光校园资讯");
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto name : {MISNotifyContactUpdate, MISNotifyModifyContactAlias}) {
        // Blanked before each notification, so a title left over from before cannot pass the
        // check.
        screen->setTitle("");
        center.postNotificationName(name);
        driver.settle();
        EXPECT_EQ(screen->title(), "阳光校园资讯") << name;
    }

    sendText("你好");
    sentBody();
    ASSERT_NE(chat->topic, nullptr);
    EXPECT_EQ(chat->topic->mTopicTilte, "阳光校园资讯");
    EXPECT_EQ(count("select count(*) from topic_table where topic_receiver_id = ? and topic_name = ?",
                    {kAccount, std::string("阳光校园资讯")}),
              1);
    // Checked once more now that a conversation exists; the alias notification has to find the
    // name in this state too.
    screen->setTitle("");
    center.postNotificationName(MISNotifyModifyContactAlias);
    EXPECT_EQ(screen->title(), "阳光校园资讯");
}

TEST_F(ChatScreenTest, TheScoreComposerOfANewChatSendsIntoTheNewConversation) {
    openContact(kPresetParent);
    ASSERT_EQ(chat->topic, nullptr);
    driver.tap(screen->inputBarView()->rightOperButton());
    driver.tap(Driver::byText("成绩"));
    auto presented = std::dynamic_pointer_cast<UINavigationController>(main->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto composer = std::dynamic_pointer_cast<MISPostSMSViewController>(presented->viewControllers().front());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->title(), "成绩");
    EXPECT_EQ(screen->editType(), 1);
    // The conversation is already there when the composer opens, before anything is sent, because
    // the composer sends into it.
    ASSERT_NE(chat->topic, nullptr);
    driver.tap(Driver::byText("发送"));
    // The composer's text was left as it opened, so only the heading goes out, as an ordinary text
    // message.
    EXPECT_EQ(toHex(sentBody()), toHex(oneContactBody(kPresetParent, 1, "【成绩】", 1)));
    // Exactly one row: opening the composer made the conversation, and sending did not make a
    // second.
    EXPECT_EQ(count("select count(*) from topic_table where topic_receiver_id = ?", {kPresetParent}), 1);
}

// ---- Rows -------------------------------------------------------------------------------------------------

TEST_F(ChatScreenTest, TimeTagsFollowTheGapsBetweenMessages) {
    auto topic = contactTopic(kPresetParent, "张小雨妈妈");
    const double first = kStartTime - 1000;
    // Newest first, as a conversation holds them.
    topic->mMsgs = {textAt(first + 300 + 301, "c"), textAt(first + 300, "b"), textAt(first, "a")};
    openTopic(topic);
    ASSERT_EQ(screen->messageItems().size(), 3u);
    std::vector<bool> shown;
    for (const auto& item : screen->messageItems()) shown.push_back(item.view->isShowTimeLabel);
    // Rows run from oldest to newest, the reverse of mMsgs. The oldest has its tag because it is
    // 1000 seconds old.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(screen->messageItems()[1].view->index(), 1);
    // The item keeps its own copy of the row height, which has to match the view.
    EXPECT_EQ(screen->messageItems()[0].height, screen->messageItems()[0].view->bounds().height());
    EXPECT_EQ(screen->offsetType, 1);
}

TEST_F(ChatScreenTest, AFirstMessageOf300SecondsAgoHasNoTimeTag) {
    auto topic = contactTopic(kPresetParent, "张小雨妈妈");
    // The first message has none before it and is measured against the present time. At exactly
    // 300 seconds the limit is not yet passed.
    topic->mMsgs = {textAt(kStartTime - 300, "a")};
    openTopic(topic);
    ASSERT_EQ(screen->messageItems().size(), 1u);
    EXPECT_FALSE(screen->messageItems()[0].view->isShowTimeLabel);
}

TEST_F(ChatScreenTest, ARowThatLaysItselfOutAgainKeepsItsNewHeightAndTheScroll) {
    auto topic = contactTopic(kPresetParent, "张小雨妈妈");
    // Times fall as i grows, which keeps the newest first. Twelve rows give the table enough to
    // scroll.
    for (int i = 0; i < 12; ++i) topic->mMsgs.push_back(textAt(kStartTime - i, "消息" + std::to_string(i)));
    openTopic(topic);
    auto table = screen->table();
    const double before = table->contentSize().height;
    auto view = screen->messageItems().back().view;
    // The row is made 100 taller by hand, with its origin kept, as if its content had changed
    // after the table measured it.
    view->setFrame(CGRect{view->frame().origin, {view->frame().width(), view->frame().height() + 100}});
    // The screen has to take over the new height here; otherwise the item and the table would go
    // on with the old one.
    screen->didRelayoutMessage(*view);
    EXPECT_EQ(screen->messageItems().back().height, view->bounds().height());
    EXPECT_EQ(table->contentSize().height, before + 100);
    // The offset has grown by the same 100, so the last row still ends at the table's lower edge.
    EXPECT_EQ(table->contentOffset().y, table->contentSize().height - table->bounds().height());
}

struct PageCase {
    const char* name;
    // All messages in the store, including the ten the chat opens with.
    int stored;
    // Whether the refresh view is still in the table after the older page has been shown.
    bool keepsRefresh;
};
inline void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PagingTest : public ChatScreenFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PagingTest, AWholeOlderPageKeepsPullToRefresh) {
    const auto& c = GetParam();
    const int64_t topicId = insertTopicRow("张小雨妈妈", kPresetParent, 100);
    // The messages are stored oldest first, ten seconds apart.
    for (int i = 0; i < c.stored; ++i)
        insertMessageRow(topicId, kPresetParent, 100 + i, kStartTime - 10000 + i * 10, "第" + std::to_string(i) + "条");
    // Has to follow the inserts, since it is what brings the new rows from the store into the
    // chat's list.
    chat->loadTopics();
    openTopic(chat->getTopicWithTopicId(topicId));
    ASSERT_EQ(screen->messageItems().size(), 10u);
    ASSERT_TRUE(screen->refreshView()->superview());

    driver.pullToRefresh(screen->table());
    EXPECT_EQ(screen->messageItems().size(), static_cast<size_t>(c.stored));
    // An older page leaves the table at its top (-1, offset 0), while opening or refreshing the
    // chat gives 1.
    EXPECT_EQ(screen->offsetType, -1);
    EXPECT_EQ(screen->table()->contentOffset().y, 0);
    // Superview tells whether the pull is offered: the refresh view is taken out of the table when
    // nothing older is expected.
    EXPECT_EQ(screen->refreshView()->superview() != nullptr, c.keepsRefresh);
    // The next refresh offers it again.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISChatMessageRefreshNotify);
    EXPECT_TRUE(screen->refreshView()->superview());
    EXPECT_EQ(screen->offsetType, 1);
}

// Pages hold ten messages. Of 20 stored, 20 - 10 = 10 fill a whole page and more could follow; of
// 19 only 9 come, which shows that the store's history has ended.
INSTANTIATE_TEST_SUITE_P(Pages, PagingTest,
                         ::testing::Values(PageCase{"TenOlder", 20, true}, PageCase{"NineOlder", 19, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The add pad ------------------------------------------------------------------------------------------

struct PadCase {
    const char* name;
    // A function and not a finished screen, because the cases are made before any fixture exists.
    // The test hands in its own fixture.
    std::function<std::shared_ptr<MISChatViewController>(ChatScreenFixture&)> open;
    // The buttons from first to last; the order is compared too.
    std::vector<std::string> titles;
};
inline void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

class PadItemsTest : public ChatScreenFixture, public ::testing::WithParamInterface<PadCase> {};

TEST_P(PadItemsTest, FlowerAndScoreOnlyWhereAPresetParentListens) {
    auto opened = GetParam().open(*this);
    std::vector<std::string> titles;
    for (const auto& b : opened->addInputPadView()->buttonArray())
        titles.push_back(b->titleForState(UIControlStateNormal).value_or(""));
    EXPECT_EQ(titles, GetParam().titles);
}

const std::vector<std::string> kTwoItems{"相册", "拍照"};
const std::vector<std::string> kFourItems{"相册", "拍照", "小红花", "成绩"};

// The flower and the score need a preset parent as the contact or as a member of the class. A
// preset teacher does not count, and a conversation with several groups gets two items even with a
// preset parent among its receivers.
INSTANTIATE_TEST_SUITE_P(
    Chats, PadItemsTest,
    ::testing::Values(
        PadCase{"PresetContact", [](ChatScreenFixture& t) { return t.openContact(kPresetParent); }, kFourItems},
        PadCase{"ContactNotPreset", [](ChatScreenFixture& t) { return t.openContact(kOwnParent); }, kTwoItems},
        PadCase{"ClassWithAPresetParent",
                [](ChatScreenFixture& t) {
                    // The preset parent is second, so looking at the first member alone would not
                    // be enough.
                    t.addClass({kOwnParent, kPresetParent});
                    auto topic = MISTopicGroup::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
                    topic->mTopicTilte = "三年级二班";
                    return t.openTopic(topic);
                },
                kFourItems},
        PadCase{"ClassWithoutOne",
                [](ChatScreenFixture& t) {
                    t.addClass({kOwnParent});
                    auto topic = MISTopicGroup::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
                    topic->mTopicTilte = "三年级二班";
                    return t.openTopic(topic);
                },
                kTwoItems},
        PadCase{"ClassWhoseOnlyPresetMemberIsATeacher",
                [](ChatScreenFixture& t) {
                    // The teacher is preset but no parent, which keeps this case apart from the
                    // class with a preset parent.
                    t.addPresetTeacher(kPresetTeacher, "王老师");
                    t.addClass({kOwnParent, kPresetTeacher});
                    auto topic = MISTopicGroup::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
                    topic->mTopicTilte = "三年级二班";
                    return t.openTopic(topic);
                },
                kTwoItems},
        PadCase{"SeveralGroups",
                [](ChatScreenFixture& t) {
                    auto topic = MISTopicMultiGroup::initWithReceiverId(kPresetParent, {kPresetParent, kClassId});
                    topic->mTopicTilte = "两个班";
                    return t.openTopic(topic);
                },
                kTwoItems}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Titles -----------------------------------------------------------------------------------------------

TEST_F(ChatScreenTest, AGroupShowsItsSizeAndFollowsRenames) {
    // Six member ids, which give the "(6人)" of the title.
    addClass({kPresetParent, kOwnParent, 7, 8, 9, 10});
    auto topic = MISTopicGroup::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
    topic->mTopicTilte = "三年级二班";
    openTopic(topic);
    EXPECT_EQ(screen->title(), "三年级二班(6人)");
    // Only the object changes here; the screen reads the name again when the notification comes.
    topic->mTopicTilte = "二班";
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyModifyTopicTitle);
    EXPECT_EQ(screen->title(), "二班(6人)");
}

TEST_F(ChatScreenTest, OneContactShowsThePlainTitleAndFollowsItsAlias) {
    openTopic(contactTopic(kPresetParent, "张小雨妈妈"));
    EXPECT_EQ(screen->title(), "张小雨妈妈");
    // Only the contact gets the new name. mTopicTilte keeps the old one, which is why the last
    // check finds it again.
    contacts->contactCache[kPresetParent]->alias = "小雨妈妈";
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyModifyContactAlias);
    // The alias notification takes the title from the contact, not from the conversation.
    EXPECT_EQ(screen->title(), "小雨妈妈");
    // Another contact deleted: the plain title stays.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyDeleteContact);
    // The chat's own contact is still in the list, so the deletion of another must not close the
    // screen.
    EXPECT_EQ(stack->topViewController(), screen);
    EXPECT_EQ(screen->title(), "张小雨妈妈");
}

TEST_F(ChatScreenTest, ADeletedContactsChatClosesToTheRoot) {
    openTopic(contactTopic(kOwnParent, "李爸爸"));
    // Relies on this chat's contact being the last in the fixture's list. The map by id keeps its
    // entry, so the list alone decides here.
    contacts->contacts.pop_back();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyDeleteContact);
    driver.settle();
    // One controller left means the chat is gone and the root shows.
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(ChatScreenTest, AContactNoLongerKnownClosesTheChatOfANewConversation) {
    openContact(kOwnParent);
    // This chat has no conversation yet, only a contact, so the contact is taken from both the map
    // and the list before the update is announced.
    contacts->contactCache.erase(kOwnParent);
    contacts->contacts.pop_back();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyContactUpdate);
    driver.settle();
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

struct CountTitleCase {
    const char* name;
    // A view, so it has to point to text that lives as long as the cases, as the notification
    // constants do.
    std::string_view notification;
};
inline void PrintTo(const CountTitleCase& c, std::ostream* os) { *os << c.name; }

class GroupCountTitleTest : public ChatScreenFixture, public ::testing::WithParamInterface<CountTitleCase> {};

TEST_P(GroupCountTitleTest, AGroupChatCountsItsMembersAgainWhenTheContactsChange) {
    addClass({kPresetParent, kOwnParent, 7, 8, 9, 10});
    auto topic = MISTopicGroup::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
    topic->mTopicTilte = "三年级二班";
    openTopic(topic);
    ASSERT_EQ(screen->title(), "三年级二班(6人)");
    // A member leaves the class in the new contact list.
    auto members = contacts->classCache[kClassId];
    members->allUsers.pop_back();
    // Both member lists are kept equal, whichever of them the count is taken from.
    members->users = members->allUsers;
    platform::NotificationCenter::defaultCenter().postNotificationName(GetParam().notification);
    driver.settle();
    // A deleted contact closes a chat with that contact but never this group chat; here the
    // notification only leads to a new count.
    EXPECT_EQ(stack->topViewController(), screen);
    EXPECT_EQ(screen->title(), "三年级二班(5人)");
}

INSTANTIATE_TEST_SUITE_P(Notifications, GroupCountTitleTest,
                         ::testing::Values(CountTitleCase{"ContactUpdate", MISNotifyContactUpdate},
                                           CountTitleCase{"DeleteContact", MISNotifyDeleteContact}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Input modes and layout ---------------------------------------------------------------------------------

TEST_F(ChatScreenTest, TheInputAreaSitsUnderTheTableAndRisesWithTheKeyboardAndThePad) {
    openTopic(contactTopic(kPresetParent, "张小雨妈妈"));
    // At rest the table ends where the input area begins, at 563. The area is 256 high, of which
    // the bar takes 40, and the pad starts right below the bar.
    EXPECT_EQ(screen->table()->frame(), (CGRect{{0, 0}, {375, 563}}));
    EXPECT_EQ(screen->chatFooterView()->frame(), (CGRect{{0, 563}, {375, 256}}));
    EXPECT_EQ(screen->addInputPadView()->frame(), (CGRect{{0, 40}, {375, 80}}));
    EXPECT_EQ(field()->placeholder(), "输入上限190字");

    driver.tap(fieldInput());
    // The keyboard lifts the area by 216, from 563 to 347, and the table shrinks to the same line.
    EXPECT_EQ(screen->chatFooterView()->frame().minY(), 347);
    EXPECT_EQ(screen->table()->frame().height(), 347);

    driver.tap(screen->inputBarView()->rightOperButton());
    EXPECT_EQ(screen->editType(), 3);
    // The pad is 80 high, so the area stands at 563 - 80 = 483; the keyboard's lift is given up.
    EXPECT_EQ(screen->chatFooterView()->frame().minY(), 483);
    EXPECT_EQ(screen->table()->frame().height(), 483);
    // "+" again changes nothing.
    driver.tap(screen->inputBarView()->rightOperButton());
    EXPECT_EQ(screen->editType(), 3);
    EXPECT_EQ(screen->chatFooterView()->frame().minY(), 483);

    driver.tap(screen->inputBarView()->leftOperButton());
    EXPECT_EQ(screen->editType(), 2);
    // Voice mode needs nothing below the bar, so the area returns to 563 and the voice button
    // takes the place of the hidden field.
    EXPECT_EQ(screen->chatFooterView()->frame().minY(), 563);
    EXPECT_EQ(screen->table()->frame().height(), 563);
    EXPECT_FALSE(screen->inputBarView()->voiceInputButton()->isHidden());
    EXPECT_TRUE(field()->isHidden());
    // The left button now shows a keyboard, as its next tap leads back to typing.
    EXPECT_EQ(screen->inputBarView()->leftOperButton()->imageForState(UIControlStateNormal)->name(),
              "Message.Bundle/ToolViewKeyboard");
}

TEST_F(ChatScreenTest, ASecondLineLiftsTheBarAndKeepsTheLastRowAboveIt) {
    auto topic = contactTopic(kPresetParent, "张小雨妈妈");
    for (int i = 0; i < 12; ++i) topic->mMsgs.push_back(textAt(kStartTime - i, "消息" + std::to_string(i)));
    openTopic(topic);
    driver.tap(fieldInput());
    auto table = screen->table();
    // The table has to be at its end before the text grows, or the last check would say nothing
    // about following the bar.
    ASSERT_EQ(table->contentOffset().y, table->contentSize().height - 347);
    driver.paste(fieldInput(), repeated("好", 30));
    // The second line makes the bar 17 higher, 40 to 57. The area therefore starts at 347 - 17 =
    // 330 and grows from 256 to 273.
    EXPECT_EQ(screen->chatFooterView()->frame(), (CGRect{{0, 330}, {375, 273}}));
    EXPECT_EQ(screen->inputBarView()->frame().height(), 57);
    EXPECT_EQ(table->frame().height(), 330);
    // The table lost 17 in height, so its offset moves on by 17 and the last row stays in view.
    EXPECT_EQ(table->contentOffset().y, table->contentSize().height - 330);
}

// The name editor under the chat's details brings up a keyboard of its own: back in the
// chat, the voice mode it was left in holds, and one tap on the keyboard button brings
// the chat's keyboard.
TEST_F(ChatScreenTest, AnotherScreensKeyboardLeavesTheChatsInputModeAlone) {
    auto topic = MISTopicMulti::initWithReceiverId(-1, {kPresetParent, kOwnParent});
    topic->mTopicTilte = "张小雨妈妈等";
    topic->mMsgs = {textAt(kStartTime, "大家好")};
    openTopic(topic);
    driver.tap(screen->inputBarView()->leftOperButton());
    ASSERT_EQ(screen->editType(), 2);
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDetail"));
    driver.tapCell(Driver::byText("通知名称"));
    ASSERT_NE(std::dynamic_pointer_cast<MISModifyTopicTitleViewController>(stack->topViewController()), nullptr);
    // The keyboard is up for another screen while the chat is still in the stack below; the chat
    // must not take it for its own.
    ASSERT_TRUE(driver.keyboardVisible());
    // Two steps back: from the name editor to the details, then to the chat.
    driver.back();
    driver.back();
    ASSERT_EQ(stack->topViewController(), screen);
    EXPECT_EQ(screen->editType(), 2);
    EXPECT_FALSE(screen->inputBarView()->voiceInputButton()->isHidden());
    EXPECT_EQ(screen->chatFooterView()->frame().minY(), 563);

    // A single tap is enough only if the mode was really kept as voice and not silently changed
    // under the hidden screen.
    driver.tap(screen->inputBarView()->leftOperButton());
    EXPECT_EQ(screen->editType(), 1);
    EXPECT_TRUE(field()->isTextFirstResponder());
    EXPECT_TRUE(screen->inputBarView()->voiceInputButton()->isHidden());
    EXPECT_EQ(screen->chatFooterView()->frame().minY(), 347);
}

struct ModeCase {
    const char* name;
    // Brings the screen into the starting mode, then sends the event.
    std::function<void(ChatScreenFixture&)> before, event;
    // The expected mode: 1 text, 2 voice, 3 pad.
    int64_t mode;
    // Whether the field has the focus at the end. Mode 1 occurs with and without it, so the mode
    // alone does not tell.
    bool keyboard;
};
inline void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class InputModeTest : public ChatScreenFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(InputModeTest, EventsMoveBetweenTheModes) {
    auto topic = contactTopic(kPresetParent, "张小雨妈妈");
    // One message, so the row tap has a row 0 to hit.
    topic->mMsgs = {textAt(kStartTime, "a")};
    openTopic(topic);
    // A draft is put in before the mode changes, so that emptying the field can be seen.
    driver.paste(fieldInput(), "草稿");
    GetParam().before(*this);
    GetParam().event(*this);
    driver.settle();
    EXPECT_EQ(screen->editType(), GetParam().mode);
    EXPECT_EQ(field()->isTextFirstResponder(), GetParam().keyboard);
    // Going to voice or pad drops the draft. In mode 1 the text is not checked, as the cases get
    // there by different ways.
    if (GetParam().mode != 1) {
        EXPECT_EQ(field()->text(), "");
    }
}

namespace {
// Leads from text or pad to voice, and from voice back to text with the keyboard.
void leftButton(ChatScreenFixture& t) { t.driver.tap(t.screen->inputBarView()->leftOperButton()); }
// Opens the pad from text and from voice alike.
void plusButton(ChatScreenFixture& t) { t.driver.tap(t.screen->inputBarView()->rightOperButton()); }
void tapRow(ChatScreenFixture& t) { t.driver.tapRow(t.screen->table(), NSIndexPath::indexPathForRow(0, 0)); }
// Both points lie above 347, the lowest height the table has with the keyboard up, so the drag
// hits the table in each mode.
void dragTable(ChatScreenFixture& t) { t.driver.drag({100, 300}, {100, 200}); }
// The draft goes out; the keyboard goes down.
void returnKey(ChatScreenFixture& t) { t.driver.pressReturn(); }
// The field takes the focus (the keyboard shows) whether or not it is on screen.
void focusField(ChatScreenFixture& t) { t.field()->becomeTextFirstResponder(); }
void textMode(ChatScreenFixture& t) { t.driver.tap(t.fieldInput()); }
// One tap gives voice only when the screen is in text mode, as it is after the paste.
void voiceMode(ChatScreenFixture& t) { leftButton(t); }
void padMode(ChatScreenFixture& t) { plusButton(t); }
} // namespace

// Only two kinds of event end with the keyboard up: the left button in voice mode and the field
// taking the focus. Tapping a row or dragging the table leads to text mode with the keyboard down,
// from the pad as well.
INSTANTIATE_TEST_SUITE_P(
    Modes, InputModeTest,
    ::testing::Values(ModeCase{"TextLeftToVoice", textMode, leftButton, 2, false},
                      ModeCase{"TextPlusToPad", textMode, plusButton, 3, false},
                      ModeCase{"VoiceLeftToText", voiceMode, leftButton, 1, true},
                      ModeCase{"VoicePlusToPad", voiceMode, plusButton, 3, false},
                      ModeCase{"PadLeftToVoice", padMode, leftButton, 2, false},
                      ModeCase{"PadRowTapToText", padMode, tapRow, 1, false},
                      ModeCase{"PadDragToText", padMode, dragTable, 1, false},
                      ModeCase{"TextRowTapHidesTheKeyboard", textMode, tapRow, 1, false},
                      ModeCase{"TextDragHidesTheKeyboard", textMode, dragTable, 1, false},
                      ModeCase{"TextReturnKeyHidesTheKeyboard", textMode, returnKey, 1, false},
                      ModeCase{"VoiceKeyboardShowsText", voiceMode, focusField, 1, true},
                      ModeCase{"PadKeyboardShowsText", padMode, focusField, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Older history that does not come ---------------------------------------------------------------------

// Thirteen stored messages of 张小雨妈妈 with her conversation's cloud session: the chat
// opens on the newest ten, and the three older ones wait to be shown with the server's page.
class OlderHistoryWaitTest : public ChatScreenFixture {
protected:
    // Stores the history and links a session to it, then loads the conversation; loadTopics comes
    // last so that it finds the rows.
    std::shared_ptr<MISChatViewController> openChatWithCloudHistory() {
        const int64_t topicId = insertTopicRow("张小雨妈妈", kPresetParent, 100);
        for (int i = 0; i < 13; ++i)
            insertMessageRow(topicId, kPresetParent, 100 + i, kStartTime - 10000 + i * 10, "第" + std::to_string(i) + "条");
        auto linked = SessionInfo::create();
        linked->sessionIndex = 3;
        linked->topicId = topicId;
        // Replaces the whole list, so this session is the only one the chat can match with its
        // conversation.
        sessions->sessions = {linked};
        chat->loadTopics();
        return openTopic(chat->getTopicWithTopicId(topicId));
    }
};

TEST_F(OlderHistoryWaitTest, OfflineThePullShowsTheStoresOlderMessagesAtOnceAndEnds) {
    openChatWithCloudHistory();
    ASSERT_EQ(screen->messageItems().size(), 10u);
    // The connection is ended before the pull, so no cloud page can be asked for and the store has
    // to answer alone.
    session->disconnect();
    driver.settle();

    driver.pullToRefresh(screen->table());
    driver.settle();
    // The ten shown before and the three older ones of the store.
    EXPECT_EQ(screen->messageItems().size(), 13u);
    EXPECT_FALSE(screen->isRefreshing());
    EXPECT_FALSE(screen->refreshView()->isRefreshing());
    EXPECT_EQ(screen->offsetType, -1);
    EXPECT_FALSE(session->isSyncHistoryMessage);
    // Code 0x2112 asks for a cloud page; offline, no such request may go out or be left for later.
    EXPECT_EQ(server->requestCount(0x2112), 0u);
}

TEST_F(OlderHistoryWaitTest, ACloudPageLostWithTheConnectionEndsThePullWithTheStoresPage) {
    openChatWithCloudHistory();
    driver.pullToRefresh(screen->table());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2112) == 1; }));
    // The three older messages are already in the store but are held back while the server's page
    // is awaited.
    EXPECT_EQ(screen->messageItems().size(), 10u);
    EXPECT_TRUE(screen->refreshView()->isRefreshing());

    server->closeConnections();
    // Each round settles the screen before looking, since the end of the connection first has to
    // arrive and then be handled.
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return !screen->refreshView()->isRefreshing();
    }));
    EXPECT_EQ(screen->messageItems().size(), 13u);
    EXPECT_FALSE(screen->isRefreshing());
    EXPECT_FALSE(session->isSyncHistoryMessage);
    // Not "nothing older": the server's older pages are still to be asked for.
    EXPECT_NE(screen->refreshView()->superview(), nullptr);
}

TEST_F(OlderHistoryWaitTest, ACloudPageALiveConnectionNeverSendsEndsInItsTimeAndKeepsThePull) {
    openChatWithCloudHistory();
    driver.pullToRefresh(screen->table());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2112) == 1; }));
    // Stops one second short of the answer limit with the connection still up, so an end that came
    // too early would show in the next check.
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
    driver.settle();
    EXPECT_TRUE(screen->refreshView()->isRefreshing()) << "not before its time";
    // The silent server's connection ends, and the pull with it.
    EXPECT_FALSE(testsupport::passTimeConnected(*server, 1));
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return !screen->refreshView()->isRefreshing();
    }));
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
    EXPECT_EQ(screen->messageItems().size(), 13u);
    EXPECT_EQ(screen->offsetType, -1);
    EXPECT_NE(screen->refreshView()->superview(), nullptr);

    // Connected again, the pull asks again, and the server's page shows with the store's.
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    driver.advance(MISMessageHandler::kReconnectDelay);
    // Both sides are asked, so the second pull starts on one new connection and not on the remains
    // of the old one.
    ASSERT_TRUE(runUntil([&] { return session->isConnected() && server->openConnections() == 1; }));
    driver.pullToRefresh(screen->table());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2112) == 2; }));
    // One message comes from the server, which makes 13 + 1 = 14 rows and ends the pull.
    reply(0x2113, 0, chatwire::cloudBody(0, 3, {{.id = 50, .sender = kPresetParent, .timeMS = 1000, .content = "云"}}));
    EXPECT_FALSE(screen->refreshView()->isRefreshing());
    EXPECT_EQ(screen->messageItems().size(), 14u);
}

// The pull of one chat waits while the teacher opens another: its end is the first's.
TEST_F(OlderHistoryWaitTest, APullLostAfterTheTeacherWentToAnotherChatLeavesThatChatAlone) {
    openChatWithCloudHistory();
    driver.pullToRefresh(screen->table());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2112) == 1; }));
    // A second conversation with twelve messages: it opens on ten, and the two left over would
    // show if the first chat's pull were ended here.
    const int64_t other = insertTopicRow("另一位家长", kOwnParent, 100);
    for (int i = 0; i < 12; ++i)
        insertMessageRow(other, kOwnParent, 300 + i, kStartTime - 5000 + i * 10, "另" + std::to_string(i));
    stack->popViewControllerAnimated(false);
    driver.settle();
    // Loaded again because the second conversation was stored after the first load.
    chat->loadTopics();
    auto second = openTopic(chat->getTopicWithTopicId(other));
    ASSERT_EQ(second->messageItems().size(), 10u);
    ASSERT_NE(second->refreshView()->superview(), nullptr);
    // Remembered before the loss; the end of a pull would set it to -1.
    const int offset = second->offsetType;

    // The loss is looked at once the session has told every wait of it, not before.
    int lossesHeard = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &lossesHeard, MISNotifyRequestsLost, [&](const platform::Notification&) { ++lossesHeard; });
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return lossesHeard == 1; }));
    // The observer is known by the address of a local variable and has to be removed before that
    // variable goes.
    platform::NotificationCenter::defaultCenter().removeObserver(&lossesHeard);
    driver.settle();
    // Still ten and not twelve: the lost pull may not add the second chat's older messages.
    EXPECT_EQ(second->messageItems().size(), 10u);
    EXPECT_EQ(second->offsetType, offset) << "not sent to its top";
    EXPECT_NE(second->refreshView()->superview(), nullptr) << "its pull stays";
}
