// The chat's member grid: a name wraps under its avatar and a name longer than the avatar
// is high is cut there, so it never reaches the next row of avatars.
#include "Messaging/ChatScreenTestSupport.h"

#include "Contacts/MISContactGridsViewController.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Shell/XButton.h"

#include "Platform/Bundle.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

#include <gtest/gtest.h>

namespace {

using namespace chatscreentest;
using namespace platform::ui;

struct GridNameCase {
    const char* name;
    std::string alias;
    int wholeLines; // lines shown; 0: cut at the avatar's height
};
void PrintTo(const GridNameCase& c, std::ostream* os) { *os << c.name; }

class MemberGridNameTest : public ChatScreenFixture, public ::testing::WithParamInterface<GridNameCase> {
protected:
    void SetUp() override {
        ChatScreenFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
    }
};

TEST_P(MemberGridNameTest, ANameWrapsUnderItsAvatarAndStopsAtTheAvatarsHeight) {
    const auto& c = GetParam();
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {320, 480}});
    platform::Device::setSystemVersion("9.3");
    addParent(101, "家长101", false);
    contacts->contactCache[101]->alias = c.alias;
    addParent(102, "家长102", false);
    auto topic = MISTopicMulti::initWithReceiverId(-1, std::vector<int64_t>{101, 102, 103, 104, 105});
    topic->mTopicTilte = "家长群";
    chat->saveTopic(topic);
    auto grid = MISContactGridsViewController::initWithTopic(topic);
    stack->pushViewController(grid, false);
    driver.settle();

    auto avatars = driver.all(Driver::byKind<XButton>().within(grid->table()).includingHidden());
    ASSERT_EQ(avatars.size(), 5u);
    const CGRect avatar = avatars[0]->frame();
    std::shared_ptr<UILabel> name;
    for (const auto& v : avatars[0]->superview()->subviews())
        if (auto l = std::dynamic_pointer_cast<UILabel>(v); l && l->text() == c.alias) name = l;
    ASSERT_TRUE(name);
    EXPECT_EQ(name->frame().minY(), avatar.maxY());
    EXPECT_EQ(name->frame().width(), avatar.width());
    const double line = name->font().lineHeight();
    if (c.wholeLines > 0) {
        EXPECT_NEAR(name->frame().height(), c.wholeLines * line, c.wholeLines * 2.0);
    } else {
        // As high as the avatar, at most: the row below keeps clear of it.
        EXPECT_LE(name->frame().height(), avatar.height());
        EXPECT_GT(name->frame().height(), avatar.height() - 2 * line);
        EXPECT_LT(name->frame().maxY(), avatars[4]->frame().minY() + avatar.height());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, MemberGridNameTest,
    ::testing::Values(GridNameCase{"OneLine", "小雨妈", 1}, GridNameCase{"TwoLines", "张小雨的妈妈王", 2},
                      GridNameCase{"CutAtTheAvatar", "三年级二班张小雨同学的妈妈王芳女士也是四年级一班张小雪同学的妈妈", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
