// The message tab as the teacher sees it: its sections and rows, the shortened group
// titles, the tab badge, the network warning above the quick-send bar, the sends it
// starts, the taps on its rows, the favourites entry and the tab switches.
#include "Messaging/MessageListTestSupport.h"
#include "Protocol/ChatWire.h"
#include "support/Pictures.h"

#include "Core/MISUMEvent.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Contacts/MISContactHeaderView.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Messaging/Chat/MISChatDetailViewController.h"
#include "Messaging/Chat/MISModifyTopicTitleViewController.h"
#include "Messaging/MISBadgeView.h"
#include "Messaging/Sessions/MISShortcutView.h"
#include "Messaging/Sessions/MISShortcutViewItem.h"
#include "Notices/MISReceivedNotificationMessageListController.h"
#include "Notices/MISSendMasterNoticeViewController.h"
#include "Pickers/MISMessageSelectContactGroupViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISTabBarSelection.h"
#include "Shell/Profile/MISAvatarUpdate.h"
#include "Shell/Profile/MISUserInfoViewController.h"

#include "Platform/net/Reachability.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/UITextField.h"

#include <gtest/gtest.h>

using namespace messagelisttest;
using namespace platform::ui;
using testsupport::kStartTime;

// Adds nothing to the fixture; it gives the plain tests below their own suite name beside the
// parameterized suites that share the same base.
class MessageListTest : public MessageListFixture {};

// ---- Sections ------------------------------------------------------------------------------------

TEST_F(MessageListTest, WithAnAvatarAndNothingHeldOnlyTheEmptyTodayRowShows) {
    // Two views are compared: the sections the page has built and the headers the table shows on
    // screen. A rebuild that did not reach the table would make them differ.
    reload();
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"今天的消息"}));
    EXPECT_EQ(shownHeaders(), (std::vector<std::string>{"今天的消息"}));
    const std::string shot = driver.snapshot();
    EXPECT_NE(shot.find("label \"今天还没有消息噢，您要发一条吗？\""), std::string::npos) << shot;
    EXPECT_NE(shot.find("button \"发通知\""), std::string::npos) << shot;
}

TEST_F(MessageListTest, WithoutAnAvatarThePromptComesFirstAndOpensTheOwnProfile) {
    setting->avatarURL = std::string();
    // A conversation from yesterday does not count for today, so the empty today row stays and the
    // prompt is seen at the head of all three sections.
    addTopic("张小雨妈妈", kPresetParent, 100, kDayAgo);
    reload();
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"提示", "今天的消息", "新收取的消息"}));
    EXPECT_EQ(shownHeaders().front(), "提示");
    driver.tap(Driver::byText("设置一下头像，让家长和好友更容易认出您"));
    EXPECT_NE(std::dynamic_pointer_cast<MISUserInfoViewController>(topScreen()), nullptr);
    EXPECT_TRUE(topScreen()->hidesBottomBarWhenPushed());
}

TEST_F(MessageListTest, APinnedConversationFromTodayIsEnoughToLeaveTheTodayRowOut) {
    // The last argument pins the conversation. It stands in the pinned section, yet its time from
    // today still counts, so the placeholder asking for a first message is left out.
    addTopic("张小雨妈妈", kPresetParent, 100, kHourAgo, true);
    addTopic("李爸爸", kOwnParent, 100, kDayAgo);
    reload();
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"置顶的消息", "新收取的消息"}));
    EXPECT_EQ(shownHeaders(), sectionTitles());
    EXPECT_EQ(rowNames(0), (std::vector<std::string>{"张小雨妈妈"}));
    EXPECT_EQ(rowNames(1), (std::vector<std::string>{"李爸爸"}));
}

TEST_F(MessageListTest, AReceivedNoticeFromTodayAloneIsEnoughToLeaveTheTodayRowOut) {
    holdNotices({notice(1, timeText(kHourAgo), "明天放假")});
    reload();
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"新收取的消息"}));
    EXPECT_EQ(rowNames(0), (std::vector<std::string>{"通知"}));
    // An older one alone is not.
    holdNotices({notice(1, timeText(kDayAgo), "明天放假")});
    // Yesterday's notice is listed all the same, but the placeholder for today is back.
    // holdNotices rebuilt the list here without a reload.
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"今天的消息", "新收取的消息"}));
}

TEST_F(MessageListTest, OfFiveHomeworksTheNewestIsOneRowSortedByItsTimeAmongTheConversations) {
    addTopic("张小雨妈妈", kPresetParent, 100, kStartTime - 600);
    addTopic("李爸爸", kOwnParent, 100, kStartTime - 7200);
    std::vector<std::shared_ptr<MISNoticeMessage>> homeworks;
    // Homework i is half an hour plus i hours old, so 作业0 is the newest. At 30 minutes it falls
    // between the conversations of 10 minutes and two hours ago, which shows that the row is
    // sorted by its own time.
    for (int i = 0; i < 5; ++i) homeworks.push_back(notice(2, timeText(kStartTime - 1800 - 3600.0 * i), "作业" + std::to_string(i)));
    holdNotices({}, homeworks);
    reload();
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"新收取的消息"}));
    EXPECT_EQ(rowNames(0), (std::vector<std::string>{"张小雨妈妈", "作业", "李爸爸"}));
    // The row shows the newest homework's text. The four older ones are folded into it and get no
    // rows of their own.
    EXPECT_TRUE(rowShows("作业0"));
    EXPECT_FALSE(rowShows("作业1"));
}

TEST_F(MessageListTest, ANoticeTimeThatDoesNotReadSortsOldestAndIsNeverFromToday) {
    addTopic("李爸爸", kOwnParent, 100, kDayAgo);
    // These words are no time the list can read. The notice is sorted as the oldest, below a
    // conversation from yesterday, and the today row stays although the words speak of today.
    holdNotices({notice(1, "今天上午", "明天放假")});
    reload();
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"今天的消息", "新收取的消息"}));
    EXPECT_EQ(rowNames(1), (std::vector<std::string>{"李爸爸", "通知"}));
}

TEST_F(MessageListTest, WhenTheLastReceivedCountFallsToZeroTheNoticeRowGoes) {
    addTopic("李爸爸", kOwnParent, 100, kDayAgo);
    // A minute newer than the conversation, so the notice starts in the first row and its
    // disappearance moves 李爸爸 up.
    holdNotices({notice(1, timeText(kDayAgo + 60), "明天放假")});
    reload();
    EXPECT_EQ(rowNames(1), (std::vector<std::string>{"通知", "李爸爸"}));
    // The handler empties its list, then its count: the row must not stay behind.
    noticeHandler->receivedNotices.clear();
    // No reload follows: the change itself has to make the page rebuild. The list was emptied
    // first, so a rebuild set off by the count already finds no notice to show.
    noticeHandler->receiveNoticeCount = 0;
    driver.settle();
    EXPECT_EQ(rowNames(1), (std::vector<std::string>{"李爸爸"}));
    EXPECT_FALSE(rowShows("明天放假"));
}

TEST_F(MessageListTest, TheListRebuildsOnAConversationChangeAndOnAChatPush) {
    reload();
    addTopic("李爸爸", kOwnParent, 100, kDayAgo);
    chat->loadTopics();
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"今天的消息"})); // the load alone announces no change
    // loadTopics brings the stored conversations into memory, but the page waits to be told. This
    // notification is the first of the two signals that must make it rebuild.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyMessageUpdate);
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"今天的消息", "新收取的消息"}));
    // From within today, so the second rebuild shows in the section titles: the placeholder row
    // goes away.
    addTopic("张小雨妈妈", kPresetParent, 100, kHourAgo);
    chat->loadTopics();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISPushChatMessageSuccessNotify);
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"新收取的消息"}));
}

TEST_F(MessageListTest, APublicAccountsConversationIsMarkedAsSuch) {
    auto account = addParent(7, "校园公众号", false);
    // The contact's type is what makes the conversation a public account's. The list works it out
    // from the receiver while rebuilding; the stored conversation says nothing about it.
    account->contactType = 4;
    addTopic("校园公众号", 7, 100, kDayAgo);
    addTopic("李爸爸", kOwnParent, 100, kDayAgo);
    reload();
    for (const auto& t : chat->topics()) EXPECT_EQ(t->isSendToPublicAcount, t->mReceiverId == 7) << t->mTopicTilte;
}

TEST_F(MessageListTest, TheLatestMessageTimeIsKept) {
    addTopic("李爸爸", kOwnParent, 100, kDayAgo);
    addTopic("张小雨妈妈", kPresetParent, 100, kHourAgo);
    reload();
    // The newest of the conversation times is kept, not the one stored last or first by id: an
    // hour ago wins over a day ago.
    EXPECT_DOUBLE_EQ(chat->loadLastMessageTime().seconds, kHourAgo);
}

// ---- Row titles ----------------------------------------------------------------------------------

struct TitleCase {
    const char* name;
    int type;
    std::string title;
    std::optional<std::string> shortened; // the row's copy; none when the title shows whole
};

// Lets GoogleTest print the case's name, so a failing title case can be told apart at once.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class RowTitleTest : public MessageListFixture, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(RowTitleTest, ATitleTooWideLosesWholeCharactersInItsRowOnly) {
    const auto& c = GetParam();
    // The receiver type decides how a title is treated: 1 is a group and 0 a class, while 100 is a
    // single person and 200 several contacts. The receiver's id plays no part in these cases.
    auto t = MISTopic::initWithReceiverId(9, static_cast<MISTopicReceiverType>(c.type));
    t->mTopicTilte = c.title;
    EXPECT_EQ(MISMessageViewController::topicModify(*t), c.shortened);
    // The conversation keeps its whole title, and the next rebuild cuts it the same way.
    EXPECT_EQ(t->mTopicTilte, c.title);
    // The second call guards against a cut that works on the conversation itself. Had the first
    // one changed the title, this one would start from the shorter text and return no value, as
    // for a title that fits.
    EXPECT_EQ(MISMessageViewController::topicModify(*t), c.shortened);
}

// The first case being 41 points over puts a group's limit at 165 - 41 = 124 points. So 120 points
// stay, and 135 are 11 over, which costs ceil(11 / 15) = 1. For a person the limit is 175: 180
// points are 5 over and also lose one character, but gain 等.
INSTANTIATE_TEST_SUITE_P(
    Titles, RowTitleTest,
    ::testing::Values(
        // 165 points: ceil(41 / 15) = 3 characters go.
        TitleCase{"ElevenWideCharactersLoseThree", 1, "一二三四五六七八九十壹", "一二三四五六七八"},
        TitleCase{"OneHundredTwentyPointsStay", 1, "一二三四五六七八", std::nullopt},
        TitleCase{"AHalfCharacterOverCostsOne", 1, "一二三四五六七八a", "一二三四五六七八"},
        // 135 points: one unit goes, which would split the emoji: it goes whole.
        TitleCase{"AnEmojiAtTheCutGoesWhole", 1, "一二三四五六七八😀", "一二三四五六七八"},
        TitleCase{"AClassKeepsItsTitle", 0, "一二三四五六七八九十壹", std::nullopt},
        // A person's conversation fits its row's copy to 175 points, with "等" for what
        // it drops: 165 points stay, 180 lose one character.
        TitleCase{"AContactWithinItsWidthKeepsItsTitle", 100, "一二三四五六七八九十壹", std::nullopt},
        TitleCase{"AContactTooWideIsCutWithTheMark", 100, "一二三四五六七八九十壹贰", "一二三四五六七八九十壹等"},
        TitleCase{"ASeveralContactTitleIsNotCutHere", 200, "一二三四五六七八九十壹贰", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageListTest, AShortenedGroupRowShowsItsEllipsisBeforeTheMemberCount) {
    // Receiver 55 is not added as a group here, so the row counts no members. The three dots come
    // from the row, since topicModify returns the eight characters alone, and they stand before
    // the count.
    addTopic("一二三四五六七八九十壹", 55, 1, kDayAgo);
    reload();
    EXPECT_NE(driver.snapshot().find("label \"一二三四五六七八...(0人)\""), std::string::npos) << driver.snapshot();
}

// The row's cut is its own: the chat's details and the rename page read the conversation,
// which keeps all ten characters, and the rename page saved unchanged, also after the
// conversations were loaded again from the store (a restart), stores all ten.
TEST_F(MessageListTest, AGroupNameCutForItsRowStaysWholeOnItsPagesAndInTheStore) {
    // Ten characters are 150 points, 26 over a group's limit of 124. ceil(26 / 15) = 2 characters
    // go, which leaves the eight that the row shows.
    const std::string name = "一二三四五六七八九十";
    const int64_t id = addTopic(name, 55, 1, kDayAgo);
    addMessage(id, 1, "大家好", kDayAgo);
    // Matches the id and the whole name together: 1 means the stored name is complete, and 0 would
    // mean that the shortened one was saved over it.
    const auto stored = [&] {
        return count("select count(*) from topic_table where topic_id = ? and topic_name = ?", {id, name});
    };
    // The second round reads back what the first round's rename page saved. A name lost on the way
    // through the pages would show there at the latest.
    for (const char* round : {"as loaded", "loaded again"}) {
        SCOPED_TRACE(round);
        reload();
        ASSERT_NE(driver.snapshot().find("label \"一二三四五六七八...(0人)\""), std::string::npos) << driver.snapshot();
        driver.tap(rowLabel("一二三四五六七八...(0人)"));
        ASSERT_NE(std::dynamic_pointer_cast<MISChatViewController>(topScreen()), nullptr);
        EXPECT_EQ(chat->topic->mTopicTilte, name);
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDetail"));
        auto details = std::dynamic_pointer_cast<MISChatDetailViewController>(topScreen());
        ASSERT_NE(details, nullptr);
        // The name row and the save row show it whole.
        EXPECT_EQ(driver.all(Driver::byText(name).within(details->table())).size(), 2u) << driver.snapshot();
        driver.tapCell(Driver::byText("通知名称"));
        auto rename = std::dynamic_pointer_cast<MISModifyTopicTitleViewController>(topScreen());
        ASSERT_NE(rename, nullptr);
        // The rename page must start from the whole name. Saving is done without typing, so
        // whatever stands in this field is what goes into the store.
        EXPECT_EQ(rename->textField()->text(), name);
        driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonOK"));
        // The very same details page is on top again and has refreshed its name row, rather than a
        // new page having been pushed.
        EXPECT_EQ(topScreen(), details);
        EXPECT_EQ(stored(), 1);
        EXPECT_EQ(details->sections.at(0).items.at(0).content, name);
        // The next round starts with a tap on the list's row, so the chat and details pages have
        // to be off the stack first.
        stack->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

// ---- What a row shows ---------------------------------------------------------------------------------

struct RowPreviewCase {
    // Used as the test's suffix by the generator below, so it has to be unique and made of letters
    // and digits.
    const char* name;
    // Unread messages of 李爸爸's conversation; a negative count lists a received notice instead.
    int unread;
    bool red;
    std::string badge; // "" while hidden
};
inline void PrintTo(const RowPreviewCase& c, std::ostream* os) { *os << c.name; }

class RowPreviewTest : public MessageListFixture, public ::testing::WithParamInterface<RowPreviewCase> {};

TEST_P(RowPreviewTest, ThePreviewIsRedFromOneUnreadMessageAndNoticeRowsStayGrey) {
    const auto& c = GetParam();
    std::string preview;
    if (c.unread < 0) {
        preview = "明天放假";
        // A received notice has no unread count of its own in this list, so its preview stays grey
        // and its badge hidden however new it is.
        holdNotices({notice(1, timeText(kDayAgo), preview)});
    } else {
        preview = "收到";
        // The last argument of addTopic is the number of unread messages. The message is added to
        // the returned conversation so that the row has a preview to colour.
        addMessage(addTopic("李爸爸", kOwnParent, 100, kDayAgo, false, c.unread), 1, preview, kDayAgo);
    }
    reload();
    // The row is looked up by its preview, which works for conversations and notices alike. The
    // cast is needed to reach the labels for the preview and the badge.
    auto cell = std::dynamic_pointer_cast<MISTopicCell>(cellShowing(preview));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->messageLabel()->textColor(), c.red ? UIColor::redColor() : UIColor::rgb(140, 140, 140));
    // An unread count of 0 must hide the badge itself, not leave one showing a zero.
    EXPECT_EQ(cell->unreadLabel()->isHidden(), c.badge.empty());
    if (!c.badge.empty()) {
        EXPECT_EQ(cell->unreadLabel()->label()->text(), c.badge);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RowPreviewTest,
                         ::testing::Values(RowPreviewCase{"AllRead", 0, false, ""},
                                           RowPreviewCase{"OneUnread", 1, true, "1"},
                                           RowPreviewCase{"ThreeUnread", 3, true, "3"},
                                           RowPreviewCase{"AReceivedNotice", -1, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageListTest, SettingAnAvatarTakesThePromptAway) {
    setting->avatarURL = std::string();
    addTopic("李爸爸", kOwnParent, 100, kDayAgo);
    reload();
    ASSERT_EQ(shownHeaders(), (std::vector<std::string>{"提示", "今天的消息", "新收取的消息"}));
    // The profile page sets the avatar and says so.
    setting->avatarURL = std::string("http://a/new-big.jpg#http://a/new-small.jpg");
    // Changing the setting alone is not relied on to redraw the list; this notification tells the
    // page to look at the avatar again. No reload is called, so the rebuild is the page's own
    // work.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyUserInfoHasUpdated);
    driver.settle();
    EXPECT_EQ(shownHeaders(), (std::vector<std::string>{"今天的消息", "新收取的消息"}));
    EXPECT_FALSE(driver.query(Driver::byText("设置一下头像，让家长和好友更容易认出您")));
}

// ---- Rows reused ----------------------------------------------------------------------------------------

namespace {
constexpr int64_t kReusedGroupId = 5003;
// The second part of the avatar string, after the #. The row asks for this small picture, so the
// load to hold and finish later is found by this address.
const std::string kMumAvatar = "http://a/mum-small.png";
} // namespace

struct ReusedAvatarCase {
    const char* name;
    // Stores the conversation listed below 张小雨妈妈's; returns the name its row shows.
    std::function<std::string(MessageListFixture&, MISContactDataHandler&)> add;
    std::string placeholder;
};
inline void PrintTo(const ReusedAvatarCase& c, std::ostream* os) { *os << c.name; }

class ReusedAvatarTest : public MessageListFixture, public ::testing::WithParamInterface<ReusedAvatarCase> {};

// 张小雨妈妈's face is still on its way when her conversation is deleted, and the
// conversation below her takes her row: the face that arrives must not land on it.
TEST_P(ReusedAvatarTest, AFaceStillLoadingNeverLandsOnTheConversationThatTookItsRow) {
    // Loads now stay open until completeLoad is called for their address, which lets the test
    // place the arrival of the picture after the deletion.
    ImageLoader::setHoldsLoads(true);
    contacts->contactCache[kPresetParent]->avatarAdress = "http://a/mum-big.png#" + kMumAvatar;
    addTopic("张小雨妈妈", kPresetParent, 100, kDayAgo);
    const std::string other = GetParam().add(*this, *contacts);
    reload();
    // Section 1, because both conversations are at least a day old and the empty today row takes
    // section 0. The other conversation must be directly below, so that it moves into the freed
    // row.
    ASSERT_EQ(rowNames(1), (std::vector<std::string>{"张小雨妈妈", other}));
    const auto pending = ImageLoader::pendingURLs();
    // Makes sure that the picture was asked for and is still open. Without a pending load, nothing
    // could arrive late and the last check would hold for no reason.
    ASSERT_NE(std::find(pending.begin(), pending.end(), kMumAvatar), pending.end());

    driver.longPress(rowLabel("张小雨妈妈"));
    driver.pickButton("删除");
    driver.pickButton("确定");
    driver.settle();
    ASSERT_EQ(rowNames(1), (std::vector<std::string>{other}));
    // The picture arrives after the row has changed hands. A cell that accepted it without
    // checking whom it shows now would put this face on the other conversation.
    ImageLoader::completeLoad(kMumAvatar, testsupport::redPNG(8, 8));
    driver.settle();
    auto cell = std::dynamic_pointer_cast<MISTopicCell>(cellShowing(other));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->avatarImageView()->image(), nullptr);
    // Compares the image's name, which tells the placeholder from the loaded face. It must be the
    // placeholder of the conversation's own kind.
    EXPECT_EQ(cell->avatarImageView()->image()->name(), GetParam().placeholder);
}

// Each kind picks its picture in its own way: a custom group, a class and a person without a face.
// All are stored 60 seconds before 张小雨妈妈's conversation to be listed below it. The class has one
// member, hence 1人, and the group none.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReusedAvatarTest,
    ::testing::Values(
        ReusedAvatarCase{"ACustomGroup",
                         [](MessageListFixture& t, MISContactDataHandler& contacts) {
                             auto group = MISContactGroupCustom::create();
                             group->groupId = kReusedGroupId;
                             group->groupName = "家委会";
                             contacts.groupCache[kReusedGroupId] = group;
                             t.addTopic("家委会", kReusedGroupId, 1, kDayAgo - 60);
                             return std::string("家委会(0人)");
                         },
                         "Avatar_group_small.png"},
        ReusedAvatarCase{"AClass",
                         [](MessageListFixture& t, MISContactDataHandler&) {
                             t.addClass({kOwnParent});
                             t.addTopic("三年级二班", chatscreentest::kClassId, 0, kDayAgo - 60);
                             return std::string("三年级二班(1人)");
                         },
                         "Avatar_group_small.png"},
        ReusedAvatarCase{"AContactWithoutAFace",
                         [](MessageListFixture& t, MISContactDataHandler&) {
                             t.addTopic("李爸爸", kOwnParent, 100, kDayAgo - 60);
                             return std::string("李爸爸");
                         },
                         "Avatar_default_medium.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Badge and header ---------------------------------------------------------------------------------

TEST_F(MessageListTest, TheTabBadgeFollowsTheUnreadTotal) {
    auto item = page->tabBarItem();
    // Assigning the total is enough: the page observes it and sets the badge without a reload.
    // Large totals are written out in full, as 150 shows.
    chat->unReadMessageCount = 150;
    EXPECT_EQ(item->badgeValue(), std::optional<std::string>("150"));
    chat->unReadMessageCount = 0;
    EXPECT_EQ(item->badgeValue(), std::nullopt);
    // Puts a badge up first, so that its removal by the negative total can be seen. After the 0
    // above, it would be gone in any case.
    chat->unReadMessageCount = 3;
    chat->unReadMessageCount = -1;
    EXPECT_EQ(item->badgeValue(), std::nullopt);
}

TEST_F(MessageListTest, TheNetworkWarningLiesAboveTheQuickSendBarWhileOffline) {
    auto list = page->table();
    // Sets the status the page will read and then posts the change. Both are needed, as the
    // notification carries no status and the simulated status announces nothing in this test.
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifySocketConnectStatusChange);
    driver.settle();
    // The header's 134 points are 44 for the warning and 90 for the quick-send bar. The bar moves
    // down by 44, and the first section starts where the header ends.
    EXPECT_EQ(list->tableHeaderView()->frame().height(), 134);
    EXPECT_EQ(page->netErrorView()->frame().height(), 44);
    EXPECT_EQ(page->shortcutsView()->frame().origin.y, 44);
    EXPECT_EQ(list->rectForSection(0).minY(), 134);
    EXPECT_NE(driver.snapshot().find("label \"无法连接，请检查网络\""), std::string::npos);

    // Back online, everything has to return: the warning has no height, the bar is at 0 again and
    // the header is 90 points high. A header left at 134 would show a gap above the first section.
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::ReachableViaWiFi);
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifySocketConnectStatusChange);
    driver.settle();
    EXPECT_EQ(list->tableHeaderView()->frame().height(), 90);
    EXPECT_EQ(page->netErrorView()->frame().height(), 0);
    EXPECT_EQ(page->shortcutsView()->frame().origin.y, 0);
    EXPECT_EQ(list->rectForSection(0).minY(), 90);
    EXPECT_EQ(driver.snapshot().find("无法连接"), std::string::npos);

    // The app becoming active lays it out as well.
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::UIApplicationDidBecomeActiveNotification);
    // Checked without settling, so the layout happens while the notification is being delivered.
    // The app may have lost its network in the background without a status change being posted.
    EXPECT_EQ(list->tableHeaderView()->frame().height(), 134);
}

TEST_F(MessageListTest, TheListFillsTheScreenBetweenTheBars) {
    EXPECT_EQ(page->table()->frame(), CGRectMake(0, 0, 375, 667 - 113));
    EXPECT_EQ(page->table()->style(), UITableViewStyle::Plain);
    // At rest the bar lies just above the list's first point, out of sight until the list is
    // pulled down.
    EXPECT_EQ(page->searchBar()->frame(), CGRectMake(0, -44, 375, 44));
}

// ---- Sends -----------------------------------------------------------------------------------------

struct SendCase {
    const char* name;
    // Counts from 1 while the bar's item list counts from 0, so the test subtracts one. The tag is
    // a different number: in the cases below it is the item plus one.
    int64_t item; // quick-send item 1 to 4
    int64_t tag;
    bool picker;
    std::vector<std::string> events;
};

void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class QuickSendTest : public MessageListFixture, public ::testing::WithParamInterface<SendCase> {};

TEST_P(QuickSendTest, AQuickSendItemOpensThePageOfItsKind) {
    const auto& c = GetParam();
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(page->shortcutsView()->items().at(size_t(c.item - 1))->button());
    driver.settle();
    EXPECT_EQ(eventsSince(mark), c.events);
    // The two outcomes are looked for in different places. The picker is presented over the main
    // controller inside a navigation stack of its own; the notice page is pushed onto the tab's
    // stack.
    if (c.picker) {
        auto presented = std::dynamic_pointer_cast<UINavigationController>(main->presentedViewController());
        ASSERT_NE(presented, nullptr);
        auto picker = std::dynamic_pointer_cast<MISMessageSelectContactGroupViewController>(presented->viewControllers().front());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->pipeType(), c.tag);
        EXPECT_EQ(picker->title(), "发布通知");
    } else {
        auto home = std::dynamic_pointer_cast<MISSendMasterNoticeViewController>(topScreen());
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->controllerType(), c.tag);
        EXPECT_TRUE(home->hidesBottomBarWhenPushed());
    }
}

// Items 1 to 3 push the notice page with the tags 2 to 4, while item 4 presents the picker with
// tag 5. Homework and evaluation expect an empty event list, so an event logged there would fail
// the case.
INSTANTIATE_TEST_SUITE_P(Items, QuickSendTest,
                         ::testing::Values(SendCase{"Notice", 1, 2, false, {"event_notify_send"}},
                                           SendCase{"Homework", 2, 3, false, {}},
                                           SendCase{"Evaluation", 3, 4, false, {}},
                                           SendCase{"Chat", 4, 5, true, {"event_send_chat_message"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageListTest, TagOnePresentsTheGroupPickerForAChat) {
    // None of the four quick-send items uses tag 1, so the page's method is called directly. It
    // also leads to the picker, which keeps the tag as its pipe type.
    page->sendMessageWithTag(1);
    driver.settle();
    auto presented = std::dynamic_pointer_cast<UINavigationController>(main->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto picker = std::dynamic_pointer_cast<MISMessageSelectContactGroupViewController>(presented->viewControllers().front());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->pipeType(), 1);
}

TEST_F(MessageListTest, TheMenuAndTheEmptyTodayButtonOpenTheNoticePage) {
    reload();
    // The menu has an entry with the same words, so the lookup is limited to the table here and to
    // the popup's view further down.
    driver.tap(Driver::byText("发通知").within(page->table()));
    auto home = std::dynamic_pointer_cast<MISSendMasterNoticeViewController>(topScreen());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->controllerType(), 2);
    // The second entry has to start from the list again; otherwise the last check could find the
    // page opened by the first one.
    driver.back();
    driver.settle();
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonFuction"));
    driver.tap(Driver::byText("发通知").within(page->popViewController()->view()));
    EXPECT_NE(std::dynamic_pointer_cast<MISSendMasterNoticeViewController>(topScreen()), nullptr);
}

TEST_F(MessageListTest, ASelfRegisteredUserGetsOneAlertAndNothingOpensFromEveryEntry) {
    setting->isRegisterUser = 1;
    // Without a conversation or notice from today, the reload brings up the placeholder row, whose
    // button is the fifth entry below.
    reload();
    // Six ways to start a send: the four quick-send items, the button in the today row and the
    // menu entry. They are stored as functions so that the loop can put them through the same
    // checks.
    const std::vector<std::function<void()>> entries = {
        [&] { driver.tap(page->shortcutsView()->items().at(0)->button()); },
        [&] { driver.tap(page->shortcutsView()->items().at(1)->button()); },
        [&] { driver.tap(page->shortcutsView()->items().at(2)->button()); },
        [&] { driver.tap(page->shortcutsView()->items().at(3)->button()); },
        [&] { driver.tap(Driver::byText("发通知").within(page->table())); },
        [&] {
            driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonFuction"));
            driver.tap(Driver::byText("发通知").within(page->popViewController()->view()));
        },
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        entries[i]();
        driver.settle();
        // Exactly one dialog: an entry that passed through two checks for the user's kind would
        // put up two alerts. Nothing may have been pushed or presented behind it either.
        ASSERT_EQ(driver.dialogs().size(), 1u);
        EXPECT_EQ(driver.topAlert()->message(), "注册用户不可用此功能");
        EXPECT_EQ(stack->viewControllers().size(), 1u);
        EXPECT_EQ(main->presentedViewController(), nullptr);
        // Closes the alert, so that the next entry again starts without a dialog and the count of
        // one stays meaningful.
        driver.pickButton("取消");
    }
}

// ---- Taps --------------------------------------------------------------------------------------------

TEST_F(MessageListTest, ATappedNoticeOpensTheReceivedListOfItsKind) {
    // The third list holds the evaluations, kind 4. The row calls them 评语, while the page they
    // open is titled 评价记录.
    holdNotices({}, {}, {notice(4, timeText(kHourAgo), "表现很好")});
    reload();
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(rowLabel("评语"));
    auto list = std::dynamic_pointer_cast<MISReceivedNotificationMessageListController>(topScreen());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->modelType(), 4);
    EXPECT_EQ(list->title(), "评价记录");
    EXPECT_TRUE(list->hidesBottomBarWhenPushed());
    EXPECT_EQ(eventsSince(mark), (std::vector<std::string>{"event_notify_review"}));
}

TEST_F(MessageListTest, ATappedConversationOpensItsChatWithTheTabBarHidden) {
    const int64_t id = addTopic("张小雨妈妈", kPresetParent, 100, kHourAgo);
    addMessage(id, 1, "老师好", kHourAgo);
    reload();
    driver.tap(rowLabel("张小雨妈妈"));
    ASSERT_NE(page->topic, nullptr);
    EXPECT_EQ(page->topic->mTopicId, id);
    // The page and the chat handler must hold the same conversation object, because the chat
    // screen works on the handler's topic and the list on its own.
    EXPECT_EQ(chat->topic, page->topic);
    auto chatScreen = std::dynamic_pointer_cast<MISChatViewController>(topScreen());
    ASSERT_NE(chatScreen, nullptr);
    EXPECT_TRUE(chatScreen->hidesBottomBarWhenPushed());
    EXPECT_NE(driver.snapshot().find("老师好"), std::string::npos);
}

// A pushed news item whose articles are nested 100,000 lists deep is stored like any
// other; its conversation opens, and opens again from the store, showing no card.
TEST_F(MessageListTest, ANewsItemNestedBeyondAnyRealOneStillOpensItsConversationEachTime) {
    reload();
    chatwire::Record item;
    item.id = 9101;
    item.sender = kPresetParent;
    item.timeMS = static_cast<int64_t>(kStartTime * 1000) - 10000;
    item.type = static_cast<int32_t>(MISMessageContentType::News);
    // The brackets are balanced, so this is well-formed JSON and cannot be turned away as a syntax
    // error. Its depth is the point: a parser that calls itself for each level would use up the
    // stack.
    item.content = R"({"template":1,"articleCount":1,"articles":)" + std::string(100000, '[') +
                   std::string(100000, ']') + "}";
    MISMessagePacket push;
    push.appendLong(sessiontest::kTeacherId);
    push.appendByte(1);
    item.write(push);
    reply(0x2103, 0, push.data());
    // Compares the content as a whole, so the item is stored exactly as it was pushed. 32 is the
    // stored number of the news type set on the record above.
    EXPECT_EQ(count("select count(*) from message_table where message_content_type = 32 and message_content = ?",
                    {item.content}),
              1);
    // The first opening uses the conversation as the push left it in memory. The second follows a
    // reload, so the same content is read from the database and parsed again.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        driver.tap(rowLabel("张小雨妈妈"));
        auto chatScreen = std::dynamic_pointer_cast<MISChatViewController>(topScreen());
        ASSERT_NE(chatScreen, nullptr);
        EXPECT_EQ(chat->topic, page->topic);
        driver.back();
        driver.settle();
        ASSERT_EQ(topScreen(), page);
        reload(); // the conversations again from the store, as at the next start
    }
}

TEST_F(MessageListTest, TheEmptyTodayRowItselfOpensNothing) {
    reload();
    // Taps the row's text and not its button. The row is a placeholder without a conversation, so
    // selecting it must leave the stack at one page.
    driver.tap(Driver::byText("今天还没有消息噢，您要发一条吗？"));
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(MessageListTest, FavouritesAreCheckedReplayedAndOpenedInBrowseMode) {
    // The final 4 marks the folder as having a rename the server has not yet heard of. It is the
    // value the second request below carries in its first byte.
    store->insertFavoriteInfoWithFavoriteId(88, "家长会", false, 4);
    // Leaves the shared manager in another mode on purpose. Opening from the menu has to set it
    // back, or a tap on a folder would be taken as the target of a move.
    MISFavoriteManager::manager()->favoriteAction = MISFavoriteManager::kActionMoveMessages;
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonFuction"));
    driver.tap(Driver::byText("收藏夹").within(page->popViewController()->view()));
    // Waits for both requests before reading them by position: the check has to go out ahead of
    // the replayed change.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1227) >= 2; }));
    const auto requests = server->requestsWithCode(0x1227);
    EXPECT_EQ(requests[0].body()->readByte(), 1); // the check
    EXPECT_EQ(requests[1].body()->readByte(), 4); // the pending rename, replayed
    auto folders = std::dynamic_pointer_cast<MISFavoriteViewController>(topScreen());
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->title(), "收藏夹");
    EXPECT_TRUE(folders->hidesBottomBarWhenPushed());
    EXPECT_EQ(MISFavoriteManager::manager()->favoriteAction, MISFavoriteManager::kActionOpen);
    EXPECT_EQ(eventsSince(mark), (std::vector<std::string>{"event_interact_Favorite"}));
}

TEST_F(MessageListTest, TheSettingsButtonOpensThePersonalPage) {
    const size_t mark = platform::sdk::Analytics::events().size();
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonSetting"));
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_TRUE(topScreen()->hidesBottomBarWhenPushed());
    EXPECT_EQ(eventsSince(mark), (std::vector<std::string>{"event_setting"}));
}

// ---- Tab switches ---------------------------------------------------------------------------------------

namespace {
// A page that takes part in tab switches: it implements the selection interface and counts the
// calls. The page under test finds out by the type whether a controller answers.
struct AnsweringRoot : UIViewController, MISTabBarSelection {
    int selections = 0;
    void didSelectTabBar() override { ++selections; }
};
} // namespace

TEST_F(MessageListTest, ATabSwitchReachesTheChosenTabsFirstPageWhenItAnswers) {
    auto root = platform::ui::create<AnsweringRoot>();
    auto container = UINavigationController::initWithRootViewController(root);
    auto other = UIViewController::create();
    // Puts a page that does not answer on top of the one that does. The call has to go to the
    // first page of the stack and not to the visible one, or the count would stay at 0.
    container->pushViewController(other, false);
    page->didSelectViewController(*main, container);
    EXPECT_EQ(root->selections, 1);
    // A page that does not answer is left alone; so is a tab that is no navigation stack.
    page->didSelectViewController(*main, UINavigationController::initWithRootViewController(UIViewController::create()));
    // The answering page is handed over by itself, without a navigation stack around it. It is
    // told as well, which takes the count from 1 to 2.
    page->didSelectViewController(*main, root);
    EXPECT_EQ(root->selections, 2);
}

TEST_F(MessageListTest, TheUnusedPagesOpenAsTheyWould) {
    page->showStatementPage();
    driver.settle();
    auto presented = std::dynamic_pointer_cast<UINavigationController>(main->presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->viewControllers().front()->title(), "免责声明");
    // Takes the presented statement away, so that the next call is judged by what it opens itself.
    main->dismissViewControllerAnimated(false);
    driver.settle();

    // With the statement marked as hidden, the same call skips it and goes on to the safety page,
    // which is pushed onto the tab's stack and not presented.
    setting->setIsHidenSafeStatement(true);
    page->showStatementPage();
    driver.settle();
    EXPECT_EQ(topScreen()->title(), "安全使用");
    setting->setIsHidenSafeStatement(false);

    setting->hasSafeNotice = true;
    page->goSafePage(); // no school: nothing
    // The notice mark is cleared when the safety page is opened. Still being set shows that the
    // call stopped early because there was no school to open it for.
    EXPECT_TRUE(setting->hasSafeNotice.get());
    auto school = std::make_shared<SchoolEcCodeInfo>();
    school->schoolname = "阳光实验小学";
    setting->ecCodeInfos = {school};
    page->goSafePage(); // one school: straight on
    EXPECT_FALSE(setting->hasSafeNotice.get());
    // The previous call cleared the mark, so it is set again; otherwise the last check would hold
    // before a school was picked.
    setting->hasSafeNotice = true;
    // With more than one school the user has to choose. The two schools take the buttons 0 and 1,
    // which puts 取消 at index 2, and picking 0 goes on with the first school.
    setting->ecCodeInfos = {school, school};
    page->goSafePage();
    driver.settle();
    ASSERT_TRUE(driver.topSheet());
    EXPECT_EQ(driver.topSheet()->title(), "选择学校");
    EXPECT_EQ(driver.topSheet()->buttonTitleAtIndex(2), "取消");
    driver.pickButton(0);
    EXPECT_FALSE(setting->hasSafeNotice.get());
}
