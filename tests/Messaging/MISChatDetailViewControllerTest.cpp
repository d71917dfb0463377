// The chat details page and the rename page, over the real chat data, store and session
// against the fake message server: what each kind of conversation shows, the member
// grid, pinning, clearing, deleting, saving as a contact group and renaming.
#include "Messaging/ChatScreenTestSupport.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Contacts/MISContactGridsViewController.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Messaging/Chat/MISChatDetailLayout.h"
#include "Messaging/Chat/MISChatDetailViewController.h"
#include "Messaging/Chat/MISModifyTopicTitleViewController.h"
#include "Messaging/MISMessageViewController.h"
#include "Messaging/Sessions/MISTopicCell.h"
#include "Shell/XButton.h"
#include "support/WaitProbe.h"

#include "Core/Utils.h"
#include "Protocol/MISRequestWait.h"

#include "Platform/Bundle.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITextField.h"

#include <gtest/gtest.h>

namespace {

using namespace chatscreentest;
using namespace platform::ui;
using sessiontest::bytesOf;

// Drives the chat details page and its rename page through taps on a real navigation stack, then
// checks the result in the rows on screen, the store's tables and the requests the fake server
// received. A test makes a conversation with one of the topic helpers, hands it to openDetails,
// which makes it the handler's current topic and pushes the page, and then acts through the
// driver. Work on the connection is asynchronous, so the save tests wait with runUntil before they
// reply, and use settleIO before they claim that nothing was sent. The fixture holds the page in
// details, so a test about a page that is gone must reset that pointer too.
class ChatDetailTest : public ChatScreenFixture {
protected:
    void SetUp() override {
        ChatScreenFixture::SetUp();
        // The save request carries relation ids, not contact ids, so both parents get one of their
        // own here. Both entries must already be in the cache, as each lookup is dereferenced at
        // once.
        contacts->contactCache[kPresetParent]->contactRelaID = 1005;
        contacts->contactCache[kOwnParent]->contactRelaID = 1006;
    }

    // A stored one-contact conversation with one message.
    std::shared_ptr<MISTopic> personTopic(int64_t contactId, const std::string& title) {
        // The topic is saved before its message is added, because addText copies the topic's
        // mTopicId into the message and the id has to be settled by then.
        auto t = MISTopic::initWithReceiverId(contactId, MISTopicReceiverType::Contact);
        t->mTopicTilte = title;
        chat->saveTopic(t);
        addText(t, "你好");
        return t;
    }
    // A stored several-contact conversation with one message.
    std::shared_ptr<MISTopicMulti> severalTopic(std::vector<int64_t> members, const std::string& title) {
        // There is no single receiver, so the receiver id is -1 and the members carry the
        // conversation. Saving it as a contact group later replaces the -1 with the group's id.
        auto t = MISTopicMulti::initWithReceiverId(-1, std::move(members));
        t->mTopicTilte = title;
        chat->saveTopic(t);
        addText(t, "大家好");
        return t;
    }
    // The class conversation of the fixture's class.
    std::shared_ptr<MISTopicGroup> classTopic(const std::vector<int64_t>& members) {
        // The class goes into the contacts before the topic that names it by kClassId as its
        // receiver.
        addClass(members);
        auto t = MISTopicGroup::initWithReceiverId(kClassId, MISTopicReceiverType::Class);
        t->mTopicTilte = "三年级二班";
        chat->saveTopic(t);
        addText(t, "明天春游");
        return t;
    }
    // Adds a message through the chat data directly, without the chat screen, with the teacher as
    // its sender. The topic must be saved first, since the message is tied to it by mTopicId
    // alone.
    void addText(const std::shared_ptr<MISTopic>& t, const std::string& text) {
        auto message = MISMessage::create();
        message->mSenderId = sessiontest::kTeacherId;
        message->mType = MISMessageContentType::Text;
        message->mContent = text;
        message->mTopicId = t->mTopicId;
        chat->addMessage(message, t, false);
    }
    // Persons 101, 102, … as parents the contacts know.
    std::vector<int64_t> parents(int64_t count) {
        // The numbering starts at 101 on every call, so a second call yields the same persons
        // again. A count of 0 gives an empty list, which the grid's "None" case uses.
        std::vector<int64_t> ids;
        for (int64_t i = 0; i < count; ++i) {
            const int64_t id = 101 + i;
            // The relation id is the contact id plus 1000, so person 101 has 1101 and the two
            // kinds of id cannot be mistaken for each other.
            addParent(id, "家长" + std::to_string(id), false)->contactRelaID = 1000 + id;
            ids.push_back(id);
        }
        return ids;
    }

    // The details page of the conversation, pushed as the chat screen does.
    std::shared_ptr<MISChatDetailViewController> openDetails(const std::shared_ptr<MISTopic>& t) {
        // The current topic is set before the page is made: create() takes no argument, and the
        // page picks up its conversation from the handler.
        chat->topic = t;
        details = MISChatDetailViewController::create();
        // The flag has to be set before the push, since the navigation stack reads it while
        // pushing.
        details->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(details, false);
        driver.settle();
        return details;
    }
    // Reads the page's section data rather than its cells, so rows scrolled out of sight count as
    // well. The sections are flattened in order, and the avatar grid row appears as an empty
    // title.
    std::vector<std::string> rowTitles() const {
        std::vector<std::string> titles;
        for (const auto& section : details->sections)
            for (const auto& row : section.items) titles.push_back(row.title);
        return titles;
    }
    // Finds the avatars by their class alone, so a count is right as long as no other row in the
    // table holds an XButton. They come in member order, which lets tests address a member by
    // index.
    std::vector<std::shared_ptr<UIView>> avatarButtons() {
        return driver.all(Driver::byKind<XButton>().within(details->table()));
    }
    // Looked up anew on each call, so a test reads the switch now on screen and not one from a
    // cell that has since been replaced.
    std::shared_ptr<UISwitch> pinSwitch() { return driver.get<UISwitch>(Driver::byKind<UISwitch>()); }
    // The toast with the text is on screen.
    bool toastShows(const std::string& text) { return driver.query(Driver::byText(text)) != nullptr; }
    // The page's save was lost: its wait ended, it says so, and no wait is left on screen.
    void expectSaveLostAndSaidSo() {
        // The driver settles inside the condition so that the page can handle the lost answer
        // between two checks. A failed assertion here leaves just this helper, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return !details->isSaving();
        }));
        EXPECT_TRUE(toastShows(MISChatDetailViewController::kSaveLostText)) << driver.snapshot();
        EXPECT_TRUE(testsupport::busySigns(*window).empty());
    }
    // The page's save was answered: the alert says so, its wait ended with nothing left on
    // screen, and no failure is said after it.
    void expectSavedAndSaidSo() {
        // This helper does not wait for the answer, so the caller must have delivered the reply
        // before. The alert is asserted first because the next line dereferences it.
        ASSERT_TRUE(driver.topAlert());
        EXPECT_EQ(driver.topAlert()->message(), "对话已保存至通讯录");
        EXPECT_FALSE(details->isSaving());
        EXPECT_TRUE(testsupport::busySigns(*window).empty());
        // Whatever is still queued runs before the absence of the failure toast is checked; a
        // toast posted late would otherwise go unnoticed.
        drain();
        EXPECT_FALSE(toastShows(MISChatDetailViewController::kSaveLostText)) << "the save is done, not lost";
    }
    // Other conversations pinned, as many as asked.
    void pinOthers(int64_t count) {
        // Each pin must succeed, or the tests would start from a different number of pinned
        // conversations than they name. The assertion ends the helper at the first one refused.
        for (int64_t id : parents(count)) ASSERT_TRUE(chat->setTopicTop(personTopic(id, "家长" + std::to_string(id))));
    }

    // A strong reference: a page popped from the stack lives on until this is reset or replaced by
    // the next openDetails.
    std::shared_ptr<MISChatDetailViewController> details;
};

// ---- What each kind shows -----------------------------------------------------------------------------------

TEST_F(ChatDetailTest, AOneContactChatShowsItsAvatarPinAndClearRowsAndTheDeleteChatButton) {
    openDetails(personTopic(kPresetParent, "张小雨妈妈"));
    EXPECT_EQ(details->title(), "聊天详情");
    EXPECT_TRUE(details->isPersonalType);
    ASSERT_EQ(details->sections.size(), 3u);
    EXPECT_EQ(details->sections[0].items.at(0).contentType, MISChatDetailViewController::kChatDetailRowGrid);
    // Three titles over three sections: one row each, with the empty title standing for the grid.
    // A one-contact chat has neither a name row nor a save row.
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"", "置顶聊天", "清空聊天记录"}));
    EXPECT_EQ(avatarButtons().size(), 1u);
    EXPECT_TRUE(driver.query(Driver::byText("张小雨妈妈").within(details->table())));
    EXPECT_TRUE(driver.query(Driver::byText("置顶聊天")));
    EXPECT_TRUE(driver.query(Driver::byText("清空聊天记录")));
    EXPECT_TRUE(driver.query(Driver::byText("删除聊天")));
    EXPECT_FALSE(pinSwitch()->isOn());
    // The footer: W × 60, its button 10 in and 11 down.
    auto footer = details->footerView();
    EXPECT_EQ(footer->frame().size, (CGSize{375, 60}));
    ASSERT_EQ(footer->subviews().size(), 1u);
    // The width is 375 less 10 on both sides, and 11 + 38 + 11 fills the height of 60, so the
    // button sits in the middle of the footer.
    EXPECT_EQ(footer->subviews()[0]->frame(), (CGRect{{10, 11}, {355, 38}}));
}

// Both refusals are checked for what they leave undone as well as for their text: no rename page
// is pushed, no request goes out and no hand-over group is left in currentContact.
TEST_F(ChatDetailTest, AClassIsANoticeWhoseNameIsKeptAndWhichIsInTheContactsAlready) {
    openDetails(classTopic({kPresetParent, kOwnParent, 7, 8, 9, 10}));
    EXPECT_EQ(details->title(), "通知详情");
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"通知名称", "", "保存到通讯录", "置顶通知", "清空通知记录"}));
    // Six members stay under the grid's limit of eight, so all are drawn and the titles above hold
    // no all-members row.
    EXPECT_EQ(avatarButtons().size(), 6u);
    EXPECT_TRUE(driver.query(Driver::byText("删除通知")));

    driver.tapCell(Driver::byText("通知名称"));
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->message(), "您不能修改预设班级的名称");
    driver.pickButton("确定");
    EXPECT_EQ(stack->topViewController(), details);

    driver.tapCell(Driver::byText("保存到通讯录"));
    EXPECT_TRUE(toastShows("通讯录中已存在此通知"));
    // Gives a request sent by mistake the time to reach the server; without it the count of 0
    // would hold simply because it was read too early.
    settleIO();
    EXPECT_EQ(server->requestCount(0x1225), 0u);
    EXPECT_EQ(contacts->currentContact, nullptr);
}

// The long text enters twice, as a member's name and as the conversation's title, so a single page
// shows the shortening in all the places that draw it.
TEST_F(ChatDetailTest, AMemberNameAndATitleOf64KBShowOneLineOfTheirStart) {
    std::string name = "A";
    // Each of these characters takes three bytes in UTF-8, so the name is 1 + 21800 × 3 = 65401
    // bytes, just under 64 KB. The leading A shifts them, so a cut after a multiple of three bytes
    // would land inside a character.
    for (size_t i = 0; i < 21800; ++i) name += "张";
    addParent(201, name, false)->contactRelaID = 1201;
    openDetails(severalTopic({201, kOwnParent}, name));
    // The expected text comes from the same helper and length constant as the page's, so this test
    // pins where the shortening applies and not how long the result is.
    const std::string shown = Utils::shownText(name, Utils::kShownLineLength);
    // The member's name under its avatar, the name row and the save row.
    EXPECT_EQ(driver.all(Driver::byText(shown).within(details->table())).size(), 3u) << driver.snapshot();
    EXPECT_TRUE(driver.all(Driver::byText(name)).empty());
}

// One member count and the grid it must give. The heights hold for the fixture's own screen width
// and system version, which this suite leaves unchanged.
struct ChatDetailGridCase {
    const char* name;
    int64_t members;
    // Whether a row with the full member count stands above the grid; it is expected once there
    // are more members than the grid draws.
    bool allMembersRow;
    size_t avatars;
    double height; // at W 375 on system 9.3: rows of (375 − 20) / 4 + 30, indents of 8
};

// GoogleTest uses this to print the parameter in its messages; without it the struct would be
// shown as raw bytes.
void PrintTo(const ChatDetailGridCase& c, std::ostream* os) { *os << c.name; }

class ChatDetailGridTest : public ChatDetailTest, public ::testing::WithParamInterface<ChatDetailGridCase> {};

// Checks the row titles, the avatars drawn and both ways of asking for the height against one
// another, then follows the all-members row where there is one.
TEST_P(ChatDetailGridTest, TheGridDrawsEightAvatarsAtMostAndTheAllMembersRowLeadsToTheRest) {
    const auto& c = GetParam();
    auto t = severalTopic(parents(c.members), "家长101等");
    openDetails(t);
    const auto titles = rowTitles();
    const std::string allRow = "查看全部成员(" + std::to_string(c.members) + "人)";
    // Whole titles are compared, so the row must carry the real member count, such as 9, and not
    // the eight that are drawn.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), allRow), c.allMembersRow ? 1 : 0);
    EXPECT_EQ(avatarButtons().size(), c.avatars);
    EXPECT_DOUBLE_EQ(details->heightForLayoutCell(), c.height);
    // The grid is in section 1, after the name row's section. With nine members the all-members
    // row takes row 0 and pushes the grid to row 1; with eight the grid is row 0 itself.
    EXPECT_DOUBLE_EQ(*details->heightForRowAtIndexPath(*details->table(), NSIndexPath{1, c.allMembersRow ? 1 : 0}),
                     c.height);
    // Without the all-members row there is nothing to tap, so the rest of the test does not apply.
    if (!c.allMembersRow) return;
    driver.tapCell(Driver::byText(allRow));
    auto grid = std::dynamic_pointer_cast<MISContactGridsViewController>(stack->topViewController());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->topic(), t);
    EXPECT_EQ(grid->title(), "家长101等");
    EXPECT_TRUE(grid->hidesBottomBarWhenPushed());
}

// A grid row is (375 − 20) / 4 + 30 = 118.75 high, and n rows have n + 1 indents around them.
// Eight members give 237.5 + 24 = 261.5, one gives 118.75 + 16 = 134.75, and none leaves a single
// indent of 8. Nine is as high as eight because the ninth member is not drawn.
INSTANTIATE_TEST_SUITE_P(Members, ChatDetailGridTest,
                         ::testing::Values(ChatDetailGridCase{"Eight", 8, false, 8, 2 * 118.75 + 3 * 8},
                                           ChatDetailGridCase{"Nine", 9, true, 8, 2 * 118.75 + 3 * 8},
                                           ChatDetailGridCase{"Five", 5, false, 5, 2 * 118.75 + 3 * 8},
                                           ChatDetailGridCase{"One", 1, false, 1, 118.75 + 2 * 8},
                                           ChatDetailGridCase{"None", 0, false, 0, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// One system version and the grid measures expected at a screen width of 320.
struct ChatDetailGeometryCase {
    const char* name;
    const char* systemVersion;
    // The side of the square avatar, the height of a whole grid row with the name under the
    // avatar, and the gap used both around and between the avatars.
    double avatar, row, indent;
};

void PrintTo(const ChatDetailGeometryCase& c, std::ostream* os) { *os << c.name; }

class ChatDetailGeometryTest : public ChatDetailTest, public ::testing::WithParamInterface<ChatDetailGeometryCase> {};

// Checks the three measures by themselves first and then the frames built from them, so a failure
// shows whether a measure or its use is off.
TEST_P(ChatDetailGeometryTest, TheGridMeasuresFollowTheScreenWidthAndTheSystemVersion) {
    const auto& c = GetParam();
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {320, 480}});
    // Width and version are set before anything is measured: the layout functions take no
    // arguments and read both from the platform. A cell built earlier would keep the frames of the
    // old screen.
    platform::Device::setSystemVersion(c.systemVersion);
    EXPECT_DOUBLE_EQ(kChatDetailLayoutCellAvatarImageSize(), c.avatar);
    EXPECT_DOUBLE_EQ(kChatDetailLayoutCellAvatarSizeHeight(), c.row);
    EXPECT_DOUBLE_EQ(kChatDetailLayoutCellAvatarIndent(), c.indent);

    // Five members: four in the first row, the fifth under the first.
    chat->topic = severalTopic(parents(5), "家长101等");
    // The page is not pushed here; it is asked for the grid cell directly, which makes the frames
    // independent of the table around it.
    auto page = MISChatDetailViewController::create();
    auto cell = page->layoutCellWithReuseIdentifier("ChatDetailCellId1");
    std::vector<CGRect> frames;
    // The cell also holds the pictures and the name labels, so the buttons are picked out by
    // class.
    for (const auto& v : cell->contentView()->subviews())
        if (std::dynamic_pointer_cast<XButton>(v)) frames.push_back(v->frame());
    ASSERT_EQ(frames.size(), 5u);
    // The distance from one avatar to the next. On system 9 it is 78, so the fourth starts at 8 +
    // 3 × 78 = 242 and the fifth, one row down, at y = 8 + 105 + 8 = 121. On system 6 it is 74,
    // and the same sums give 226 and 108.
    const double step = c.avatar + c.indent;
    EXPECT_EQ(frames[0], (CGRect{{c.indent, c.indent}, {c.avatar, c.avatar}}));
    EXPECT_EQ(frames[3], (CGRect{{c.indent + 3 * step, c.indent}, {c.avatar, c.avatar}}));
    EXPECT_EQ(frames[4], (CGRect{{c.indent, c.indent + c.row + c.indent}, {c.avatar, c.avatar}}));
    // Two rows and three indents: 2 × 105 + 24 = 234 on systems 7 and 9, and 2 × 100 + 12 = 212 on
    // system 6.
    EXPECT_DOUBLE_EQ(page->heightForLayoutCell(), 2 * c.row + 3 * c.indent);
}

// 6.1 and 7.0 stand on the two sides of the change in measures, and 9.3 shows that the newer
// values stay. Four avatars and five indents fill 280 + 40 = 320 on the newer systems, and 280 +
// 20 = 300 on system 6.
INSTANTIATE_TEST_SUITE_P(Width320, ChatDetailGeometryTest,
                         ::testing::Values(ChatDetailGeometryCase{"System9", "9.3", 70, 105, 8},
                                           ChatDetailGeometryCase{"System7", "7.0", 70, 105, 8},
                                           ChatDetailGeometryCase{"System6", "6.1", 70, 100, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Puts a known and an unknown member side by side in one grid, so that the picture, name, spoken
// label and tap of the one can be held against those of the other.
TEST_F(ChatDetailTest, AMemberTheContactsDoNotKnowHasTheDefaultPictureAndNoName) {
    // Holds image loads back, so the known member's placeholder can still be seen and her request
    // is still pending when it is looked for.
    ImageLoader::setHoldsLoads(true);
    // The two picture addresses share one string with a # between them; the grid is expected to
    // ask for the second, the small one.
    contacts->contactCache[kPresetParent]->avatarAdress = "http://a/big.jpg#http://a/small.jpg";
    openDetails(severalTopic({kPresetParent, 999}, "张小雨妈妈等"));
    auto buttons = avatarButtons();
    ASSERT_EQ(buttons.size(), 2u);
    // Pictures and names are siblings of the buttons, not their children, so they are gathered
    // from the common parent view, in member order.
    auto cell = buttons[0]->superview();
    std::vector<std::shared_ptr<UIImageView>> pictures;
    std::vector<std::string> names;
    for (const auto& v : cell->subviews()) {
        if (auto image = std::dynamic_pointer_cast<UIImageView>(v)) pictures.push_back(image);
        if (auto label = std::dynamic_pointer_cast<UILabel>(v)) names.push_back(label->text());
    }
    ASSERT_EQ(pictures.size(), 2u);
    // The unknown member still gets a label, an empty one, so names and avatars stay paired by
    // index.
    EXPECT_EQ(names, (std::vector<std::string>{"张小雨妈妈", ""}));
    EXPECT_EQ(pictures[1]->image()->name(), "Avatar_default_small");
    EXPECT_EQ(pictures[1]->layer().cornerRadius, 5);
    // The known member's small avatar is asked for, the placeholder shown meanwhile.
    EXPECT_EQ(pictures[0]->image()->name(), "Avatar_default_small");
    const auto pending = ImageLoader::pendingURLs();
    EXPECT_NE(std::find(pending.begin(), pending.end(), "http://a/small.jpg"), pending.end());

    // Each avatar is spoken as the name under it.
    EXPECT_EQ(buttons[0]->accessibilityLabel(), "张小雨妈妈");
    EXPECT_EQ(buttons[1]->accessibilityLabel(), "");
    // The unknown member's avatar takes no tap; the known one's opens her profile.
    EXPECT_FALSE(std::static_pointer_cast<XButton>(buttons[1])->isEnabled());
    driver.tap(buttons[0]);
    auto profile = std::dynamic_pointer_cast<MISContactDetailViewController>(stack->topViewController());
    ASSERT_NE(profile, nullptr);
    // Compares the pointers: the profile must hold the contact object of the cache itself, not
    // another one with the same data.
    EXPECT_EQ(profile->contact(), contacts->contactCache[kPresetParent]);
    EXPECT_TRUE(profile->hidesBottomBarWhenPushed());
}

// The account is given no picture address, so the test sees the placeholder alone; the parent next
// to it shows that the choice is made per member.
TEST_F(ChatDetailTest, APublicAccountMemberHasThePublicPlaceholder) {
    auto account = MISContactPublic::create();
    account->contactID = 700;
    account->alias = "阳光校园资讯";
    contacts->contactCache[700] = account;
    openDetails(severalTopic({700, kPresetParent}, "阳光校园资讯等"));
    std::vector<std::string> pictures;
    for (const auto& v : avatarButtons().at(0)->superview()->subviews())
        if (auto image = std::dynamic_pointer_cast<UIImageView>(v)) pictures.push_back(image->image()->name());
    EXPECT_EQ(pictures, (std::vector<std::string>{"Public", "Avatar_default_small"}));
}

// ---- Pinning ---------------------------------------------------------------------------------------------------

TEST_F(ChatDetailTest, AFourthPinIsRefusedWithTheToastOfItsKindAndTheSwitchGoesBackOff) {
    // Both kinds run in one test on the same store, so the end of each pass has to undo its pins,
    // its toast and its page for the next one.
    for (bool personal : {false, true}) {
        SCOPED_TRACE(personal ? "chat" : "notice");
        pinOthers(3);
        auto t = personal ? personTopic(kPresetParent, "张小雨妈妈")
                          : std::static_pointer_cast<MISTopic>(severalTopic({kPresetParent, kOwnParent}, "张小雨妈妈等"));
        openDetails(t);
        driver.toggle(pinSwitch());
        EXPECT_TRUE(toastShows(personal ? "最多能置顶三条会话" : "最多能置顶三条通知"));
        EXPECT_FALSE(t->isTop);
        EXPECT_FALSE(pinSwitch()->isOn());
        // The refused pin must not have pushed out one of the three that were there.
        EXPECT_EQ(chat->topTopics().size(), 3u);
        advance(2); // the toast leaves
        driver.back();
        // Unpinning one of the three makes room.
        chat->removeTopTopic(chat->topTopics().front());
        // All three go, not just one, so that the next pass can pin its own three. The list is
        // fetched afresh each time because the removal before has shortened it.
        chat->removeTopTopic(chat->topTopics().front());
        chat->removeTopTopic(chat->topTopics().front());
    }
}

// Pins the page's own conversation first and two others after it, so that the unpinning happens
// with the limit of three reached, where a check made for both directions would refuse it.
TEST_F(ChatDetailTest, PinningAndUnpinningAlwaysWorkWithRoomLeft) {
    auto t = personTopic(kPresetParent, "张小雨妈妈");
    openDetails(t);
    driver.toggle(pinSwitch());
    EXPECT_TRUE(t->isTop);
    // The helper returns the first value the query yields, so here it reads the stored flag and
    // not a number of rows.
    EXPECT_EQ(count("select topic_is_top from topic_table where topic_id = ?", {t->mTopicId}), 1);
    EXPECT_FALSE(toastShows("最多能置顶三条会话"));
    pinOthers(2); // three pinned now: unpinning still works
    driver.toggle(pinSwitch());
    EXPECT_FALSE(t->isTop);
    EXPECT_EQ(count("select topic_is_top from topic_table where topic_id = ?", {t->mTopicId}), 0);
    EXPECT_FALSE(toastShows("最多能置顶三条会话"));
}

// ---- Clearing and deleting -------------------------------------------------------------------------------------

TEST_F(ChatDetailTest, ClearingAsksFirstThenEmptiesTheHistoryAndThePageStays) {
    auto t = severalTopic({kPresetParent, kOwnParent}, "张小雨妈妈等");
    // A second message makes it two, so the counts below show that the whole history goes and not
    // just the last message.
    addText(t, "第二条");
    openDetails(t);
    driver.tapCell(Driver::byText("清空通知记录"));
    auto sheet = driver.topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "确定要清空通知记录吗？");
    // The page puts up two kinds of sheet, for clearing and for deleting, and the tag is checked
    // so that an answer is tied to the right one.
    EXPECT_EQ(sheet->tag(), MISChatDetailViewController::kClearSheetTag);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "确定");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    driver.pickButton("取消");
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {t->mTopicId}), 2);
    // The messages are kept twice, in the store and in the topic's own list; cancelling must leave
    // both alone, and confirming must empty both.
    EXPECT_EQ(t->mMsgs.size(), 2u);

    driver.tapCell(Driver::byText("清空通知记录"));
    driver.pickButton("确定");
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {t->mTopicId}), 0);
    EXPECT_TRUE(t->mMsgs.empty());
    EXPECT_EQ(stack->topViewController(), details);
}

// The chat the details were opened from, and the conversation list under it, drop what
// was cleared: the clearing is announced.
TEST_F(ChatDetailTest, ClearedMessagesLeaveTheChatBelowAndTheConversationList) {
    auto t = severalTopic({kPresetParent, kOwnParent}, "张小雨妈妈等");
    addText(t, "第二条");
    auto list = std::dynamic_pointer_cast<MISMessageViewController>(stack->viewControllers().front());
    ASSERT_NE(list, nullptr);
    // The conversation was saved behind the list's back, so the list is told to take it in before
    // its row is looked for.
    list->updateUI();
    driver.settle();
    // Finds the conversation's row among the visible cells. It is called anew after each change,
    // as the table may use another cell by then, and it gives null when no visible cell shows the
    // topic.
    auto rowOfTopic = [&] {
        std::shared_ptr<MISTopicCell> row;
        for (const auto& cell : list->table()->visibleCells())
            if (auto c = std::dynamic_pointer_cast<MISTopicCell>(cell); c && c->topic() == t) row = c;
        return row;
    };
    ASSERT_NE(rowOfTopic(), nullptr);
    ASSERT_EQ(rowOfTopic()->messageLabel()->text(), "第二条");
    openTopic(t);
    ASSERT_EQ(screen->messageItems().size(), 2u);
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonDetail"));
    // The page is taken from the stack and not opened by openDetails, because this test needs the
    // chat screen lying under it, as when the user comes that way.
    details = std::dynamic_pointer_cast<MISChatDetailViewController>(stack->topViewController());
    ASSERT_NE(details, nullptr);

    driver.tapCell(Driver::byText("清空通知记录"));
    driver.pickButton("确定");
    driver.settle();
    // The chat screen is still covered by the details page here, so it must have emptied itself on
    // the announcement and not on coming back into view.
    EXPECT_TRUE(screen->messageItems().empty());
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 0);
    // Back on the list, the conversation's row shows no preview.
    driver.back();
    // The first step back leaves the details page and the second the chat, which brings the list
    // to the top.
    driver.back();
    ASSERT_EQ(stack->topViewController(), list);
    auto row = rowOfTopic();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->messageLabel()->text(), "");
}

TEST_F(ChatDetailTest, DeletingAsksFirstThenDropsTheConversationAsksTheServerAndEndsAtTheList) {
    auto t = personTopic(kPresetParent, "张小雨妈妈");
    // Stores a sync session for the conversation under index 77 before the page opens, so the
    // conversation being deleted has a session record as well as its topic and message rows.
    auto info = SessionInfo::create();
    info->userId = sessiontest::kTeacherId;
    info->sessionIndex = 77;
    info->sessionType = 0;
    info->topicId = t->mTopicId;
    store->insertMessageSyncSessionWithSessionInfo(info);
    openDetails(t);

    driver.tap(Driver::byText("删除聊天"));
    ASSERT_TRUE(driver.topSheet());
    EXPECT_EQ(driver.topSheet()->title(), "确定要删除聊天吗？");
    EXPECT_EQ(driver.topSheet()->tag(), MISChatDetailViewController::kDeleteSheetTag);
    driver.pickButton("取消");
    // Cancelling leaves the stored conversation and the page as they were, so the second tap below
    // starts from the same state.
    EXPECT_EQ(count("select count(*) from topic_table where topic_id = ?", {t->mTopicId}), 1);
    EXPECT_EQ(stack->topViewController(), details);

    driver.tap(Driver::byText("删除聊天"));
    driver.pickButton("确定");
    // The request leaves asynchronously, so the test waits for it before it looks at the tables
    // and at the stack, where just the root list may remain.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x211B) == 1; }));
    EXPECT_EQ(count("select count(*) from topic_table where topic_id = ?", {t->mTopicId}), 0);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {t->mTopicId}), 0);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

// ---- Saving as a contact group -----------------------------------------------------------------------------

TEST_F(ChatDetailTest, SavingSendsTheTitleAndTheKnownMembersRelationIdsAndTheReplyTurnsThePageToTheGroup) {
    // The member the contacts do not know stands in the middle, which shows that skipping it
    // neither stops the walk nor changes the order of the others.
    auto t = severalTopic({kOwnParent, 999, kPresetParent}, "李爸爸等");
    // The answer is prepared before the tap, so the server replies by itself as soon as the
    // request comes in. The number it carries, 88, becomes the id of the new group.
    server->answer(0x1225, 0x1226, 0, bytesOf([](MISMessagePacket& p) { p.appendLong(88); }));
    openDetails(t);
    driver.tapCell(Driver::byText("保存到通讯录"));

    // The hand-over group: the known members' contacts, in member order.
    auto group = std::dynamic_pointer_cast<MISContactGroupCustom>(contacts->currentContact);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->groupName, "李爸爸等");
    EXPECT_EQ(group->users, (std::vector<std::shared_ptr<MISContactUser>>{contacts->contactCache[kOwnParent],
                                                                          contacts->contactCache[kPresetParent]}));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 1; }));
    auto body = server->requestsWithCode(0x1225).front().body();
    // Reading consumes the body, so these reads must follow the order on the wire: the title, the
    // number of members, then one relation id for each. The count is 2 and not 3, as the unknown
    // member has no relation id to send.
    EXPECT_EQ(body->readUTF8String(), "李爸爸等");
    ASSERT_EQ(body->readInt(), 2);
    EXPECT_EQ(body->readLong(), 1006);
    EXPECT_EQ(body->readLong(), 1005);

    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return driver.topAlert() != nullptr;
    }));
    EXPECT_EQ(driver.topAlert()->message(), "对话已保存至通讯录");
    driver.pickButton("确定");
    // The group, with the two contacts, and the page on the group's conversation.
    auto saved = contacts->getGroup(88);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->users.size(), 2u);
    ASSERT_NE(details->topic, t);
    // The page holds a new topic object, but under the old id, so the messages stored under that
    // id still belong to the conversation.
    EXPECT_EQ(details->topic->mTopicId, t->mTopicId);
    EXPECT_EQ(details->topic->mReceiverType, MISTopicReceiverType::Group);
    EXPECT_EQ(details->title(), "通知详情");
    // Saved once: the row now answers that it is there.
    driver.tapCell(Driver::byText("保存到通讯录"));
    EXPECT_TRUE(toastShows("通讯录中已存在此通知"));
    settleIO();
    EXPECT_EQ(server->requestCount(0x1225), 1u);
}

// Changes the handler's current topic between the request and its answer. A conversion that read
// the current topic when the answer came would turn the parent's chat into the group.
TEST_F(ChatDetailTest, TheSaveAnswerConvertsTheConversationItWasAskedForNotAChatOpenedSince) {
    auto several = severalTopic({kOwnParent, kPresetParent}, "李爸爸等");
    auto person = personTopic(kPresetParent, "张小雨妈妈");
    openDetails(several);
    driver.tapCell(Driver::byText("保存到通讯录"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 1; }));
    // Before the answer the teacher goes back to the list and opens the parent's chat.
    stack->popToRootViewControllerAnimated(false);
    driver.settle();
    openContact(kPresetParent);
    // Confirms that the other chat is current before the reply is sent; otherwise the test would
    // pass without trying what it is about.
    ASSERT_EQ(chat->topic.get()->mTopicId, person->mTopicId);

    // Sent by hand at this point, unlike an answer prepared on the server, so the test decides
    // what happens before it arrives.
    reply(0x1226, 0, bytesOf([](MISMessagePacket& p) { p.appendLong(88); }));
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->message(), "对话已保存至通讯录");
    driver.pickButton("确定");
    const std::string kind = "select topic_receiver_type from topic_table where topic_id = ?";
    const std::string receiver = "select topic_receiver_id from topic_table where topic_id = ?";
    // The saved conversation is the new group's; the parent's chat stays hers.
    EXPECT_EQ(count(kind, {several->mTopicId}), 1);
    EXPECT_EQ(count(receiver, {several->mTopicId}), 88);
    EXPECT_EQ(count(kind, {person->mTopicId}), 100);
    EXPECT_EQ(count(receiver, {person->mTopicId}), kPresetParent);
    ASSERT_NE(chat->topic.get(), nullptr);
    EXPECT_EQ(chat->topic.get()->mTopicId, person->mTopicId);
    EXPECT_EQ(chat->topic.get()->mReceiverType, MISTopicReceiverType::Contact);
    ASSERT_NE(contacts->getGroup(88), nullptr);
    EXPECT_EQ(contacts->getGroup(88)->groupName, "李爸爸等");

    // What she writes next goes to her.
    sendText("明天见");
    EXPECT_EQ(sentBody(), oneContactBody(kPresetParent, 1, "明天见", 1));
}

// The save waits under the page's overlay; lost, the overlay goes, the page says so, and
// the conversation stays as it was, to be saved again.
TEST_F(ChatDetailTest, ALostSaveSaysItFailedAndTheNextSaveTakesItsOwnGroup) {
    auto t = severalTopic({kOwnParent, kPresetParent}, "李爸爸等");
    openDetails(t);
    driver.tapCell(Driver::byText("保存到通讯录"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 1; }));
    EXPECT_TRUE(details->isSaving());
    EXPECT_FALSE(testsupport::busySigns(*window).empty()) << "the save shows its wait";

    // The connection ends with the request still unanswered, which is what makes this save a lost
    // one.
    server->closeConnections();
    ASSERT_NO_FATAL_FAILURE(expectSaveLostAndSaidSo());
    // Still 200, the type for several contacts: a lost save must change neither the stored
    // conversation nor the page's topic.
    EXPECT_EQ(count("select topic_receiver_type from topic_table where topic_id = ?", {t->mTopicId}), 200);
    EXPECT_EQ(details->topic, t);
    EXPECT_EQ(driver.topAlert(), nullptr);

    // The reconnect timer is set up asynchronously after the loss, so it has to exist before time
    // is advanced, or the delay would pass with nothing to fire.
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    advance(MISMessageHandler::kReconnectDelay);
    ASSERT_TRUE(runUntil([&] { return session->isConnected(); }));
    // The failure toast of the first save must be off the screen by now, since
    // expectSavedAndSaidSo takes any such toast as a failure of the second.
    advance(2); // the toast goes
    driver.tapCell(Driver::byText("保存到通讯录"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 2; }));
    reply(0x1226, 0, bytesOf([](MISMessagePacket& p) { p.appendLong(88); }));
    ASSERT_NO_FATAL_FAILURE(expectSavedAndSaidSo());
    EXPECT_EQ(details->topic->mReceiverType, MISTopicReceiverType::Group);
}

// The overlay covers the row while a save is out; asked again all the same, the page
// sends no second save and takes the answer of its first.
TEST_F(ChatDetailTest, ASaveAskedAgainWhileOneIsOutSendsNothingMore) {
    auto t = severalTopic({kOwnParent, kPresetParent}, "李爸爸等");
    openDetails(t);
    driver.tapCell(Driver::byText("保存到通讯录"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 1; }));
    // Calls the page directly, since the overlay would keep a tap from reaching the row.
    details->saveToContacts();
    reply(0x1226, 0, bytesOf([](MISMessagePacket& p) { p.appendLong(88); }));
    // Settling after the reply also catches a second save that had been queued behind the first:
    // it would go out now and raise the count to 2.
    settleIO();
    EXPECT_EQ(server->requestCount(0x1225), 1u);
    ASSERT_NO_FATAL_FAILURE(expectSavedAndSaidSo());
}

// A refused save is a save that did not happen: the page says it failed.
TEST_F(ChatDetailTest, ARefusedSaveSaysItFailed) {
    auto t = severalTopic({kOwnParent, kPresetParent}, "李爸爸等");
    openDetails(t);
    driver.tapCell(Driver::byText("保存到通讯录"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 1; }));
    // The status 1 makes this a refusal, where the other replies carry 0. The page is expected to
    // show its own failure text, not the one the server sends.
    reply(0x1226, 1, sessiontest::errorText("创建失败"));
    ASSERT_NO_FATAL_FAILURE(expectSaveLostAndSaidSo());
    EXPECT_EQ(count("select topic_receiver_type from topic_table where topic_id = ?", {t->mTopicId}), 200);
}

// Two conversations saved one after the other, the first page left before its answer:
// the second save waits unsent; each takes its own group. The answer for the page that
// is gone still makes its group (the server made it), but says nothing on screen.
TEST_F(ChatDetailTest, TwoSavesEachTakeTheirOwnGroupAndOnlyThePageStillWaitingSaysSo) {
    auto first = severalTopic({kOwnParent, kPresetParent}, "李爸爸等");
    auto second = severalTopic({kPresetParent, kOwnParent}, "张小雨妈妈等");
    openDetails(first);
    driver.tapCell(Driver::byText("保存到通讯录"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 1; }));
    stack->popToRootViewControllerAnimated(false);
    driver.settle();
    // Watches the page without keeping it alive. Once the stack and the fixture have let go, it
    // must expire, which proves that the save still waiting for its answer does not hold the page.
    std::weak_ptr<MISChatDetailViewController> left = details;
    details.reset();
    ASSERT_TRUE(left.expired());
    openDetails(second);
    driver.tapCell(Driver::byText("保存到通讯录"));
    settleIO();
    EXPECT_EQ(server->requestCount(0x1225), 1u) << "the second save waits for the first";

    const std::string kind = "select topic_receiver_type from topic_table where topic_id = ?";
    const std::string receiver = "select topic_receiver_id from topic_table where topic_id = ?";
    // Answers the first save while the second page is the one on screen, so a mix-up would give
    // group 88 to the wrong conversation.
    reply(0x1226, 0, bytesOf([](MISMessagePacket& p) { p.appendLong(88); }));
    driver.settle();
    EXPECT_EQ(driver.topAlert(), nullptr) << "the page that asked is gone";
    EXPECT_EQ(count(receiver, {first->mTopicId}), 88);
    ASSERT_NE(contacts->getGroup(88), nullptr);
    EXPECT_EQ(contacts->getGroup(88)->groupName, "李爸爸等");
    EXPECT_EQ(count(kind, {second->mTopicId}), 200);
    EXPECT_TRUE(details->isSaving()) << "the second save waits for its own answer";

    // The answer to the first save is what lets the second go out. Requests are counted from the
    // start of the test, so 2 means one from each page.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 2; }));
    auto body = server->requestsWithCode(0x1225).back().body();
    EXPECT_EQ(body->readUTF8String(), "张小雨妈妈等");
    reply(0x1226, 0, bytesOf([](MISMessagePacket& p) { p.appendLong(89); }));
    ASSERT_NO_FATAL_FAILURE(expectSavedAndSaidSo());
    EXPECT_EQ(count(kind, {second->mTopicId}), 1);
    EXPECT_EQ(count(receiver, {second->mTopicId}), 89);
    EXPECT_EQ(count(receiver, {first->mTopicId}), 88);
    // Each conversation ends with its own group, 88 for the first and 89 for the second, although
    // one answer had no page left to receive it.
    EXPECT_EQ(details->topic->mReceiverId, 89);
}

// The server never answers the first of two saves: at its deadline, the kind asked again,
// the connection ends; the second save, never sent on it, goes on the next connection
// once signed in, and its page is answered there; the first conversation stays as it was.
TEST_F(ChatDetailTest, TheFirstOfTwoSavesNeverAnsweredLeavesTheSecondToTheNextConnection) {
    auto first = severalTopic({kOwnParent, kPresetParent}, "李爸爸等");
    auto second = severalTopic({kPresetParent, kOwnParent}, "张小雨妈妈等");
    openDetails(first);
    driver.tapCell(Driver::byText("保存到通讯录"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 1; }));
    stack->popToRootViewControllerAnimated(false);
    driver.settle();
    // The first page is released before the second opens, so the save left without an answer has
    // no page waiting for it.
    details.reset();
    openDetails(second);
    driver.tapCell(Driver::byText("保存到通讯录"));
    settleIO();
    // The next connection signs in.
    server->answer(0x1101, 0x1102, 0, sessiontest::LoginReply{}.body());
    // Lets the whole answer timeout pass and expects the connection not to survive it. The login
    // answer had to be prepared before this, as the session signs in again by itself after
    // reconnecting.
    EXPECT_FALSE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout))
        << "the first save's deadline ends the connection";
    EXPECT_TRUE(details->isSaving()) << "the second save waits for the next connection";
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    // Advances by the timer's own interval, so the wait fits whatever delay the session has chosen
    // for this attempt.
    driver.advance(session->tryTimer()->interval());
    // One request came on the old connection and one on the new. The title checked next shows that
    // the second page's save was sent and not the first one repeated.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1225) == 2; }));
    EXPECT_EQ(server->requestsWithCode(0x1225).back().body()->readUTF8String(), "张小雨妈妈等");
    reply(0x1226, 0, bytesOf([](MISMessagePacket& p) { p.appendLong(89); }));
    ASSERT_NO_FATAL_FAILURE(expectSavedAndSaidSo());
    EXPECT_EQ(count("select topic_receiver_type from topic_table where topic_id = ?", {first->mTopicId}), 200);
    EXPECT_EQ(details->topic->mReceiverId, 89);
}

// With both members unknown there is no relation id to send, so the save ends before the hand-over
// group is made and before any request.
TEST_F(ChatDetailTest, SavingAConversationOfNoKnownMemberSendsNothing) {
    openDetails(severalTopic({998, 999}, "某某等"));
    driver.tapCell(Driver::byText("保存到通讯录"));
    settleIO();
    EXPECT_EQ(server->requestCount(0x1225), 0u);
    EXPECT_EQ(contacts->currentContact, nullptr);
}

// ---- Following the open conversation -------------------------------------------------------------------------

TEST_F(ChatDetailTest, ThePageKeepsItsConversationWhenTheHandlerLetsGoOfIt) {
    auto t = severalTopic({kPresetParent, kOwnParent}, "张小雨妈妈等");
    auto other = personTopic(kOwnParent, "李爸爸");
    openDetails(t);
    // The conversation vanished from the store: the rebuild leaves the handler none.
    store->db()->executeUpdate("delete from topic_table where topic_id = ?", {t->mTopicId});
    chat->loadTopics();
    driver.settle();
    EXPECT_EQ(chat->topic, nullptr);
    EXPECT_EQ(details->topic, t);
    // The title is shown by more than one row, so the query takes the first match.
    EXPECT_TRUE(driver.query(Driver::byText("张小雨妈妈等").within(details->table()).index(0)));
    // Another conversation opened elsewhere is not this page's either.
    chat->topic = other;
    EXPECT_EQ(details->topic, t);
    // The same conversation, made anew under its id, is taken and shown.
    auto again = MISTopicMulti::initWithReceiverId(-1, {kPresetParent});
    // The shared id is what marks the new object as the same conversation; its differing title and
    // members do not count against it.
    again->mTopicId = t->mTopicId;
    again->mTopicTilte = "新名字";
    chat->topic = again;
    EXPECT_EQ(details->topic, again);
    driver.settle();
    EXPECT_EQ(avatarButtons().size(), 2u); // the grid cell is reused as it was built
}

TEST_F(ChatDetailTest, ThePageStopsObservingWhenItGoes) {
    auto t = personTopic(kPresetParent, "张小雨妈妈");
    // Measured before the page opens, since other objects may observe the topic too; the test
    // compares with this number and does not expect zero.
    const size_t before = chat->topic.observerCount();
    openDetails(t);
    EXPECT_EQ(chat->topic.observerCount(), before + 1);
    driver.back();
    // Popping the page is not enough, as the fixture still holds it. Its observer can go once this
    // last reference is dropped.
    details.reset();
    driver.settle();
    EXPECT_EQ(chat->topic.observerCount(), before);
}

// ---- Renaming ---------------------------------------------------------------------------------------------------

class ModifyTopicTitleTest : public ChatDetailTest {
protected:
    // Opens the rename page by its row and returns null if the tap led elsewhere. Tests assert the
    // result first, because field() dereferences the page.
    std::shared_ptr<MISModifyTopicTitleViewController> openRename() {
        topic = severalTopic({kPresetParent, kOwnParent}, "张小雨妈妈等");
        openDetails(topic);
        driver.tapCell(Driver::byText("通知名称"));
        page = std::dynamic_pointer_cast<MISModifyTopicTitleViewController>(stack->topViewController());
        return page;
    }
    std::shared_ptr<UITextField> field() { return page->textField(); }
    void save() { driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonOK")); }

    std::shared_ptr<MISTopic> topic;
    std::shared_ptr<MISModifyTopicTitleViewController> page;
};

// The old name is already in the field, so a test that wants other text has to clear it before
// pasting.
TEST_F(ModifyTopicTitleTest, ThePageOpensWithTheNameInAFocusedField) {
    ASSERT_TRUE(openRename());
    EXPECT_EQ(page->title(), "修改通知名称");
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_EQ(field()->text(), "张小雨妈妈等");
    EXPECT_EQ(field()->placeholder(), "请输入新通知名称");
    EXPECT_EQ(field()->frame(), (CGRect{{10, 0}, {280, 44}}));
    EXPECT_TRUE(field()->isFirstResponder());
    EXPECT_TRUE(driver.keyboardVisible());
}

// A name the page must not accept and the alert it gives for it.
struct TopicTitleRefusedCase {
    const char* name;
    const char* text;
    const char* alert;
};

void PrintTo(const TopicTitleRefusedCase& c, std::ostream* os) { *os << c.name; }

class ModifyTopicTitleRefusedTest : public ModifyTopicTitleTest, public ::testing::WithParamInterface<TopicTitleRefusedCase> {};

// A refusal has to leave four things as they were: the page on top, the topic's title, the stored
// name and the count of rename notifications.
TEST_P(ModifyTopicTitleRefusedTest, ARefusedNameAlertsAndNothingIsStored) {
    ASSERT_TRUE(openRename());
    driver.clear(field());
    driver.paste(field(), GetParam().text);
    save();
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->title(), "提示");
    EXPECT_EQ(driver.topAlert()->message(), GetParam().alert);
    driver.pickButton("确定");
    EXPECT_EQ(stack->topViewController(), page);
    EXPECT_EQ(topic->mTopicTilte, "张小雨妈妈等");
    EXPECT_EQ(count("select count(*) from topic_table where topic_name = ?", {std::string("张小雨妈妈等")}), 1);
    EXPECT_EQ(postedCount(MISNotifyModifyTopicTitle), 0u);
}

// All three stay within the field's ten units, so it is the check on saving that refuses them and
// not the limit while typing. A space between letters gets the same alert as punctuation.
INSTANTIATE_TEST_SUITE_P(Names, ModifyTopicTitleRefusedTest,
                         ::testing::Values(TopicTitleRefusedCase{"Empty", "", "通知名称不能为空"},
                                           TopicTitleRefusedCase{"Space", "a b", "不支持特殊字符"},
                                           TopicTitleRefusedCase{"Punctuation", "班委！", "不支持特殊字符"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pasted text and what the field holds afterwards.
struct TopicTitleLengthCase {
    const char* name;
    const char* pasted;
    const char* left;
};

void PrintTo(const TopicTitleLengthCase& c, std::ostream* os) { *os << c.name; }

class ModifyTopicTitleLengthTest : public ModifyTopicTitleTest, public ::testing::WithParamInterface<TopicTitleLengthCase> {};

TEST_P(ModifyTopicTitleLengthTest, TheFieldHoldsTenUnitsAtMostAndNoLineBreak) {
    ASSERT_TRUE(openRename());
    // With the old name gone the paste has all ten units to itself, so the expected text depends
    // on the pasted one alone.
    driver.clear(field());
    driver.paste(field(), GetParam().pasted);
    EXPECT_EQ(field()->text(), GetParam().left);
}

// Ten characters fit exactly and twelve are cut to ten. A short text with a line break is refused
// whole. The long one has 5 + 1 + 6 = 12 units: dropping the break leaves 11, and the cut leaves
// 10. Cutting first and then dropping the break would leave nine.
INSTANTIATE_TEST_SUITE_P(Pastes, ModifyTopicTitleLengthTest,
                         ::testing::Values(TopicTitleLengthCase{"Twelve", "一二三四五六七八九十甲乙", "一二三四五六七八九十"},
                                           TopicTitleLengthCase{"Ten", "一二三四五六七八九十", "一二三四五六七八九十"},
                                           // The emoji takes units 10 and 11: cut before it.
                                           TopicTitleLengthCase{"EmojiAcrossTheEnd", "一二三四五六七八九😀", "一二三四五六七八九"},
                                           TopicTitleLengthCase{"LineBreak", "班委\n会", ""},
                                           TopicTitleLengthCase{"LongWithLineBreak", "一二三四五\n六七八九十甲", "一二三四五六七八九十"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one good name through each place it must reach: the topic object, its stored row, the
// notification and the details page underneath.
TEST_F(ModifyTopicTitleTest, AGoodNameIsStoredAnnouncedAndShownOnTheDetailsPage) {
    ASSERT_TRUE(openRename());
    driver.clear(field());
    driver.paste(field(), "班委");
    save();
    EXPECT_EQ(topic->mTopicTilte, "班委");
    EXPECT_EQ(count("select count(*) from topic_table where topic_id = ? and topic_name = ?",
                    {topic->mTopicId, std::string("班委")}),
              1);
    // Exactly one notification: the title is announced once for a single save, after the refused
    // names above announced none.
    EXPECT_EQ(postedCount(MISNotifyModifyTopicTitle), 1u);
    EXPECT_EQ(stack->topViewController(), details);
    // The name row is the first row of the first section, and its content must have been rebuilt
    // from the new title by the time the page is back on top.
    EXPECT_EQ(details->sections.at(0).items.at(0).content, "班委");
    EXPECT_TRUE(driver.query(Driver::byText("班委").within(details->table()).index(0)));
}

TEST_F(ModifyTopicTitleTest, DraggingTheTableHidesTheKeyboard) {
    ASSERT_TRUE(openRename());
    // The keyboard must be up before the drag, or the check at the end would hold without the drag
    // having done anything.
    ASSERT_TRUE(driver.keyboardVisible());
    // Calls the scroll callback directly in place of a real drag, so the test covers the page's
    // reaction and not the recognition of the gesture.
    page->scrollViewWillBeginDragging(*page->table());
    driver.settle();
    EXPECT_FALSE(driver.keyboardVisible());
}

} // namespace
