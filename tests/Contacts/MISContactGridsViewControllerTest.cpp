// The member grid of a chat conversation: four avatars a row on the grid measures, the
// names under them, the placeholders, the profile a member opens, a member the contacts
// do not know, and the grid following renames and the current conversation.
#include "Messaging/ChatScreenTestSupport.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Contacts/MISContactGridsViewController.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Messaging/Chat/MISChatDetailLayout.h"
#include "Shell/XButton.h"

#include "Platform/Bundle.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

#include <gtest/gtest.h>

namespace {

using namespace chatscreentest;
using namespace platform::ui;

// Stores conversations over a small set of contacts, pushes the grid screen for one of them and
// reads back the views it built. A test first sets the screen size and system version if it needs
// them, then prepares contacts and a conversation, and opens the grid, which settles the driver.
// The reading helpers start from the avatar buttons, because the whole grid sits in one table row
// with names and pictures as siblings of those buttons. After a later change to the contacts or to
// the current conversation, the driver has to settle again before the views are read.
class GridPageTest : public ChatScreenFixture {
protected:
    void SetUp() override {
        ChatScreenFixture::SetUp();
        // With loads held, no avatar picture arrives on its own, so the image views keep their
        // placeholders and pictures() can compare their names.
        ImageLoader::setHoldsLoads(true);
    }

    // A stored several-contact conversation.
    std::shared_ptr<MISTopicMulti> topicOf(std::vector<int64_t> members, const std::string& title) {
        auto t = MISTopicMulti::initWithReceiverId(-1, std::move(members));
        // The title goes in before saveTopic(), so the conversation is complete when it is stored.
        t->mTopicTilte = title;
        chat->saveTopic(t);
        return t;
    }
    // Parents 101, 102, … the contacts know, each with an alias.
    std::vector<int64_t> parents(int64_t count) {
        std::vector<int64_t> ids;
        for (int64_t i = 0; i < count; ++i) {
            // Numbering starts at 101 on each call, so parents(3) after parents(2) adds 101 and
            // 102 once more and then 103.
            addParent(101 + i, "家长" + std::to_string(101 + i), false);
            ids.push_back(101 + i);
        }
        return ids;
    }
    // Each call pushes a new grid and makes it the one the helpers read; an earlier grid stays
    // below it on the stack.
    std::shared_ptr<MISContactGridsViewController> open(const std::shared_ptr<MISTopic>& t) {
        grid = MISContactGridsViewController::initWithTopic(t);
        grid->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(grid, false);
        driver.settle();
        return grid;
    }
    std::vector<std::shared_ptr<UIView>> buttons() {
        // The search stays inside this grid's table, so buttons of a grid opened earlier are not
        // counted. Hidden buttons are, so a leftover hidden avatar would upset the counts.
        return driver.all(Driver::byKind<XButton>().within(grid->table()).includingHidden());
    }
    std::vector<std::string> names() {
        std::vector<std::string> texts;
        auto all = buttons();
        // front() on an empty vector is undefined, so a grid without avatars ends here with an
        // empty list.
        if (all.empty()) return texts;
        for (const auto& v : all.front()->superview()->subviews())
            if (auto label = std::dynamic_pointer_cast<UILabel>(v)) texts.push_back(label->text());
        return texts;
    }
    std::vector<std::string> pictures() {
        std::vector<std::string> images;
        auto all = buttons();
        if (all.empty()) return images;
        // The order is that of the subviews. Each image view found must hold an image, since its
        // name is read without a null check; the placeholders provide that.
        for (const auto& v : all.front()->superview()->subviews())
            if (auto image = std::dynamic_pointer_cast<UIImageView>(v)) images.push_back(image->image()->name());
        return images;
    }
    double rowHeight() { return grid->table()->rectForRowAtIndexPath({0, 0}).height(); }

    std::shared_ptr<MISContactGridsViewController> grid;
};

struct GridCase {
    const char* name;
    const char* systemVersion;
    int64_t members;
    // side is the edge of an avatar, row the height of a row without its gap, and indent the gap
    // around and between avatars.
    double side, row, indent;
};

// GoogleTest calls this when it prints a parameter, so a failure shows the case name instead of
// raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridPageLayoutTest : public GridPageTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridPageLayoutTest, MembersFillRowsOfFourOnTheGridMeasures) {
    const auto& c = GetParam();
    // Four avatars of 70 and five gaps of 8 fill exactly 320; with gaps of 4 they take 300.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {320, 480}});
    platform::Device::setSystemVersion(c.systemVersion);
    open(topicOf(parents(c.members), "家长群"));
    EXPECT_EQ(grid->title(), "家长群");
    EXPECT_EQ(grid->table()->numberOfSections(), 1);
    EXPECT_EQ(grid->table()->numberOfRowsInSection(0), 1);
    const auto all = buttons();
    ASSERT_EQ(all.size(), static_cast<size_t>(c.members));
    // Integer division rounds up to whole rows: 4 members give 7 / 4 = 1, 5 give 2 and 9 give 3.
    const double rows = static_cast<double>((c.members + 3) / 4);
    // There is one gap more than there are rows. Five members at 105 and 8 make 2 * 105 + 3 * 8 =
    // 234; at 100 and 4 they make 212.
    EXPECT_DOUBLE_EQ(rowHeight(), rows * c.row + (rows + 1) * c.indent);
    EXPECT_EQ(all[0]->frame(), (CGRect{{c.indent, c.indent}, {c.side, c.side}}));
    if (c.members >= 4) {
        // The fourth avatar starts at 8 + 3 * 78 = 242 and ends at 312, one gap short of the
        // screen edge.
        EXPECT_EQ(all[3]->frame(), (CGRect{{c.indent + 3 * (c.side + c.indent), c.indent}, {c.side, c.side}}));
    }
    if (c.members >= 5) {
        // The fifth avatar wraps to the left edge, at y = 105 + 2 * 8 = 121 with the wider gap.
        EXPECT_EQ(all[4]->frame(), (CGRect{{c.indent, c.row + 2 * c.indent}, {c.side, c.side}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Width320, GridPageLayoutTest,
                         ::testing::Values(GridCase{"FourMakeOneRow", "9.3", 4, 70, 105, 8},
                                           GridCase{"FiveMakeTwoRows", "9.3", 5, 70, 105, 8},
                                           GridCase{"NineMakeThreeRows", "9.3", 9, 70, 105, 8},
                                           GridCase{"BeforeSystemSeven", "6.1", 5, 70, 100, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridPageTest, NineMembersOnANarrowScreenAre347High) {
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {320, 480}});
    platform::Device::setSystemVersion("9.3");
    open(topicOf(parents(9), "春游筹备组"));
    // Three rows and four gaps: 3 * 105 + 4 * 8 = 347.
    EXPECT_DOUBLE_EQ(rowHeight(), 347);
    // No members: one indent.
    open(topicOf({}, "空"));
    EXPECT_DOUBLE_EQ(rowHeight(), 8);
    EXPECT_TRUE(buttons().empty());
}

TEST_F(GridPageTest, NamesAreAliasesOrElseTheRegisteredNames) {
    auto ids = parents(2);
    // The cache hands out the shared contact itself, so these edits reach the grid; made before
    // open(), they need no notification.
    auto plain = contacts->contactCache[ids[1]];
    plain->alias = "";
    plain->contactName = "王芳";
    open(topicOf(ids, "两位家长"));
    EXPECT_EQ(names(), (std::vector<std::string>{"家长101", "王芳"}));
}

TEST_F(GridPageTest, AMemberOpensTheProfileAndOneNobodyKnowsOpensNothing) {
    auto ids = parents(1);
    // 999 is never put in the contact cache, yet it keeps its place in the grid, with a
    // placeholder and an empty name.
    ids.push_back(999);
    auto account = MISContactPublic::create();
    account->contactID = 700;
    account->contactName = "阳光校园资讯";
    contacts->contactCache[700] = account;
    ids.push_back(700);
    open(topicOf(ids, "三位"));
    EXPECT_EQ(pictures(), (std::vector<std::string>{"Avatar_default_small", "Avatar_default_small", "Public"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"家长101", "", "阳光校园资讯"}));
    auto all = buttons();
    ASSERT_EQ(all.size(), 3u);

    // Nobody the contacts know: the avatar takes no tap.
    EXPECT_FALSE(std::static_pointer_cast<XButton>(all[1])->isEnabled());
    EXPECT_TRUE(std::static_pointer_cast<XButton>(all[0])->isEnabled());

    driver.tap(all[0]);
    // The cast gives null when no profile was pushed, and the assertion then stops the test before
    // the pointer is used.
    auto profile = std::dynamic_pointer_cast<MISContactDetailViewController>(stack->topViewController());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->contact(), contacts->contactCache[101]);
    EXPECT_TRUE(profile->hidesBottomBarWhenPushed());
}

TEST_F(GridPageTest, ARenameOrANewCurrentConversationRedrawsTheGrid) {
    auto t = topicOf(parents(2), "两位家长");
    chat->topic = t;
    open(t);
    // The alias changes in place, and the notification posted next is what tells the grid to draw
    // it.
    contacts->contactCache[101]->alias = "班长妈妈";
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyModifyContactAlias);
    driver.settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"班长妈妈", "家长102"}));

    auto other = topicOf(parents(3), "三位家长");
    // No notification is posted here: assigning the current conversation is enough for the open
    // grid to switch to it.
    chat->topic = other;
    driver.settle();
    EXPECT_EQ(grid->topic(), other);
    EXPECT_EQ(buttons().size(), 3u);
}

TEST_F(GridPageTest, WithoutAConversationTheGridIsEmptyAndFollowsNothing) {
    open(nullptr);
    EXPECT_EQ(grid->title(), "");
    EXPECT_TRUE(buttons().empty());
    // These are the two triggers that redraw a grid with a conversation; one opened with null
    // stays empty through both.
    chat->topic = topicOf(parents(2), "两位家长");
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyModifyContactAlias);
    driver.settle();
    EXPECT_EQ(grid->topic(), nullptr);
    EXPECT_TRUE(buttons().empty());
}

} // namespace
