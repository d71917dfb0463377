/*
 * Checks what the recipient picker's rows draw for a node of the selection tree: check image,
 * arrow, count, avatar, title and the frames between them. A test builds a tree, puts a row of one
 * class on the host's view and fills it with a node found by title. Checking, expanding and
 * collapsing go through the tree, and the row is filled again before its new look is examined.
 * Several tests fill one row with different nodes, since a reused row must drop what the previous
 * node left on it.
 */
#include "support/UIFixture.h"

#include "Pickers/MISContactCheckCell.h"
#include "Pickers/MISContactClassCheckCell.h"
#include "Pickers/MISContactSchoolCheckCell.h"
#include "Pickers/MISContactUserCheckCell.h"
#include "Pickers/RecipientTreeSources.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIViewController.h"

#include "support/Pictures.h"

using namespace platform::ui;
using namespace recipienttree;

namespace {
// An image view without an image gives an empty name, so a missing picture fails a name comparison
// instead of dereferencing null.
std::string rowImageName(const std::shared_ptr<UIImageView>& view) {
    return view->image() ? view->image()->name() : "";
}
} // namespace

class RecipientTreeRowsTest : public testsupport::UIFixture {
protected:
    // The base fixture is set up first, as the host is shown through it. Loads are held from the
    // start, so a picture arrives when a test completes its load and the placeholder can be
    // examined before that.
    void SetUp() override {
        UIFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
        host = UIViewController::create();
        show(host);
    }

    // A row of the class, 375 wide at its own height, on screen.
    template <class Cell>
    std::shared_ptr<Cell> row() {
        // The identifier and the height both come from the class given as Cell, so each row stands
        // at the size of its own class. Rows made in one test share the same origin and overlap,
        // which does not matter to frames measured inside a row.
        auto cell = platform::ui::create<Cell>(UITableViewCellStyle::Default, MISContactCheckCell::reuseIdentifier<Cell>());
        cell->setFrame(CGRectMake(0, 100, 375, Cell::heightForCell()));
        host->view()->addSubview(cell);
        return cell;
    }
    // Shows the node and lays the row out.
    template <class Cell>
    void fill(const std::shared_ptr<Cell>& cell, const std::shared_ptr<MISContactTreeItem>& item) {
        // The order matters: the node's texts and hidden parts are set first, and the layout that
        // follows places the title by them. Frames read before this returns could still be those
        // of the previous node.
        cell->updateCellWithObj(item);
        driver.settle();
        cell->layoutIfNeeded();
    }

    std::shared_ptr<UIViewController> host;
};

TEST_F(RecipientTreeRowsTest, EachRowClassHasItsIdentifierAndHeight) {
    EXPECT_EQ(MISContactCheckCell::reuseIdentifier<MISContactSchoolCheckCell>(), "MISContactSchoolCheckCell");
    EXPECT_EQ(MISContactCheckCell::reuseIdentifier<MISContactClassCheckCell>(), "MISContactClassCheckCell");
    EXPECT_EQ(MISContactCheckCell::reuseIdentifier<MISContactUserCheckCell>(), "MISContactUserCheckCell");
    // The shared base class has no height of its own, so a new row class needs its own
    // heightForCell or row() would give it a height of 0.
    EXPECT_EQ(MISContactCheckCell::heightForCell(), 0);
    EXPECT_EQ(MISContactSchoolCheckCell::heightForCell(), 40);
    EXPECT_EQ(MISContactClassCheckCell::heightForCell(), 40);
    EXPECT_EQ(MISContactUserCheckCell::heightForCell(), 55);
}

TEST_F(RecipientTreeRowsTest, TheCheckImageStandsDeeperForEachLevel) {
    auto tree = built({sunnySchool()});
    auto top = row<MISContactSchoolCheckCell>();
    auto cls = row<MISContactClassCheckCell>();
    auto member = row<MISContactUserCheckCell>();
    fill(top, node(*tree, "班级(全选)"));
    fill(cls, node(*tree, "一班"));
    fill(member, node(*tree, "刘强"));
    // The check image is 40 wide and as tall as its row; the level shows in its x of 10, 20 or 50.
    // In the member row the avatar follows at 50 + 40 = 90, centred at (55 - 30) / 2 = 12.5, and
    // the title starts 10 after it, at 90 + 30 + 10 = 130.
    EXPECT_EQ(top->checkImageView()->frame(), CGRectMake(10, 0, 40, 40));
    EXPECT_EQ(cls->checkImageView()->frame(), CGRectMake(20, 0, 40, 40));
    EXPECT_EQ(member->checkImageView()->frame(), CGRectMake(50, 0, 40, 55));
    EXPECT_EQ(member->avatarImageView()->frame(), CGRectMake(90, 12.5, 30, 30));
    EXPECT_EQ(member->titleLabel()->frame().minX(), 130);
    // The separator: one device pixel, from the check image to the right edge.
    const double pixel = 1 / UIScreen::mainScreen()->scale();
    // The width is what remains of 375 after the indent: 365, 355 and 325. At a scale of 2, for
    // example, the line is 0.5 high and starts at 39.5 in a row 40 high.
    EXPECT_EQ(top->separatorLine()->frame(), CGRectMake(10, 40 - pixel, 365, pixel));
    EXPECT_EQ(cls->separatorLine()->frame(), CGRectMake(20, 40 - pixel, 355, pixel));
    EXPECT_EQ(member->separatorLine()->frame(), CGRectMake(50, 55 - pixel, 325, pixel));
    for (auto label : {top->titleLabel(), cls->titleLabel(), member->titleLabel()}) {
        EXPECT_EQ(label->font().pointSize(), 14);
        EXPECT_TRUE(label->font().isBold());
    }
}

TEST_F(RecipientTreeRowsTest, TopRowsShowTheirCheckAndArrow) {
    auto tree = built({sunnySchool()});
    auto top = row<MISContactSchoolCheckCell>();
    auto classes = node(*tree, "班级(全选)");
    fill(top, classes);
    EXPECT_EQ(top->titleLabel()->text(), "班级(全选)");
    EXPECT_EQ(rowImageName(top->checkImageView()), "ContactUnselected");
    EXPECT_FALSE(top->expandImageView()->isHidden());
    // The up arrow stands for an expanded node, which this top node is as soon as the tree is
    // built.
    EXPECT_EQ(rowImageName(top->expandImageView()), "MISNotification.bundle/MISSendNotifiSelectUpArrow");
    EXPECT_EQ(top->expandImageView()->frame().maxX(), 365);

    // rowOf searches the rows showing at that moment, so the index is looked up right at the call.
    // The node itself carries the new state, and the same pointer is used to fill the row again.
    tree->checkItem(classes);
    tree->collapsItemAtIndexPath(rowOf(*tree, "班级(全选)"));
    fill(top, classes);
    EXPECT_EQ(rowImageName(top->checkImageView()), "ContactSelected");
    EXPECT_EQ(rowImageName(top->expandImageView()), "MISNotification.bundle/MISSendNotifiSelectDownArrow");

    // A node with no children has nothing to expand. The row last showed a selected node, so the
    // unselected image also proves that the refill replaces the old check.
    auto bare = MISContactTreeItem::create();
    bare->title = "教师组(全选)";
    fill(top, bare);
    EXPECT_TRUE(top->expandImageView()->isHidden());
    EXPECT_EQ(rowImageName(top->checkImageView()), "ContactUnselected");
}

TEST_F(RecipientTreeRowsTest, AGroupRowCountsItsChosenMembers) {
    auto tree = built({school(1, {}, {group(501, "一班", true,
                                             {{1, 2, "甲"}, {3, 4, "乙"}, {5, 6, "丙"}, {7, 8, "丁"}, {9, 10, "戊"}})})});
    auto cls = row<MISContactClassCheckCell>();
    auto one = node(*tree, "一班");
    // Members are found and checked although their class is still collapsed, because node() walks
    // the children and not the visible rows. Two of five gives "(2/5)", and a partly chosen class
    // keeps the unselected image.
    tree->checkItem(node(*tree, "乙"));
    tree->checkItem(node(*tree, "丁"));
    fill(cls, one);
    EXPECT_EQ(cls->selectedCountLabel()->text(), "(2/5)");
    EXPECT_FALSE(cls->selectedCountLabel()->isHidden());
    EXPECT_EQ(cls->selectedCountLabel()->font().pointSize(), 12);
    EXPECT_EQ(cls->selectedCountLabel()->textAlignment(), NSTextAlignment::Right);
    EXPECT_EQ(rowImageName(cls->checkImageView()), "ContactUnselected");
    EXPECT_EQ(rowImageName(cls->expandImageView()), "MISNotification.bundle/MISSendNotifiSelectDownArrow");
    // The count sits just left of the arrow, the title before it.
    EXPECT_EQ(cls->expandImageView()->frame().maxX(), 365);
    EXPECT_EQ(cls->selectedCountLabel()->frame().maxX(), cls->expandImageView()->frame().minX() - 5);
    EXPECT_EQ(cls->titleLabel()->frame().maxX(), cls->selectedCountLabel()->frame().minX() - 5);

    // Checking the class with two members already chosen adds the other three and leaves those two
    // chosen, giving "(5/5)".
    tree->checkItem(one);
    tree->expandItemAtIndexPath(rowOf(*tree, "一班"));
    fill(cls, one);
    EXPECT_EQ(cls->selectedCountLabel()->text(), "(5/5)");
    EXPECT_EQ(rowImageName(cls->checkImageView()), "ContactSelected");
    EXPECT_EQ(rowImageName(cls->expandImageView()), "MISNotification.bundle/MISSendNotifiSelectUpArrow");
}

TEST_F(RecipientTreeRowsTest, AGroupWithoutMembersShowsNoArrowOrCountAndItsTitleRunsToTheEdge) {
    auto tree = built({sunnySchool()});
    auto cls = row<MISContactClassCheckCell>();
    auto empty = built({school(1, {}, {group(503, "空班", true, {})})});
    fill(cls, node(*tree, "一班"));
    // These are asserted as preconditions: unless the count took up room beside the title first,
    // the wider title further down would prove nothing about reuse.
    ASSERT_GT(cls->selectedCountLabel()->frame().width(), 0);
    ASSERT_EQ(cls->titleLabel()->frame().maxX(), cls->selectedCountLabel()->frame().minX() - 5);
    // The same row reused for the empty class.
    fill(cls, node(*empty, "空班"));
    EXPECT_TRUE(cls->expandImageView()->isHidden());
    EXPECT_TRUE(cls->selectedCountLabel()->isHidden());
    EXPECT_EQ(cls->titleLabel()->text(), "空班");
    // With arrow and count hidden, the title ends at 375 - 10 = 365, the edge where the arrow
    // ended.
    EXPECT_EQ(cls->titleLabel()->frame().maxX(), 365);
    // And back to a class with members.
    fill(cls, node(*tree, "二班"));
    EXPECT_FALSE(cls->expandImageView()->isHidden());
    EXPECT_EQ(cls->titleLabel()->frame().maxX(), cls->selectedCountLabel()->frame().minX() - 5);
}

TEST_F(RecipientTreeRowsTest, AMemberRowShowsTheAvatarPlaceholderUntilThePictureArrives) {
    auto tree = built({school(1, {}, {group(501, "一班", true,
                                             {{1, 2, "甲", "http://pics.example/jia.png"}, {3, 4, "乙"}})})});
    auto member = row<MISContactUserCheckCell>();
    fill(member, node(*tree, "甲"));
    EXPECT_EQ(member->titleLabel()->text(), "甲");
    EXPECT_EQ(rowImageName(member->checkImageView()), "ContactUnselected");
    EXPECT_EQ(rowImageName(member->avatarImageView()), "Avatar_default_medium");
    // The fill itself asks for the picture, and the load stays pending because SetUp holds loads.
    EXPECT_EQ(ImageLoader::pendingURLs(), (std::vector<std::string>{"http://pics.example/jia.png"}));
    // Half of the avatar's width of 30, which makes it round.
    EXPECT_EQ(member->avatarImageView()->layer().cornerRadius, 15);

    // Reused for a member without a picture before the first one arrives: the late
    // picture does not land on the other member's row.
    tree->checkItem(node(*tree, "乙"));
    fill(member, node(*tree, "乙"));
    EXPECT_EQ(rowImageName(member->checkImageView()), "ContactSelected");
    // Asserted, so that the placeholder below is not accepted merely because no picture was
    // delivered.
    ASSERT_TRUE(ImageLoader::completeLoad("http://pics.example/jia.png", testsupport::redPNG(4, 4)));
    driver.settle();
    EXPECT_EQ(rowImageName(member->avatarImageView()), "Avatar_default_medium");

    // No load is completed a second time: after the one above, filling the row for its owner no
    // longer leaves the placeholder.
    fill(member, node(*tree, "甲"));
    EXPECT_NE(rowImageName(member->avatarImageView()), "Avatar_default_medium");
}

TEST_F(RecipientTreeRowsTest, ATapOnTheCheckImageCallsTheBlock) {
    auto tree = built({sunnySchool()});
    auto cls = row<MISContactClassCheckCell>();
    fill(cls, node(*tree, "一班"));
    driver.tap(cls->checkImageView()); // no block: nothing
    int taps = 0;
    // The block is set after the fill and counts through a reference, so the earlier tap leaves
    // the count at 0.
    cls->checkedBlock = [&] { ++taps; };
    driver.tap(cls->checkImageView());
    EXPECT_EQ(taps, 1);
    // A tap elsewhere in the row is not the check's.
    driver.tap(cls->titleLabel());
    EXPECT_EQ(taps, 1);
}
