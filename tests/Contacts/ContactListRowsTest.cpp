// The rows of the contact lists: the plain row, the row with a count, the parents row
// with its member rows, laid out in a window, and what reuse leaves of them.
#include "support/UIFixture.h"

#include "Contacts/MISContactMultiCell.h"
#include "Contacts/MISContactSubView.h"
#include "Contacts/MISContactTitleCell.h"
#include "Contacts/MISContactTitleRedNotifyCell.h"
#include "Data/Contacts/MISContactExpanded.h"
#include "Data/Contacts/MISContactParent.h"
#include "Messaging/MISBadgeView.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform::ui;

namespace {

// Rows are placed in the fixture's window and laid out before their frames are read, since the
// frames checked here come from a layout pass. Expected values are built from the screen's width,
// so they hold on whatever screen the fixture sets up.
class ContactListRowsTest : public testsupport::UIFixture {
protected:
    template <class Cell>
    std::shared_ptr<Cell> laidOut(double height = 55, const char* reuseId = "") {
        // Frame first, then window, then layout: the pass needs the row's final size to resolve
        // its subviews. What a test sets afterwards, such as a badge value or member rows, needs
        // another layoutIfNeeded before frames are read.
        auto cell = platform::ui::create<Cell>(UITableViewCellStyle::Default, std::string(reuseId));
        cell->setFrame(CGRectMake(0, 0, width(), height));
        window->addSubview(cell);
        cell->layoutIfNeeded();
        return cell;
    }
    static double width() { return UIScreen::mainScreen()->bounds().width(); }

    // Each name ends in its index from 0, so a test can tell that the rows keep the list's order.
    static std::vector<std::shared_ptr<MISContactUser>> members(size_t n) {
        std::vector<std::shared_ptr<MISContactUser>> list;
        for (size_t i = 0; i < n; ++i) {
            auto p = MISContactParent::create();
            p->contactName = "家长" + std::to_string(i);
            list.push_back(p);
        }
        return list;
    }
};

TEST_F(ContactListRowsTest, ThePlainRowPutsTheAvatarAndTheNameSideBySide) {
    auto cell = laidOut<MISContactTitleCell>(55, MISContactTitleCell::kReuseIdentifier);
    EXPECT_EQ(cell->reuseIdentifier(), "MISContactsTitleCell");
    EXPECT_EQ(cell->avatarImageView()->frame(), CGRectMake(10, 10, 35, 35));
    // The name starts at 55, which is the avatar's 10 + 35 and a gap of 10, and ends 10 short of
    // the right edge: 55 + (width - 65) = width - 10.
    EXPECT_EQ(cell->nameLabel()->frame(), CGRectMake(55, 0, width() - 65, 55));
    EXPECT_EQ(cell->nameLabel()->font(), UIFont::boldSystemFontOfSize(15));
    EXPECT_EQ(MISContactTitleCell::heightForCell(), 55);
    cell->nameLabel()->setText("群通知");
    cell->avatarImageView()->setImage(UIImage::imageNamed("Notice"));
    // Text and image were set just above, so finding them empty below shows that reuse cleared
    // them, not that they were never filled.
    cell->prepareForReuse();
    EXPECT_EQ(cell->nameLabel()->text(), "");
    EXPECT_EQ(cell->avatarImageView()->image(), nullptr);
}

TEST_F(ContactListRowsTest, TheCountRowShowsItsBadgeFrom1AndForgetsItOnReuse) {
    auto cell = laidOut<MISContactTitleRedNotifyCell>(55, MISContactTitleRedNotifyCell::kReuseIdentifier);
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell->backgroundColor(), UIColor::whiteColor());
    EXPECT_EQ(cell->nameLabel()->frame().width(), 2 * width() / 3);
    EXPECT_TRUE(cell->badgeView()->isHidden());
    cell->badgeView()->setBadgeValue(100);
    cell->layoutIfNeeded();
    EXPECT_FALSE(cell->badgeView()->isHidden());
    EXPECT_EQ(cell->badgeView()->label()->text(), "99+");
    EXPECT_DOUBLE_EQ(cell->badgeView()->frame().midY(), 27.5);
    // The badge's bounds are converted to the content view's coordinates before its right edge is
    // measured, so the check holds whichever view the badge sits in. The margin of 20 counts from
    // the content view, which the disclosure arrow can make narrower than the row.
    EXPECT_DOUBLE_EQ(cell->badgeView()->convertRectToView(cell->badgeView()->bounds(), cell->contentView().get()).maxX(),
                     cell->contentView()->bounds().width() - 20);
    cell->nameLabel()->setText("新联系人");
    cell->prepareForReuse();
    EXPECT_TRUE(cell->badgeView()->isHidden());
    EXPECT_EQ(cell->nameLabel()->text(), "");
}

TEST_F(ContactListRowsTest, TheArrowTurnsAQuarterWhileTheParentsRowIsOpen) {
    auto cell = laidOut<MISContactMultiCell>();
    EXPECT_EQ(cell->expandImageView()->image()->name(), "ContactCellUnfold");
    EXPECT_EQ(cell->expandImageView()->frame(), CGRectMake(width() - 25, 20, 15, 15));
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyle::None);
    // For a rotation, a is the cosine and b the sine, so atan2(b, a) gives the angle back: a = 0
    // and b = 1 yield pi / 2. The transform is read afresh at each call.
    auto angle = [&] {
        const auto& t = cell->expandImageView()->transform();
        return std::atan2(t.b, t.a);
    };
    cell->setIsExpand(true);
    EXPECT_NEAR(angle(), std::numbers::pi / 2, 1e-9);
    cell->setIsExpand(false);
    // A whole turn: the arrow as drawn.
    EXPECT_NEAR(angle(), 0, 1e-9);
    // The angle alone would also be 0 for a shrunken arrow, so a = 1 pins the scale too.
    EXPECT_NEAR(cell->expandImageView()->transform().a, 1, 1e-9);
}

// The contacts page turns the arrow of a new row before the row is first laid out.
TEST_F(ContactListRowsTest, AnArrowTurnedBeforeTheFirstLayoutIsShownFull) {
    for (bool open : {false, true}) {
        auto cell = platform::ui::create<MISContactMultiCell>(UITableViewCellStyle::Default, std::string());
        // The turn comes before the row has a frame or a window; moving it below the layout would
        // no longer test this case.
        cell->setIsExpand(open);
        cell->setFrame(CGRectMake(0, 0, width(), 55));
        window->addSubview(cell);
        cell->layoutIfNeeded();
        // One frame fits both states: a 15 by 15 square turned a quarter about its centre covers
        // the same box.
        EXPECT_EQ(cell->expandImageView()->frame(), CGRectMake(width() - 25, 20, 15, 15)) << open;
        cell->removeFromSuperview();
    }
}

TEST_F(ContactListRowsTest, AClosedParentsRowTakesNoMembers) {
    auto cell = laidOut<MISContactMultiCell>();
    cell->setSubContacts(members(3));
    // The list is dropped, not kept for a later opening, so a row must be opened before it is
    // given its members.
    EXPECT_TRUE(cell->subContacts().empty());
    EXPECT_TRUE(cell->subViews().empty());
}

TEST_F(ContactListRowsTest, AnOpenParentsRowStacksAMemberRowPerParentAndReportsTheOneTapped) {
    // 187 is the open height for three parents: 55 + 3 * 44.
    auto cell = laidOut<MISContactMultiCell>(187);
    cell->setIsExpand(true);
    const auto list = members(3);
    cell->setSubContacts(list);
    cell->layoutIfNeeded();
    ASSERT_EQ(cell->subViews().size(), 3U);
    for (size_t k = 0; k < 3; ++k) {
        const auto& sub = cell->subViews()[k];
        // Member rows start below the top 55 points; for k = 2 the row begins at 55 + 88 = 143 and
        // ends at 187, the bottom of the cell.
        EXPECT_EQ(sub->frame(), CGRectMake(0, 55 + 44 * static_cast<double>(k), cell->contentView()->bounds().width(), 44));
        EXPECT_EQ(sub->selectButton()->tag(), 1000 + static_cast<int64_t>(k));
        EXPECT_EQ(sub->nameLabel()->text(), "家长" + std::to_string(k));
    }
    // The top 55 points hold the avatar, the name and the arrow whatever the height.
    EXPECT_EQ(cell->nameLabel()->frame().height(), 55);
    EXPECT_EQ(cell->avatarImageView()->frame(), CGRectMake(10, 10, 35, 35));
    // The same list again adds nothing.
    cell->setSubContacts(list);
    EXPECT_EQ(cell->subViews().size(), 3U);

    // No completion yet: a tap reports nothing and breaks nothing.
    driver.tap(cell->subViews()[1]->selectButton());
    std::vector<int64_t> tapped;
    cell->setSelectedSubCellCompletion([&](int64_t k) { tapped.push_back(k); });
    driver.tap(cell->subViews()[2]->selectButton());
    // The completion gets the index without the tag's base of 1000: tag 1002 arrives as 2. The
    // earlier tap on row 1 is not delivered late.
    EXPECT_EQ(tapped, std::vector<int64_t>{2});
}

TEST_F(ContactListRowsTest, AParentsRowIs55HighClosedAnd44MoreAParentOpen) {
    auto parents = MISContactExpanded::create();
    for (int i = 0; i < 3; ++i) parents->users.push_back(MISContactParent::create());
    // The three users do not count while the row is closed.
    EXPECT_EQ(MISContactMultiCell::heightForCellWithContact(parents), 55);
    parents->isExpand = true;
    EXPECT_EQ(MISContactMultiCell::heightForCellWithContact(parents), 187);
    // A contact that is not an expandable group gets the plain height.
    EXPECT_EQ(MISContactMultiCell::heightForCellWithContact(MISContactParent::create()), 55);
}

TEST_F(ContactListRowsTest, AMemberRowIsAButtonWithItsNameAndATopLine) {
    auto sub = MISContactSubView::autoLayoutSubView();
    // Placed by its frame here, not by a parents row's constraints.
    sub->setTranslatesAutoresizingMaskIntoConstraints(true);
    sub->setFrame(CGRectMake(0, 0, width(), 44));
    window->addSubview(sub);
    sub->layoutIfNeeded();
    EXPECT_EQ(sub->nameLabel()->frame(), CGRectMake(55, 0, width() - 65, 44));
    EXPECT_EQ(sub->selectButton()->frame(), CGRectMake(0, 0, width(), 44));
    // The line starts where the name does and runs to the right edge, while the name stops 10
    // short of it.
    EXPECT_EQ(sub->lineView()->frame(), CGRectMake(55, 0, width() - 55, 0.33));
    EXPECT_EQ(sub->lineView()->backgroundColor(), UIColor::rgb(217, 217, 217));
    EXPECT_NE(sub->selectButton()->backgroundImageForState(UIControlStateHighlighted), nullptr);
    EXPECT_TRUE(sub->checkImageView()->isHidden());
    sub->setIsChecked(true);
    EXPECT_EQ(sub->checkImageView()->image()->name(), "ContactSelected");
    sub->setIsChecked(false);
    EXPECT_EQ(sub->checkImageView()->image()->name(), "ContactUnselected");
    // Unchecking changes the picture but leaves the mark hidden, as it was at the start.
    EXPECT_TRUE(sub->checkImageView()->isHidden());
}

} // namespace
