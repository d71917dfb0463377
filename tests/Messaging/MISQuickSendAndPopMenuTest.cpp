/*
 * Checks a bar of four round buttons and a small drop-down menu as views on a screen of 375 by
 * 667. The helpers build the view, put it over a plain controller and show it; the cases then read
 * frames, tags and texts or act through the driver. Both views report a choice through a block,
 * the bar with numbers from 1 and the menu with row indexes from 0. The menu is animated, so
 * driver.settle() has to run before its resting state is read.
 */
#include "support/UIFixture.h"

#include "Messaging/MISBadgeView.h"
#include "Messaging/Sessions/MISMessagePopViewController.h"
#include "Messaging/Sessions/MISShortcutView.h"
#include "Messaging/Sessions/MISShortcutViewItem.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

class MISQuickSendAndPopMenuTest : public testsupport::UIFixture {
protected:
    // The quick-send bar 375 × 90 on a plain screen.
    std::shared_ptr<MISShortcutView> hostedBar() {
        auto vc = UIViewController::create();
        auto bar = MISShortcutView::initWithFrame(CGRectMake(0, 0, 375, 90));
        vc->view()->addSubview(bar);
        show(vc);
        return bar;
    }
    // The menu's view over a plain screen.
    std::shared_ptr<MISMessagePopViewController> hostedMenu(int64_t position, size_t rows) {
        // rows must not exceed the three captions, which are indexed without a check. The icon
        // name carries the row index, so row 1 is recognised by Icon1.
        auto menu = MISMessagePopViewController::initWithShowPositionType(position);
        const std::vector<std::string> captions{"发通知", "收藏夹", "批量删除"};
        std::vector<MISMessagePopRow> list;
        for (size_t i = 0; i < rows; ++i) list.push_back({UIImage::imageNamed("Icon" + std::to_string(i)), captions[i]});
        menu->setDataSource(list);
        auto vc = UIViewController::create();
        vc->view()->addSubview(menu->view());
        show(vc);
        page = vc;
        return menu;
    }
    std::shared_ptr<UIViewController> page;
};

TEST_F(MISQuickSendAndPopMenuTest, TheBarHoldsFourEqualItemsTenApart) {
    auto bar = hostedBar();
    const auto& items = bar->items();
    ASSERT_EQ(items.size(), 4u);
    const std::vector<std::string> titles{"通知", "作业", "评语", "聊天"};
    const std::vector<std::string> images{"MISNotification.bundle/SendNotification", "MISNotification.bundle/SendHomeWork",
                                          "MISNotification.bundle/SendEvalutaion", "MISNotification.bundle/SendChat"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->frame(), CGRectMake(10 + 91.25 * double(i), 10, 81.25, 70)) << i;
        EXPECT_EQ(items[i]->tag(), int64_t(1001 + i));
        EXPECT_EQ(items[i]->button()->tag(), int64_t(1001 + i));
        EXPECT_EQ(items[i]->label()->text(), titles[i]);
        EXPECT_EQ(items[i]->button()->imageForState(UIControlStateNormal)->name(), images[i]);
        EXPECT_EQ(items[i]->button()->imageForState(UIControlStateHighlighted)->name(), images[i] + "HL");
        EXPECT_TRUE(items[i]->badgeView()->isHidden());
    }
    EXPECT_EQ(bar->items()[0], items[0]); // made once
    EXPECT_TRUE(bar->clipsToBounds());
}

// Frames here are in the item's own coordinates, so the button's centre is half the item's width,
// 40.625. The radius of 25 is half the least side of 50, which rounds the button fully at that
// size.
TEST_F(MISQuickSendAndPopMenuTest, AnItemIsARoundButtonWithItsCaptionBelowAndTheBadgeOnItsCorner) {
    auto bar = hostedBar();
    auto item = bar->items()[2];
    item->setBadgeValue(7);
    driver.settle();
    const CGRect button = item->button()->frame();
    EXPECT_EQ(button.minY(), 5);
    EXPECT_GE(button.width(), 50);
    EXPECT_GE(button.height(), 50);
    EXPECT_EQ(button.midX(), 81.25 / 2);
    EXPECT_EQ(item->button()->layer().cornerRadius, 25);
    const CGRect label = item->label()->frame();
    EXPECT_EQ(label.minY(), button.maxY() + 5);
    EXPECT_EQ(label.height(), 15);
    EXPECT_EQ(label.width(), button.width());
    EXPECT_EQ(label.midX(), button.midX());
    EXPECT_EQ(item->label()->font().pointSize(), 12);
    const CGRect badge = item->badgeView()->frame();
    EXPECT_EQ(badge.maxX(), button.maxX() - 1);
    EXPECT_EQ(badge.minY(), button.minY());
    EXPECT_EQ(item->badgeView()->label()->text(), "7");
}

// The first tap shows that a bar without a block takes touches quietly. Passing nullptr afterwards
// leaves the recording block in place, so the taps on the last and the first item give 4 and 1,
// one more than their indexes.
TEST_F(MISQuickSendAndPopMenuTest, ATapReportsTheItemsNumberAndAMissingBlockKeepsTheOld) {
    auto bar = hostedBar();
    std::vector<int64_t> reported;
    driver.tap(bar->items()[3]->button()); // no callback yet
    bar->setSelectBlock([&](int64_t n) { reported.push_back(n); });
    bar->setSelectBlock(nullptr);
    driver.tap(bar->items()[3]->button());
    driver.tap(bar->items()[0]->button());
    EXPECT_EQ(reported, (std::vector<int64_t>{4, 1}));
}

// Valid indexes run from 0 to 3, so 4 and -1 lie just outside at either end. 120 is shown as 99+,
// and 0 hides the badge again.
TEST_F(MISQuickSendAndPopMenuTest, BadgesByIndexIgnoreIndexesOutsideTheBar) {
    auto bar = hostedBar();
    bar->setBadgeValue(5, 4);
    bar->setBadgeValue(5, -1);
    for (auto& item : bar->items()) EXPECT_TRUE(item->badgeView()->isHidden());
    bar->setBadgeValue(120, 3);
    EXPECT_EQ(bar->items()[3]->badgeView()->label()->text(), "99+");
    EXPECT_FALSE(bar->items()[3]->badgeView()->isHidden());
    bar->setBadgeValue(0, 3);
    EXPECT_TRUE(bar->items()[3]->badgeView()->isHidden());
}

// Closed means three things together: hidden, alpha 0 and a table without height. Opening has to
// undo all three.
TEST_F(MISQuickSendAndPopMenuTest, TheMenuCoversTheScreenHiddenUntilOpened) {
    auto menu = hostedMenu(1, 3);
    EXPECT_EQ(menu->view()->frame(), CGRectMake(0, 0, 375, 667));
    EXPECT_TRUE(menu->view()->isHidden());
    EXPECT_EQ(menu->view()->alpha(), 0);
    EXPECT_EQ(menu->table()->frame(), CGRectMake(0, 0, 114, 0));
    EXPECT_EQ(menu->table()->superview(), menu->view());
    EXPECT_EQ(menu->table()->rowHeight(), 40);
    EXPECT_FALSE(menu->table()->isScrollEnabled());
    EXPECT_EQ(menu->table()->backgroundColor(), UIColor::rgb(247, 247, 247));
    EXPECT_EQ(menu->table()->layer().borderWidth, 0.5);
}

// Position 1 puts the table at x 0, and three rows of 40 give the height of 120.
TEST_F(MISQuickSendAndPopMenuTest, AtTheLeftThreeRowsOpenTo114By120) {
    auto menu = hostedMenu(1, 3);
    // Empties the log so that its first entry belongs to the toggle that follows.
    AnimationLog::clear();
    menu->toggleHisView();
    driver.settle();
    EXPECT_FALSE(menu->view()->isHidden());
    EXPECT_EQ(menu->view()->alpha(), 1);
    EXPECT_EQ(menu->table()->frame(), CGRectMake(0, 0, 114, 120));
    ASSERT_FALSE(AnimationLog::entries().empty());
    EXPECT_EQ(AnimationLog::entries().front().duration, 0.3);
}

// Position 2 puts the table against the right edge, 375 - 114 = 261, and two rows of 40 give 80.
TEST_F(MISQuickSendAndPopMenuTest, AtTheRightTwoRowsOpenTo80High) {
    auto menu = hostedMenu(2, 2);
    menu->toggleHisView();
    driver.settle();
    EXPECT_EQ(menu->table()->frame(), CGRectMake(261, 0, 114, 80));
}

TEST_F(MISQuickSendAndPopMenuTest, TheRowsShowTheirIconAndText) {
    auto menu = hostedMenu(1, 3);
    menu->toggleHisView();
    driver.settle();
    auto cell = menu->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "MISMessagePopViewListCellId");
    auto label = std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(1001));
    auto icon = std::dynamic_pointer_cast<UIImageView>(cell->contentView()->viewWithTag(1002));
    ASSERT_TRUE(label);
    ASSERT_TRUE(icon);
    EXPECT_EQ(label->text(), "收藏夹");
    EXPECT_EQ(label->frame(), CGRectMake(40, 5, 90, 30));
    EXPECT_EQ(label->textColor(), UIColor::rgb(74, 74, 74));
    EXPECT_EQ(icon->image()->name(), "Icon1");
    EXPECT_EQ(icon->frame(), CGRectMake(5, 5, 30, 30));
    ASSERT_TRUE(cell->selectedBackgroundView());
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), UIColor::rgb(185, 185, 185));
}

TEST_F(MISQuickSendAndPopMenuTest, ASecondToggleClosesAndHidesOnceTheAnimationEnds) {
    auto menu = hostedMenu(1, 3);
    menu->toggleHisView();
    driver.settle();
    menu->toggleHisView();
    // Read before settling: alpha and height hold their final values at once, while the hidden
    // flag waits for the end of the animation. Hiding at once would cut off the fade.
    EXPECT_EQ(menu->view()->alpha(), 0);
    EXPECT_EQ(menu->table()->frame().height(), 0);
    EXPECT_FALSE(menu->view()->isHidden());
    driver.settle();
    EXPECT_TRUE(menu->view()->isHidden());
}

TEST_F(MISQuickSendAndPopMenuTest, ATouchOutsideTheRowsCloses) {
    auto menu = hostedMenu(1, 3);
    menu->toggleHisView();
    driver.settle();
    EXPECT_FALSE(menu->view()->isHidden());
    // The point is right of the table, which is 114 wide, and below its 120.
    driver.tapAt(menu->view(), CGPointMake(200, 400));
    driver.settle();
    EXPECT_TRUE(menu->view()->isHidden());
    EXPECT_EQ(menu->view()->alpha(), 0);
}

TEST_F(MISQuickSendAndPopMenuTest, ChoosingARowReportsItBeforeTheMenuCloses) {
    auto menu = hostedMenu(1, 3);
    std::vector<int64_t> chosen;
    // -1 is no possible alpha, so it would show that the block did not run. The value 1 means the
    // menu was still open during the call.
    double alphaAtCall = -1;
    menu->setPopBlock([&](int64_t row) {
        chosen.push_back(row);
        alphaAtCall = menu->view()->alpha();
    });
    menu->setPopBlock(nullptr);
    menu->toggleHisView();
    driver.settle();
    driver.tapRow(menu->table(), NSIndexPath::indexPathForRow(1, 0));
    driver.settle();
    EXPECT_EQ(chosen, std::vector<int64_t>{1});
    EXPECT_EQ(alphaAtCall, 1);
    EXPECT_TRUE(menu->view()->isHidden());
    // The selection is cleared, so no row is still highlighted when the menu opens again.
    EXPECT_FALSE(menu->table()->indexPathForSelectedRow());
}
