// The group-send status page over the real session and the fake message server: the
// request, the answer folded into the pending and delivered sections, the grid of
// receivers with their reply icons, the notes under the headers, and the answers that
// are not this page's.
#include "Core/Utils.h"
#include "Messaging/ChatScreenTestSupport.h"
#include "support/OverlayTexts.h"
#include "support/WaitProbe.h"

#include "Data/Chat/MISTopicGroup.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Messaging/Chat/MISGroupMessageStatusViewController.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/XButton.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableView.h"

#include <cmath>

using namespace platform::ui;
using chatscreentest::kOwnParent;
using chatscreentest::kPresetParent;

namespace {

// The id by which request and answer name the message; kServerId + 1 serves as the id of another
// one.
constexpr int64_t kServerId = 900;
constexpr int64_t kStatusTeacher = 10002;
// With the 375-point screen: the avatar side and a grid row.
constexpr double kSide = (375.0 - 20) / 4;
// kSide is 355 / 4 = 88.75, so a row is 118.75 high: the avatar and 30 points below it.
constexpr double kRow = kSide + 30;

// One receiver as a test describes it; answerBody turns a list of these into the bytes of an
// answer.
struct Entry {
    int64_t receiver = 0;
    bool received = false;
    std::string reply; // none when empty
};

// A test builds a message with groupMessage, pushes its status page with open and plays the server
// with answer. The other helpers read the table of page: section 0 holds the receivers still
// pending, section 1 those delivered, and toggle opens or closes one through its header.
class GroupStatusTest : public chatscreentest::ChatScreenFixture {
protected:
    void SetUp() override {
        ChatScreenFixture::SetUp();
        // Six parents with the ids 7 to 12, none of them preset, which is enough for the largest
        // grid of five.
        for (int64_t id = 7; id <= 12; ++id) addParent(id, "家长" + std::to_string(id), false);
    }

    std::shared_ptr<MISMessage> groupMessage(int64_t serverId = kServerId,
                                             MISMessageContentType type = MISMessageContentType::Text) {
        auto m = MISMessage::create();
        // An id of 0 stands for a message the server has not acknowledged; the page then asks
        // nothing.
        m->setMOriginateMessageID(serverId);
        m->messageUID = "uid-群发";
        m->mSenderId = sessiontest::kTeacherId;
        m->mType = type;
        m->mContent = "周五开家长会";
        return m;
    }

    std::shared_ptr<MISGroupMessageStatusViewController> open(std::shared_ptr<MISMessage> message) {
        // page is the one opened last, and the helpers below read from it. A test with two pages
        // keeps the returned pointers.
        page = MISGroupMessageStatusViewController::initWithMessage(std::move(message));
        page->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(page, false);
        driver.settle();
        return page;
    }

    // The body is the message id and the number of entries, then for each entry the message id
    // again, the receiver, the received flag, two reply flags and perhaps the reply.
    static std::vector<uint8_t> answerBody(int64_t messageId, const std::vector<Entry>& entries) {
        MISMessagePacket p;
        p.appendLong(messageId);
        p.appendInt(static_cast<int32_t>(entries.size()));
        for (const auto& e : entries) {
            p.appendLong(messageId);
            p.appendLong(e.receiver);
            p.appendByte(e.received ? 1 : 0);
            // Both flags are 1 when a reply follows. Without one no string is written, not even an
            // empty one, so the next entry starts right after the flags.
            p.appendByte(e.reply.empty() ? 0 : 1);
            p.appendByte(e.reply.empty() ? 0 : 1);
            if (!e.reply.empty()) p.appendUTF8String(e.reply);
        }
        return p.data();
    }
    // The 0 is the result of a request that succeeded; the failure tests send the same code with 1
    // and a text.
    void answer(const std::vector<Entry>& entries, int64_t messageId = kServerId) {
        reply(0x211A, 0, answerBody(messageId, entries));
    }
    // The preset parent, 7 and 9 have received the message; the own parent and 8 have not. That
    // makes 3 delivered and 2 pending.
    static std::vector<Entry> fiveWithThreeReceived() {
        return {{kPresetParent, true, "谢谢老师关心。"}, {kOwnParent, false, ""}, {7, true, ""}, {8, false, ""},
                {9, true, "老师您辛苦了。"}};
    }

    // The header's title label of a section, as shown.
    std::string headerTitle(int64_t section) {
        // Takes the first label among the header's subviews as the title, so it relies on their
        // order. "?" means that the section has no header or the header no label.
        auto header = page->table()->headerViewForSection(section);
        if (!header) return "?";
        for (const auto& v : header->subviews())
            if (auto label = std::dynamic_pointer_cast<UILabel>(v)) return label->text();
        return "?";
    }
    // Null when the section shows no header or the header has no XButton.
    std::shared_ptr<UIView> headerButton(int64_t section) {
        auto header = page->table()->headerViewForSection(section);
        for (const auto& v : header ? header->subviews() : std::vector<std::shared_ptr<UIView>>{})
            if (std::dynamic_pointer_cast<XButton>(v)) return v;
        return nullptr;
    }
    void toggle(int64_t section) {
        driver.tap(headerButton(section));
        driver.settle();
    }
    // An open section has one row that holds the whole grid, however many receivers it has.
    bool isOpen(int64_t section) { return page->table()->numberOfRowsInSection(section) == 1; }
    // 44 is the bare title; with the note under it the header measures 74.
    double headerHeight(int64_t section) { return page->table()->rectForHeaderInSection(section).height(); }
    // The avatar buttons of an open section's grid, in order.
    std::vector<std::shared_ptr<XButton>> avatars(int64_t section) {
        // The buttons come in the order of the section's entries, so index i is the i-th receiver
        // of that section. A closed section has no cell and gives an empty list.
        std::vector<std::shared_ptr<XButton>> out;
        auto cell = page->table()->cellForRowAtIndexPath({section, 0});
        for (const auto& v : cell ? cell->contentView()->subviews() : std::vector<std::shared_ptr<UIView>>{})
            if (auto b = std::dynamic_pointer_cast<XButton>(v)) out.push_back(b);
        return out;
    }
    // The reply icon over the avatar of entry i: the image view under its button.
    std::string replyIcon(int64_t section, size_t i) {
        // With four views per entry, the icon of entry 0 is view 1 and that of entry 1 is view 5.
        // "?" means no cell, "" an entry without an icon.
        auto cell = page->table()->cellForRowAtIndexPath({section, 0});
        if (!cell) return "?";
        const auto& views = cell->contentView()->subviews();
        // Per entry: avatar, icon, name, button.
        auto icon = std::dynamic_pointer_cast<UIImageView>(views.at(i * 4 + 1));
        return icon && icon->image() ? icon->image()->name() : "";
    }

    std::shared_ptr<MISGroupMessageStatusViewController> page;
};

// ---- The request ---------------------------------------------------------------------------------------

TEST_F(GroupStatusTest, AsksWithTheServerIdAndTheUniqueIdUnderTheWaitOverlay) {
    open(groupMessage());
    EXPECT_EQ(page->title(), "群发状态");
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2119) == 1; }));
    MISMessagePacket expected;
    expected.appendLong(kServerId);
    expected.appendUTF8String("uid-群发");
    // Compared byte by byte: the server id as a long, then the unique id as a string.
    EXPECT_EQ(server->requestsWithCode(0x2119).front().body()->readData(expected.data().size()), expected.data());
    EXPECT_EQ(driver.overlays().size(), 1u);
    // No sections before the answer, so the page does not show a count of zero while it waits.
    EXPECT_EQ(page->table()->numberOfSections(), 0);

    answer(fiveWithThreeReceived());
    EXPECT_TRUE(driver.overlays().empty());
}

struct NotAskedCase {
    const char* name;
    bool connected;
    int64_t serverId;
};

class GroupStatusNotAskedTest : public GroupStatusTest, public ::testing::WithParamInterface<NotAskedCase> {};

TEST_P(GroupStatusNotAskedTest, AsksNothingAndStaysEmpty) {
    // The connection goes before the page opens, because the page asks as it opens.
    if (!GetParam().connected) session->disconnect();
    open(groupMessage(GetParam().serverId));
    // Posted by hand to show that word of a reply does not start a request in these two states
    // either.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyMessageReplied);
    settleIO();
    EXPECT_EQ(server->requestCount(0x2119), 0u);
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_EQ(page->table()->numberOfSections(), 0);
    EXPECT_EQ(page->title(), "群发状态");
}

// One case for each thing a request needs: a connection, and a server id that is not 0.
INSTANTIATE_TEST_SUITE_P(Cases, GroupStatusNotAskedTest,
                         ::testing::Values(NotAskedCase{"Offline", false, kServerId},
                                           NotAskedCase{"NotAcknowledged", true, 0}),
                         [](const ::testing::TestParamInfo<NotAskedCase>& info) { return std::string(info.param.name); });

// ---- The answer ----------------------------------------------------------------------------------------

TEST_F(GroupStatusTest, FiveReceiversOfWhomThreeReceivedGiveTwoClosedSections) {
    open(groupMessage());
    answer(fiveWithThreeReceived());
    EXPECT_EQ(page->title(), "群发状态(5人)");
    // The title counts all five receivers; the headers split them into the own parent and 8, still
    // pending, and the three delivered.
    EXPECT_EQ(headerTitle(0), "待送达(2人)");
    EXPECT_EQ(headerTitle(1), "送达(3人)");
    EXPECT_FALSE(isOpen(0));
    EXPECT_FALSE(isOpen(1));
    EXPECT_EQ(headerHeight(0), 44);
    EXPECT_EQ(headerHeight(1), 44);
}

TEST_F(GroupStatusTest, AFlowerCountsOnlyThePresetParents) {
    auto teacher = std::make_shared<MISContactTeacher>();
    teacher->contactID = kStatusTeacher;
    teacher->contactType = 1;
    // The teacher is preset as well, so that flag alone is not enough to be counted for a flower.
    teacher->isPreset = true;
    contacts->contactCache[kStatusTeacher] = teacher;
    addParent(13, "王妈妈", true);
    open(groupMessage(kServerId, MISMessageContentType::Flower));
    // Two of the five count: the preset parent, delivered, and 13, pending. The teacher is no
    // parent, the own parent is not preset and 99 is not in the contacts.
    answer({{kPresetParent, true, ""}, {13, false, ""}, {kStatusTeacher, true, ""}, {kOwnParent, true, ""}, {99, true, ""}});
    EXPECT_EQ(page->title(), "群发状态(2人)");
    EXPECT_EQ(headerTitle(0), "待送达(1人)");
    EXPECT_EQ(headerTitle(1), "送达(1人)");
}

// A status reply names its message: one for another message answers another ask (or
// none), so the page shows nothing of it and waits on for its own.
TEST_F(GroupStatusTest, AnAnswerForAnotherMessageIsIgnored) {
    open(groupMessage());
    answer(fiveWithThreeReceived(), kServerId + 1);
    EXPECT_EQ(page->title(), "群发状态");
    EXPECT_EQ(page->table()->numberOfSections(), 0);
    driver.settle();
    EXPECT_FALSE(testsupport::busySigns(*window).empty()) << "its own answer is still to come";
    answer(fiveWithThreeReceived());
    EXPECT_EQ(page->title(), "群发状态(5人)");
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
    EXPECT_EQ(stack->topViewController(), page);
}

TEST_F(GroupStatusTest, AFailureShowsTheServersTextAndConfirmingLeavesThePage) {
    open(groupMessage());
    reply(0x211A, 1, sessiontest::errorText("消息不存在"));
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->title(), "提示");
    EXPECT_EQ(driver.topAlert()->message(), "消息不存在");
    EXPECT_EQ(driver.topAlert()->tag(), 1000);
    EXPECT_TRUE(driver.overlays().empty());
    // The alert has to be answered before the page goes; until then the page stays under it.
    driver.pickButton("确定");
    driver.settle();
    EXPECT_NE(stack->topViewController(), page);
}

TEST_F(GroupStatusTest, AFailureWhileNothingIsAskedIsNotThisPages) {
    // With the id 0 this page has asked nothing, so a failure that arrives now belongs to some
    // other request.
    open(groupMessage(0));
    reply(0x211A, 1, sessiontest::errorText("消息不存在"));
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(stack->topViewController(), page);
}

// The status of message 900 is open, and over it the status of message 901, both asked.
// The server refuses the first: only the page below shows the refusal; the page on top
// still waits and takes its own answer.
TEST_F(GroupStatusTest, ARefusalReachesOnlyThePageThatAskedAndTheOtherTakesItsOwnAnswer) {
    auto below = open(groupMessage(kServerId));
    auto above = open(groupMessage(kServerId + 1));
    // At least one and not two: the second request may still be held back until the first has its
    // reply. Both are awaited further down.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2119) >= 1; }));
    // The refusal is built from a text alone and names no message, unlike an answer. It has to be
    // matched to the request it replies to.
    reply(0x211A, 1, sessiontest::errorText("消息不存在"));
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->message(), "消息不存在");
    driver.pickButton("确定");
    driver.settle();
    EXPECT_EQ(stack->viewControllers().back(), above) << "the refusal closed the page below, not the one on top";
    EXPECT_EQ(std::count(stack->viewControllers().begin(), stack->viewControllers().end(), below), 0);
    EXPECT_EQ(above->table()->numberOfSections(), 0);
    EXPECT_EQ(driver.overlays().size(), 1u) << "the page on top still waits";

    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2119) == 2; }));
    answer(fiveWithThreeReceived(), kServerId + 1);
    EXPECT_EQ(above->title(), "群发状态(5人)");
    EXPECT_TRUE(driver.overlays().empty());
    // The page below was closed with its refusal; the answer for 901 must not change its title.
    EXPECT_EQ(below->title(), "群发状态");
}

// ---- Answers that will not come ------------------------------------------------------------------------

struct StatusLossCase {
    const char* name;
    bool closeConnection; // else the connection stays up and never answers
};

class GroupStatusLossTest : public GroupStatusTest, public ::testing::WithParamInterface<StatusLossCase> {};

TEST_P(GroupStatusLossTest, TheOverlayGoesWithAToastAndTheNextOpeningIsAnswered) {
    open(groupMessage());
    // The loss has to strike after the request has gone out, or the test would cover a page that
    // never asked.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2119) == 1; }));
    ASSERT_FALSE(testsupport::busySigns(*window).empty());
    if (GetParam().closeConnection) {
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return testsupport::busySigns(*window).empty(); }));
    } else {
        // One second short of the limit the overlay must still be up and the connection alive; the
        // last second brings the timeout.
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        EXPECT_FALSE(testsupport::busySigns(*window).empty()) << "not before its time";
        // The silent server's connection ends, and the wait with it.
        EXPECT_FALSE(testsupport::passTimeConnected(*server, 1));
        // Settled again on each try, because the end of the wait is worked off over several turns.
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return testsupport::busySigns(*window).empty();
        }));
    }
    driver.settle();
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
    // Both kinds of loss end in the same toast on the page itself, with no alert that would close
    // it.
    EXPECT_EQ(testsupport::toastTexts(*page->view()), std::vector<std::string>{"加载失败"});
    EXPECT_EQ(stack->topViewController(), page) << "the page stays";

    // The close is heard on a turn of its own: the clock moves once the reconnect is armed.
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    driver.advance(2); // the toast goes, and the reconnect is made
    // The second accepted connection is the reconnect. The page opened next needs it, since it
    // asks nothing while offline.
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && session->isConnected(); }));
    stack->popViewControllerAnimated(false);
    driver.settle();
    open(groupMessage());
    // The server counts over both connections, so the first request and this one make 2.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2119) == 2; }));
    answer(fiveWithThreeReceived());
    EXPECT_EQ(page->title(), "群发状态(5人)");
    EXPECT_TRUE(testsupport::busySigns(*window).empty());
}

INSTANTIATE_TEST_SUITE_P(Losses, GroupStatusLossTest,
                         ::testing::Values(StatusLossCase{"ConnectionClosed", true},
                                           StatusLossCase{"NoAnswerOnALiveConnection", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The grid ------------------------------------------------------------------------------------------

struct GridCase {
    const char* name;
    size_t entries;
    int rows;
};

class GroupStatusGridTest : public GroupStatusTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GroupStatusGridTest, FourAvatarsFillARow) {
    std::vector<Entry> entries;
    // The ids run from 7 to at most 11, all of them parents added in SetUp.
    for (size_t i = 0; i < GetParam().entries; ++i) entries.push_back({static_cast<int64_t>(7 + i), true, ""});
    open(groupMessage());
    answer(entries);
    toggle(1);
    ASSERT_TRUE(isOpen(1));
    const int rows = GetParam().rows;
    // Rows of 118.75 with a gap of 4 above, between and below: one row gives 126.75, two rows
    // 249.5.
    EXPECT_DOUBLE_EQ(page->table()->rectForRowAtIndexPath({1, 0}).height(), rows * kRow + (rows + 1) * 4);
    auto buttons = avatars(1);
    ASSERT_EQ(buttons.size(), GetParam().entries);
    EXPECT_EQ(buttons.front()->frame(), (CGRect{{4, 4}, {kSide, kSide}}));
    // With five entries the last avatar stands in the second row, at 4 + 122.75 = 126.75.
    EXPECT_EQ(buttons.back()->frame().origin.y, 4 + (rows - 1) * (kRow + 4));
    if (GetParam().entries >= 4) {
        // The fourth avatar starts at 4 + 3 * 92.75 = 282.25; its side of 88.75 and a last gap of
        // 4 end exactly at 375.
        EXPECT_DOUBLE_EQ(buttons[3]->frame().origin.x + kSide + 4, 375);
    }
}

// A full row, the first entry past it, and a row that is not full.
INSTANTIATE_TEST_SUITE_P(Entries, GroupStatusGridTest,
                         ::testing::Values(GridCase{"Four", 4, 1}, GridCase{"Five", 5, 2}, GridCase{"Three", 3, 1}),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST_F(GroupStatusTest, OpeningTheDeliveredSectionShowsItsReceiversAndItsNote) {
    open(groupMessage());
    answer(fiveWithThreeReceived());
    toggle(1);
    EXPECT_TRUE(isOpen(1));
    EXPECT_FALSE(isOpen(0));
    // The note under the title adds 30 points to the 44 of a closed header.
    EXPECT_EQ(headerHeight(1), 74);
    EXPECT_NE(driver.query(Driver::byText("消息已送达到对方手机。")), nullptr);
    EXPECT_EQ(driver.query(Driver::byText("消息暂未送达到对方手机，将在对方联网后送达。")), nullptr);
    for (const char* name : {"张小雨妈妈", "家长7", "家长9"}) EXPECT_NE(driver.query(Driver::byText(name)), nullptr) << name;
    EXPECT_EQ(driver.query(Driver::byText("李爸爸")), nullptr);
    // Each avatar is spoken as the name under it.
    std::vector<std::string> spoken;
    for (const auto& avatar : avatars(1)) spoken.push_back(avatar->accessibilityLabel());
    EXPECT_EQ(spoken, (std::vector<std::string>{"张小雨妈妈", "家长7", "家长9"}));

    toggle(1);
    EXPECT_FALSE(isOpen(1));
    EXPECT_EQ(headerHeight(1), 44);
}

TEST_F(GroupStatusTest, CannedRepliesShowTheirIconsAndATapToastsTheReply) {
    open(groupMessage());
    // Three fixed replies, each with its own icon, then a free text and no reply at all; the last
    // two get no icon.
    answer({{kPresetParent, true, "谢谢老师关心。"},
            {7, true, "老师您辛苦了。"},
            {8, true, "已收到，谢谢老师。"},
            {9, true, "好的"},
            {10, true, ""}});
    toggle(1);
    EXPECT_EQ(replyIcon(1, 0), "Reply_type_2.png");
    EXPECT_EQ(replyIcon(1, 1), "Reply_type_1.png");
    EXPECT_EQ(replyIcon(1, 2), "Reply_type_3.png");
    EXPECT_EQ(replyIcon(1, 3), "");
    EXPECT_EQ(replyIcon(1, 4), "");

    auto buttons = avatars(1);
    driver.tap(buttons[0]);
    EXPECT_NE(driver.snapshot().find("overlay \"谢谢老师关心。\" image=\"HUD_success.png\""), std::string::npos);
    // Lets the first toast run out; otherwise the check for no overlays below would find it.
    driver.advance(3);
    // Entry 4 has no reply, so its tap has nothing to show.
    driver.tap(buttons[4]);
    EXPECT_TRUE(driver.overlays().empty());
}

TEST_F(GroupStatusTest, AReceiverMissingFromTheContactsShowsThePlaceholderAndNoName) {
    open(groupMessage());
    // Receiver 99 is not in the contacts and has not received the message, so it stands alone in
    // section 0.
    answer({{99, false, ""}});
    toggle(0);
    auto cell = page->table()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    const auto& views = cell->contentView()->subviews();
    auto avatar = std::dynamic_pointer_cast<UIImageView>(views.at(0));
    ASSERT_TRUE(avatar && avatar->image());
    EXPECT_EQ(avatar->image()->name(), "Avatar_default_small.png");
    // View 2 of the entry is the name: present but empty, so the four views per entry hold here
    // too.
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(views.at(2))->text(), "");
}

TEST_F(GroupStatusTest, AReceiverNamedWith64KBShowsOneLineOfItsStart) {
    std::string name = "A";
    // The character takes three bytes in UTF-8, so the name has 1 + 3 * 21800 = 65401 bytes. The
    // "A" in front shifts the characters off the multiples of three, so a cut at such a byte would
    // split one.
    for (size_t i = 0; i < 21800; ++i) name += "张";
    addParent(201, name, false);
    open(groupMessage());
    answer({{201, true, ""}});
    toggle(1);
    auto cell = page->table()->cellForRowAtIndexPath({1, 0});
    ASSERT_NE(cell, nullptr);
    auto label = std::dynamic_pointer_cast<UILabel>(cell->contentView()->subviews().at(2));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), Utils::shownText(name, Utils::kShownLineLength));
}

// ---- Notes ---------------------------------------------------------------------------------------------

TEST_F(GroupStatusTest, ANoteClosedWithItsButtonStaysClosedWhenTheSectionOpensAgain) {
    open(groupMessage());
    answer(fiveWithThreeReceived());
    toggle(0);
    ASSERT_NE(driver.query(Driver::byText("消息暂未送达到对方手机，将在对方联网后送达。")), nullptr);
    driver.tap(Driver::byText("关闭").within(page->waitSendInfoView()));
    driver.settle();
    EXPECT_TRUE(page->isHidenWaitView);
    // The section is still open; just its note is gone, which takes the header from 74 back to 44.
    EXPECT_EQ(headerHeight(0), 44);
    // Closed and opened once more. The choice has to outlast this, so it cannot hang on the header
    // view alone.
    toggle(0);
    toggle(0);
    EXPECT_TRUE(isOpen(0));
    EXPECT_EQ(headerHeight(0), 44);
    EXPECT_TRUE(page->waitSendInfoView()->isHidden());
    // The other note is the teacher's still.
    toggle(1);
    // The two notes are remembered apart: closing the one for pending receivers leaves this one in
    // place.
    EXPECT_EQ(headerHeight(1), 74);
}

TEST_F(GroupStatusTest, APushedReplyAsksAgainAndTheNewAnswerClosesBothSections) {
    open(groupMessage());
    answer(fiveWithThreeReceived());
    // Both sections are opened first, so that the new answer has something to close.
    toggle(0);
    toggle(1);
    // Drops the request made on opening, so that the count of 1 below can come from the push
    // alone.
    server->clearRequests();
    server->push(sessiontest::packetOf(0x2118, 0, {}));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2119) == 1; }));
    EXPECT_TRUE(driver.overlays().empty()); // no overlay for a new ask

    // A shorter answer replaces the first one as a whole: two receivers, not five and two.
    answer({{kPresetParent, true, ""}, {kOwnParent, true, ""}});
    EXPECT_EQ(page->title(), "群发状态(2人)");
    EXPECT_FALSE(isOpen(0));
    EXPECT_FALSE(isOpen(1));
    EXPECT_TRUE(page->sendInfoView()->isHidden());
    toggle(1);
    EXPECT_EQ(headerHeight(1), 74); // not closed by the teacher: it shows again
}

// ---- From the chat ---------------------------------------------------------------------------------------

TEST_F(GroupStatusTest, TheStatusOfAnOwnGroupSendInTheChatOpensItsPage) {
    addClass({kPresetParent, kOwnParent, 7});
    openTopic(MISTopicGroup::initWithReceiverId(chatscreentest::kClassId, MISTopicReceiverType::Class));
    sendText("明天春游");
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2101) == 1; }));
    const auto& messages = chat->messageArray();
    ASSERT_FALSE(messages.empty());
    // Set by hand in place of the server's acknowledgement, since the page needs an id that is not
    // 0 to ask.
    messages.back()->setMOriginateMessageID(kServerId);

    driver.tap(Driver::byImage("Message.Bundle/Msg_send_status_success.png"));
    driver.settle();
    auto status = std::dynamic_pointer_cast<MISGroupMessageStatusViewController>(stack->topViewController());
    ASSERT_NE(status, nullptr);
    // The page gets the chat's own message object, not a copy, so both see the same ids.
    EXPECT_EQ(status->message, messages.back());
    EXPECT_TRUE(status->hidesBottomBarWhenPushed());
}

} // namespace
