// The contact row with a signature: its layout, its bubble and what reuse leaves of it.
#include "support/Pictures.h"
#include "support/UIFixture.h"

#include "Contacts/MISContactTitleSignCell.h"
#include "Shell/MISSignView.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Builds a single contact row outside any table, lays it out and compares its views with fixed
// measures. laidOutRow() gives the row the screen's width and a height of 55, fills in the name
// and signature and puts it in the window before forcing the layout. The tests then read the
// frames, see whether the bubble is hidden, and check that a row made ready for reuse keeps
// neither its contents nor a pending avatar load.
class ContactTitleSignCellTest : public testsupport::UIFixture {
protected:
    // A row of the list's width and height, laid out.
    std::shared_ptr<MISContactTitleSignCell> laidOutRow(const std::string& name, const std::string& signature) {
        auto cell = platform::ui::create<MISContactTitleSignCell>(UITableViewCellStyle::Default,
                                                                  MISContactTitleSignCell::kReuseIdentifier);
        cell->setFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().width(), 55));
        cell->nameLabel()->setText(name);
        // Both texts go in before the layout pass, so the frames the tests read already take them
        // into account.
        cell->signView()->setText(signature);
        window->addSubview(cell);
        cell->layoutIfNeeded();
        return cell;
    }
};

TEST_F(ContactTitleSignCellTest, TheAvatarTheNameAndTheBubbleSitWhereTheRowPutsThem) {
    auto cell = laidOutRow("王老师", "用心陪伴每一个孩子");
    const double width = UIScreen::mainScreen()->bounds().width();
    EXPECT_EQ(cell->reuseIdentifier(), "MISContactTitleSignCell");
    EXPECT_EQ(cell->backgroundColor(), UIColor::whiteColor());
    EXPECT_EQ(cell->avatarImageView()->frame(), CGRectMake(10, 10, 35, 35));
    EXPECT_EQ(cell->avatarImageView()->layer().cornerRadius, 2);
    EXPECT_TRUE(cell->avatarImageView()->clipsToBounds());
    EXPECT_EQ(cell->avatarImageView()->contentMode(), UIViewContentMode::ScaleAspectFill);
    // The name starts after the avatar and its margins, 10 + 35 + 10 = 55, and takes a third of
    // the row, 125 on a width of 375.
    EXPECT_EQ(cell->nameLabel()->frame(), CGRectMake(55, 0, width / 3, 55));
    EXPECT_EQ(cell->nameLabel()->font(), UIFont::boldSystemFontOfSize(15));
    EXPECT_EQ(cell->nameLabel()->textColor(), UIColor::blackColor());
    const CGRect bubble = cell->signView()->frame();
    EXPECT_FALSE(cell->signView()->isHidden());
    // Only the right edge and the vertical middle of the bubble are fixed here, 10 from the edge
    // and at 55 / 2 = 27.5; its size is left open.
    EXPECT_DOUBLE_EQ(bubble.maxX(), width - 10);
    EXPECT_DOUBLE_EQ(bubble.midY(), 27.5);
}

TEST_F(ContactTitleSignCellTest, AnEmptySignatureShowsNoBubble) {
    auto cell = laidOutRow("李老师", "");
    EXPECT_TRUE(cell->signView()->isHidden());
}

TEST_F(ContactTitleSignCellTest, ReuseEmptiesTheRowAndCancelsItsAvatarLoad) {
    // Holding loads keeps the avatar request pending across prepareForReuse(), until the test
    // completes it by its address.
    ImageLoader::setHoldsLoads(true);
    auto cell = laidOutRow("王老师", "认真");
    ImageLoader::setImageWithURL(cell->avatarImageView(), "http://a/one.jpg", UIImage::imageNamed("Avatar_default_small"),
                                 nullptr);
    // Called directly, as a table would before handing the row out again.
    cell->prepareForReuse();
    EXPECT_EQ(cell->nameLabel()->text(), "");
    EXPECT_TRUE(cell->signView()->isHidden());
    EXPECT_EQ(cell->signView()->text(), "");
    EXPECT_EQ(cell->avatarImageView()->image(), nullptr);
    // The picture that arrives later does not land on the emptied row.
    ImageLoader::completeLoad("http://a/one.jpg", testsupport::redPNG(4, 4));
    // A late picture gets its chance to land here; without settling, the last check could pass
    // before anything was delivered.
    driver.settle();
    EXPECT_EQ(cell->avatarImageView()->image(), nullptr);
}

} // namespace
