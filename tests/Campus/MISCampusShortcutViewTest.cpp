// The campus grid: which items a teacher and a self-registered account see, where the
// cells, parts and lines lie on a 375-point screen, the badges and the tap report.
#include "support/UIFixture.h"

#include "Campus/MISCampusShortcutView.h"
#include "Campus/MISCampusShortcutViewItem.h"
#include "Core/MISSetting.h"
#include "Messaging/MISBadgeView.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIViewController.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::ui;

namespace {

// 375 / 4 is exact in binary, and so are its small multiples. That is why the tops of the
// horizontal lines can be compared below as whole vectors, with no tolerance.
constexpr double kCell = 93.75; // a quarter of 375

// What differs between the two kinds of account. The tags stand in grid order and the tops in the
// order lines() gives them; the vertical lines are the same for both accounts, so the test checks
// them without a field here.
struct GridCase {
    const char* name;
    bool registeredUser;
    std::vector<int64_t> tags;
    std::vector<double> horizontalLines; // tops
};

class CampusGridTest : public testsupport::UIFixture {
protected:
    // A grid two cells high, as the campus tab makes it, on a shown screen.
    std::shared_ptr<MISCampusShortcutView> showGrid() {
        // The frame is 375 by 187.5, and the screen is shown and settled before the grid is handed
        // out, so the frames the tests read come after layout.
        auto grid = MISCampusShortcutView::initWithFrame(CGRectMake(0, 0, 375, 2 * kCell));
        auto screen = UIViewController::create();
        screen->view()->addSubview(grid);
        show(screen);
        driver.settle();
        return grid;
    }
};

class CampusGridItemsTest : public CampusGridTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(CampusGridItemsTest, ItemsFillSquareCellsFourToARowBetweenThinLines) {
    // Set before showGrid(), so the grid is made for this kind of account.
    MISSetting::sharedSetting()->isRegisterUser = GetParam().registeredUser ? 1 : 0;
    auto grid = showGrid();
    const auto& items = grid->items();
    std::vector<int64_t> tags;
    for (const auto& item : items) {
        tags.push_back(item->tag());
        EXPECT_TRUE(std::dynamic_pointer_cast<MISCampusShortcutViewItem>(item)) << item->tag();
    }
    EXPECT_EQ(tags, GetParam().tags);
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const CGRect f = items[i]->frame();
        // Index 5, for example, is column 5 % 4 = 1 and row 5 / 4 = 1, so its cell starts at
        // (93.75, 93.75).
        EXPECT_DOUBLE_EQ(f.origin.x, static_cast<double>(i % 4) * kCell);
        EXPECT_DOUBLE_EQ(f.origin.y, static_cast<double>(i / 4) * kCell);
        EXPECT_DOUBLE_EQ(f.size.width, kCell);
        EXPECT_DOUBLE_EQ(f.size.height, kCell);
        // The tag reaches the button, which is what a tap reports.
        EXPECT_EQ(items[i]->button()->tag(), items[i]->tag());
    }
    std::vector<CGRect> vertical, horizontal;
    for (const auto& line : grid->lines()) {
        // A width of exactly 0.5 marks a vertical line. Anything else counts as horizontal and
        // must then be 375 by 0.5, so a line of an unexpected shape fails in that loop instead of
        // slipping through.
        const CGRect f = line->frame();
        (f.size.width == 0.5 ? vertical : horizontal).push_back(f);
        auto image = line->image();
        ASSERT_TRUE(image);
    }
    ASSERT_EQ(vertical.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(vertical[k].origin.x, static_cast<double>(k + 1) * kCell);
        EXPECT_DOUBLE_EQ(vertical[k].origin.y, 0);
        EXPECT_DOUBLE_EQ(vertical[k].size.height, 2 * kCell);
    }
    std::vector<double> tops;
    for (const auto& f : horizontal) {
        EXPECT_DOUBLE_EQ(f.size.width, 375);
        EXPECT_DOUBLE_EQ(f.size.height, 0.5);
        tops.push_back(f.origin.y);
    }
    // Compares number, values and order at once: a missing, extra or swapped line fails here.
    EXPECT_EQ(tops, GetParam().horizontalLines);
}

// Tag 1007 is in neither list, so place and tag part ways at the end: a teacher's 1008 is at index
// 6, a self-registered user's at index 5. With seven items there is a line under each row, at
// 93.75 and 187.5; with six there is just the one between the rows.
INSTANTIATE_TEST_SUITE_P(
    Accounts, CampusGridItemsTest,
    ::testing::Values(GridCase{"Teacher", false, {1001, 1002, 1003, 1004, 1005, 1006, 1008}, {kCell, 2 * kCell}},
                      // The second row's last two cells stay empty.
                      GridCase{"SelfRegistered", true, {1001, 1002, 1003, 1004, 1005, 1008}, {kCell}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CampusGridTest, CaptionsAndPicturesFollowTheCatalogue) {
    auto grid = showGrid();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"考勤", "Campus.bundle/Attendance"}, {"通讯录", "Campus.bundle/Contact"},
        {"订阅号", "Campus.bundle/Public"},   {"护眼灯", "Campus.bundle/EyeLight"},
        {"助守", "Campus.bundle/HelpGuard"},  {"班级邀请", "Campus.bundle/ClassInvite"},
        {"澄川学.优拣", "Campus.bundle/Mall"}};
    // Stops the test on a wrong count, because the loop indexes items() by the length of the
    // expected list.
    ASSERT_EQ(grid->items().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& item = grid->items()[i];
        EXPECT_EQ(item->label()->text(), expected[i].first);
        EXPECT_EQ(item->button()->imageForState(UIControlStateNormal)->name(), expected[i].second);
        EXPECT_EQ(item->button()->imageForState(UIControlStateHighlighted)->name(), expected[i].second + "HL");
    }
}

TEST_F(CampusGridTest, TheButtonSitsAboveTheCentreWithTheBadgeOnItsCornerAndTheCaptionOverItsFoot) {
    auto grid = showGrid();
    const auto& item = grid->items()[1];
    const CGRect button = item->button()->frame();
    // Half a cell is 46.875, so the button starts at x = 16.875 and y = 6.875 and ends at y =
    // 66.875. The badge then begins at (63.75, 16.875), and the caption runs from 56.875 to
    // 76.875, covering the button's last 10 points.
    EXPECT_EQ(button, CGRectMake(kCell / 2 - 30, kCell / 2 - 10 - 30, 60, 60));
    EXPECT_DOUBLE_EQ(item->button()->layer().cornerRadius, 25);
    EXPECT_TRUE(item->button()->clipsToBounds());
    EXPECT_EQ(item->badgeView()->frame(), CGRectMake(kCell - 10 - 20, button.origin.y + 10, 20, 20));
    EXPECT_EQ(item->label()->frame(), CGRectMake(0, button.origin.y + 60 - 10, kCell, 20));
    EXPECT_DOUBLE_EQ(item->label()->font().pointSize(), 12);
    EXPECT_EQ(item->label()->textAlignment(), NSTextAlignment::Center);
    EXPECT_TRUE(item->badgeView()->isHidden());
}

TEST_F(CampusGridTest, EveryRoundPictureEndsAboveItsCaptionsLine) {
    // The caption's box reaches 10 points up into the button; its one line, centred in
    // the box, must still be clear of the picture the button shows.
    auto grid = showGrid();
    for (const auto& item : grid->items()) {
        SCOPED_TRACE(item->label()->text());
        const auto picture = item->button()->imageView();
        ASSERT_TRUE(picture->image());
        // The picture's bounds are in its own coordinates. Converting them to the item's makes
        // them comparable with the caption and button frames, which are relative to the item.
        const CGRect drawn = picture->convertRectToView(picture->bounds(), item.get());
        const CGRect caption = item->label()->frame();
        // The caption box has its middle at 66.875. With a line height of 14, for instance, the
        // text would begin at 59.875, and the picture has to end there or higher.
        const double lineTop = caption.midY() - item->label()->font().lineHeight() / 2;
        EXPECT_LE(drawn.maxY(), lineTop);
        EXPECT_GE(drawn.minY(), item->button()->frame().minY());
        EXPECT_DOUBLE_EQ(drawn.midX(), caption.midX());
    }
}

TEST_F(CampusGridTest, BadgesGoToTheItemAtTheIndexAndIgnoreIndexesOutsideTheGrid) {
    auto grid = showGrid();
    // Looks the badge up afresh at each call, so it reports the state after the latest
    // setBadgeValue(). A hidden badge reads as "hidden", whatever text its label still holds.
    auto badgeOf = [&](size_t i) {
        const auto& badge = grid->items()[i]->badgeView();
        return badge->isHidden() ? std::string("hidden") : badge->label()->text();
    };
    grid->setBadgeValue(3, 1);
    EXPECT_EQ(badgeOf(1), "3");
    EXPECT_EQ(badgeOf(0), "hidden");
    grid->setBadgeValue(100, 1);
    EXPECT_EQ(badgeOf(1), "99+");
    // Tries the nearest index on either side of the valid range. The loop after it goes over the
    // whole grid, so a value that landed on the wrong item would show up, and item 1 must still
    // read "99+".
    for (int64_t index : {int64_t{-1}, static_cast<int64_t>(grid->items().size())}) grid->setBadgeValue(5, index);
    for (size_t i = 0; i < grid->items().size(); ++i) EXPECT_EQ(badgeOf(i), i == 1 ? "99+" : "hidden") << i;
    grid->setBadgeValue(0, 1);
    EXPECT_EQ(badgeOf(1), "hidden");
}

TEST_F(CampusGridTest, TapsReportTheItemNumberAndAnEmptyBlockKeepsTheOldOne) {
    auto grid = showGrid();
    // Without a block a tap does nothing.
    driver.tap(grid->items()[0]->button());
    std::vector<int64_t> reported;
    grid->setSelectBlock([&](int64_t index) { reported.push_back(index); });
    grid->setSelectBlock(nullptr);
    for (const auto& item : grid->items()) driver.tap(item->button());
    // The number reported is the tag less 1000, not the place in the grid: the seventh item has
    // tag 1008 and reports 8. The list also shows that the first tap, made before there was a
    // block, was not kept and delivered later.
    EXPECT_EQ(reported, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 8}));
}

} // namespace
