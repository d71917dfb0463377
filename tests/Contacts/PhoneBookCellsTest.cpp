// The rows of the phone books: the phone-book row's layout, its invite button's report
// to the delegate and its reuse; the call-record row's layout.
#include "support/UIFixture.h"

#include "Contacts/CallRecordsTableViewCell.h"
#include "Contacts/MISPhoneBookTableViewCell.h"
#include "Data/Contacts/MISPhoneBookContact.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Keeps each report in order of arrival, so a test can check how many came as well as what they
// held.
struct InviteTaps : MISPhoneBookTableViewCellDelegate {
    std::vector<std::pair<NSIndexPath, std::shared_ptr<MISPhoneBookContact>>> taps;
    void inviteButtonSelectedWithCell(const NSIndexPath& ip, const std::shared_ptr<MISPhoneBookContact>& c) override {
        taps.emplace_back(ip, c);
    }
};

class PhoneBookCellsTest : public testsupport::UIFixture {};

TEST_F(PhoneBookCellsTest, ThePhoneBookRowLaysOutItsPicturesTextsAndButton) {
    auto cell = MISPhoneBookTableViewCell::initWithStyle(UITableViewCellStyle::Default, "phoneBookCellId");
    EXPECT_EQ(MISPhoneBookTableViewCell::heightForCell(), 60);
    // Centred in the row of 60: (60 − 45) / 2 = 7.5.
    EXPECT_EQ(cell->avatarImageView()->frame(), CGRectMake(10, 7.5, 45, 45));
    EXPECT_EQ(cell->avatarImageView()->layer().cornerRadius, 2);
    EXPECT_TRUE(cell->avatarImageView()->clipsToBounds());
    EXPECT_EQ(cell->avatarImageView()->contentMode(), UIViewContentMode::ScaleAspectFill);
    EXPECT_EQ(cell->avatarImageView()->image()->name(), "Login.bundle/PhoneBookIcon_Parent");
    // The two labels share everything but their frames and lie directly on each other: the name
    // from 10 to 30, the phone from 30 to 50.
    for (const auto& [label, frame] : {std::pair{cell->nameLabel(), CGRectMake(72.5, 10, 100, 20)},
                                       std::pair{cell->phoneLabel(), CGRectMake(72.5, 30, 80, 20)}}) {
        EXPECT_EQ(label->frame(), frame);
        EXPECT_EQ(label->font().pointSize(), 12);
        EXPECT_FALSE(label->font().isBold());
        EXPECT_EQ(label->textColor(), UIColor::blackColor());
        EXPECT_EQ(label->textAlignment(), NSTextAlignment::Left);
    }
    // Starts 10 points after the name's right edge, 72.5 + 100 = 172.5, and leaves 5 above and
    // below.
    EXPECT_EQ(cell->inviteButton()->frame(), CGRectMake(182.5, 5, 90, 50));
    EXPECT_EQ(cell->inviteButton()->buttonType(), UIButtonType::Custom);
    EXPECT_EQ(cell->inviteButton()->imageForState(UIControlStateNormal)->name(), "Login.bundle/InviteOpen");
    // Measured from the right edge of a row 375 wide: from 325 to 350, with 25 left over, and
    // centred in height by (60 − 25) / 2 = 17.5.
    EXPECT_EQ(cell->callImageView()->frame(), CGRectMake(375 - 50, 17.5, 25, 25));
    EXPECT_EQ(cell->callImageView()->layer().cornerRadius, 2);
    EXPECT_EQ(cell->callImageView()->image()->name(), "Login.bundle/Call_Parent");
}

TEST_F(PhoneBookCellsTest, TheInviteButtonReportsTheRowAndItsEntry) {
    auto cell = MISPhoneBookTableViewCell::initWithStyle(UITableViewCellStyle::Default, "phoneBookCellId");
    auto taps = std::make_shared<InviteTaps>();
    auto entry = MISPhoneBookContact::create();
    entry->userId = 77;
    // The report carries these two values as the cell's user set them, so both must be renewed
    // whenever the cell is given to another row.
    cell->indexPath = NSIndexPath::indexPathForRow(3, 0);
    cell->currentContact = entry;
    // A tap without a delegate must pass quietly.
    cell->inviteButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(taps->taps.empty()); // no delegate yet
    cell->delegate = taps;
    cell->inviteButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Exactly one: the tap made before the delegate was set isn't stored and delivered later.
    ASSERT_EQ(taps->taps.size(), 1u);
    EXPECT_EQ(taps->taps[0].first, NSIndexPath::indexPathForRow(3, 0));
    // A comparison of pointers, so the delegate gets the entry itself and not an equal copy.
    EXPECT_EQ(taps->taps[0].second, entry);
}

TEST_F(PhoneBookCellsTest, AReusedPhoneBookRowHasNoTextsAndShowsItsButton) {
    auto cell = MISPhoneBookTableViewCell::initWithStyle(UITableViewCellStyle::Default, "phoneBookCellId");
    cell->nameLabel()->setText("张三");
    cell->phoneLabel()->setText("13800000011");
    // Set to the opposite of what reuse must restore; otherwise a hidden button would carry over
    // to the next entry shown in this cell.
    cell->inviteButton()->setHidden(true);
    // Called directly, in place of a table that takes the cell back for another row.
    cell->prepareForReuse();
    EXPECT_EQ(cell->nameLabel()->text(), "");
    EXPECT_EQ(cell->phoneLabel()->text(), "");
    EXPECT_FALSE(cell->inviteButton()->isHidden());
}

TEST_F(PhoneBookCellsTest, TheCallRecordRowLaysOutItsThreeLabels) {
    auto cell = CallRecordsTableViewCell::initWithStyle(UITableViewCellStyle::Default, "callRecordCellId");
    EXPECT_EQ(CallRecordsTableViewCell::heightForCell(), 60);
    // Unlike the phone-book labels, these differ in alignment too, so the case carries it beside
    // the frame.
    struct Case {
        std::shared_ptr<UILabel> label;
        CGRect frame;
        NSTextAlignment alignment;
    };
    // The two left labels run from 4 to 29 and from 31 to 56, leaving 4 at the top and bottom of
    // the 60 and 2 between. The time runs from 235 to 355, which keeps 20 on the right as the
    // others keep on the left, and is centred by (60 − 25) / 2 = 17.5.
    for (const Case& c : {Case{cell->nameLabel(), CGRectMake(20, 4, 100, 25), NSTextAlignment::Left},
                          Case{cell->callDurationLabel(), CGRectMake(20, 31, 120, 25), NSTextAlignment::Left},
                          Case{cell->callTimeLabel(), CGRectMake(375 - 140, 17.5, 120, 25), NSTextAlignment::Right}}) {
        EXPECT_EQ(c.label->frame(), c.frame);
        EXPECT_EQ(c.label->font().pointSize(), 12);
        EXPECT_TRUE(c.label->font().isBold());
        EXPECT_EQ(c.label->textColor(), UIColor::blackColor());
        EXPECT_EQ(c.label->textAlignment(), c.alignment);
        // The labels belong to the content view, not to the cell itself, so their frames are in
        // its coordinates.
        EXPECT_EQ(c.label->superview(), cell->contentView());
    }
}

} // namespace
