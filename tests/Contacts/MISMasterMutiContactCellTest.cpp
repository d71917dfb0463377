// The class row of a notice-recipient list hosted by a recording owner: its height folded
// and unfolded, the member rows it takes only while unfolded, the member taps it reports,
// its two layouts and its three-state check button.
#include "support/UIFixture.h"

#include "Contacts/MISMasterContactSubView.h"
#include "Contacts/MISMasterMutiContactCell.h"
#include "Core/Utils.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIViewController.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using namespace platform::ui;

// Every test starts with a new folded cell, 320 wide and 55 high, inside a shown host. Tests
// change it through its setters or simulated taps, then read back rows, frames, images and texts.
// The two callbacks append to vectors, so a test can check how often and in what order the cell
// reported, not just the last value.
class MultiContactCellTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        host = UIViewController::create();
        show(host);
        cell = MISMasterMutiContactCell::initWithStyle(UITableViewCellStyle::Default, "MasterCell");
        cell->setFrame(CGRect{{0, 0}, {320, 55}});
        host->view()->addSubview(cell);
        cell->selectedSubCellCompletion = [this](int64_t index) { tappedMembers.push_back(index); };
        cell->checkedButtonPressedCompletion = [this](uint64_t state) { states.push_back(state); };
    }

    // User ids count from 100 and names from 1, so members(3) gives ids 100 to 102 with names
    // ending in 1 to 3.
    static std::vector<std::shared_ptr<MISMasterContact>> members(size_t n) {
        std::vector<std::shared_ptr<MISMasterContact>> list;
        for (size_t i = 0; i < n; ++i) {
            auto m = MISMasterContact::create();
            m->userId = static_cast<int64_t>(100 + i);
            m->userName = "家长" + std::to_string(i + 1);
            // Only index 1 is checked, so a list of two or more shows both check images, while
            // members(1) has no checked member.
            m->isChecked = i == 1;
            list.push_back(m);
        }
        return list;
    }
    // The image is dereferenced without a null check, so this must not be called after
    // prepareForReuse, which leaves the button with no background image.
    std::string checkImage() { return cell->checkedButton()->backgroundImageForState(UIControlStateNormal)->name(); }
    void tapCheck() { driver.tap(cell->checkedButton()); }

    std::shared_ptr<UIViewController> host;
    std::shared_ptr<MISMasterMutiContactCell> cell;
    std::vector<int64_t> tappedMembers;
    std::vector<uint64_t> states;
};

// Each member adds 44 to the base of 55, so 30 members give 55 + 30 * 44 = 1375. While folded the
// members don't count, and a null group gets the folded height.
TEST_F(MultiContactCellTest, AClassIs55HighFoldedAndGrowsByItsMembersUnfolded) {
    auto group = MISMasterClassGroup::create();
    group->members = members(30);
    EXPECT_EQ(MISMasterMutiContactCell::heightForCellWithContact(group), 55);
    group->isExpand = true;
    EXPECT_EQ(MISMasterMutiContactCell::heightForCellWithContact(group), 1375);
    EXPECT_EQ(MISMasterMutiContactCell::heightForCellWithContact(nullptr), 55);
}

TEST_F(MultiContactCellTest, AMemberRowShowsOneLineOfALongName) {
    // A name of 64 KB, as the server may send one: the row lays out its start.
    std::string name = "A";
    // The loop adds 21845 characters of 3 bytes in UTF-8, which with the leading A makes 65536
    // bytes. The A also shifts the characters to offsets 1, 4, 7 and so on, so a cut at a multiple
    // of 3 bytes would fall inside one.
    for (size_t i = 0; i < (64u << 10) / 3; ++i) name += "张";
    auto list = members(1);
    list[0]->userName = name;
    // Unfolding has to come first, because a folded cell drops the members it is given.
    cell->setIsExpand(true);
    cell->setSubContacts(list);
    ASSERT_EQ(cell->subViews().size(), 1u);
    // The expected text comes from the same helper and limit, so this checks that the row shows
    // the shortened name, whatever the limit is.
    EXPECT_EQ(cell->subViews()[0]->nameLabel()->text(), Utils::shownText(name, Utils::kShownLineLength));
}

TEST_F(MultiContactCellTest, MembersAreTakenOnlyUnfoldedAndReportTheirIndex) {
    const auto list = members(3);
    cell->setSubContacts(list);
    EXPECT_TRUE(cell->subViews().empty());
    // The refused list isn't stored either, so the same list can still build its rows once the
    // cell is unfolded.
    EXPECT_TRUE(cell->subContacts().empty());

    cell->setIsExpand(true);
    cell->setSubContacts(list);
    cell->setFrame(CGRect{{0, 0}, {320, 55 + 3 * 44}});
    cell->layoutIfNeeded();
    ASSERT_EQ(cell->subViews().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& row = cell->subViews()[i];
        // Laying out the cell places the rows; the views inside a row are read after its own
        // layout pass.
        row->layoutIfNeeded();
        // Rows stack below the 55 high class row, so the one at index 2 starts at 55 + 2 * 44 =
        // 143.
        EXPECT_EQ(row->frame(), (CGRect{{0, 55 + 44.0 * static_cast<double>(i)}, {320, 44}}));
        EXPECT_EQ(row->nameLabel()->text(), "家长" + std::to_string(i + 1));
        EXPECT_EQ(row->checkImageView()->image()->name(), i == 1 ? "ContactSelected" : "ContactUnselected");
        EXPECT_EQ(row->selectBgButton()->tag(), 1000 + static_cast<int64_t>(i));
        EXPECT_EQ(row->checkImageView()->frame(), (CGRect{{55, 9}, {26, 26}}));
        EXPECT_EQ(row->iconImageView()->image()->name(), "Avatar_default_small");
        EXPECT_EQ(row->lineView()->frame(), (CGRect{{55, 0}, {265, 0.33}}));
    }
    driver.tap(cell->subViews()[2]->selectBgButton());
    // The button carries the tag 1002, but the callback gets the plain index 2.
    EXPECT_EQ(tappedMembers, std::vector<int64_t>{2});

    // The same array again changes nothing; another replaces the rows.
    cell->setSubContacts(list);
    EXPECT_EQ(cell->subViews().size(), 3u);
    cell->setSubContacts(members(1));
    EXPECT_EQ(cell->subViews().size(), 1u);
    // Counting the content view's children shows that the three earlier rows left the view tree
    // too, and not only the subViews list.
    EXPECT_EQ(cell->contentView()->subviews().size(), 4u); // check, name, arrow, one member
}

TEST_F(MultiContactCellTest, TheArrowTurnsAQuarterUnfolded) {
    cell->setIsExpand(true);
    EXPECT_TRUE(cell->isExpand());
    EXPECT_EQ(cell->expandImageView()->transform(), CGAffineTransformMakeRotation(std::numbers::pi / 2));
    cell->setIsExpand(false);
    EXPECT_TRUE(cell->expandImageView()->transform().isIdentity());
}

TEST_F(MultiContactCellTest, TheClassRowAndTheFirstRowLayouts) {
    cell->nameLabel()->setText("三年级二班");
    cell->layoutIfNeeded();
    // The check button is centred in the row, (55 - 26) / 2 = 14.5. The name starts 10 after it at
    // 50 + 26 + 10 = 86 and ends at 285, 10 before the arrow at 295.
    EXPECT_EQ(cell->checkedButton()->frame(), (CGRect{{50, 14.5}, {26, 26}}));
    EXPECT_EQ(cell->nameLabel()->frame().minX(), 86);
    EXPECT_EQ(cell->nameLabel()->frame().height(), 55);
    EXPECT_EQ(cell->expandImageView()->frame(), (CGRect{{295, 20}, {15, 15}}));
    EXPECT_EQ(cell->nameLabel()->frame().maxX(), 285);

    // In this layout the check button moves to 10, so the name starts at 10 + 26 + 10 = 46. It
    // also runs on to 310, over the space the arrow takes in the other layout.
    cell->adjustCellForFirstRow();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->checkedButton()->frame().minX(), 10);
    EXPECT_EQ(cell->nameLabel()->frame().minX(), 46);
    EXPECT_EQ(cell->nameLabel()->frame().maxX(), 310);
}

TEST_F(MultiContactCellTest, TheCheckButtonGoesThroughItsStates) {
    // A new row is not chosen, looks it and a tap chooses it.
    EXPECT_EQ(cell->cellState(), 0u);
    EXPECT_EQ(checkImage(), "ContactUnselected");
    cell->setCellState(0);
    EXPECT_EQ(checkImage(), "ContactUnselected");
    tapCheck();
    EXPECT_EQ(cell->cellState(), 3u);
    EXPECT_EQ(checkImage(), "ContactSelected");

    // State 2 looks the same as 0 and a tap also leads to 3; from 3 a tap leads to 1, not back to
    // the earlier state.
    cell->setCellState(2);
    EXPECT_EQ(checkImage(), "ContactUnselected");
    tapCheck();
    EXPECT_EQ(cell->cellState(), 3u);
    EXPECT_EQ(checkImage(), "ContactSelected");
    tapCheck();
    EXPECT_EQ(cell->cellState(), 1u);
    EXPECT_EQ(checkImage(), "ContactUnselected");
    // Three entries for three taps: the two setCellState calls reported nothing.
    EXPECT_EQ(states, (std::vector<uint64_t>{3, 3, 1}));
}

TEST_F(MultiContactCellTest, ReuseEmptiesTheNameAndClearsThePictures) {
    cell->nameLabel()->setText("三年级二班");
    cell->setIsExpand(true);
    cell->setSubContacts(members(2));
    cell->prepareForReuse();
    EXPECT_EQ(cell->nameLabel()->text(), "");
    EXPECT_EQ(cell->expandImageView()->image(), nullptr);
    EXPECT_EQ(cell->checkedButton()->backgroundImageForState(UIControlStateNormal), nullptr);
    EXPECT_TRUE(cell->subViews().empty());
}

} // namespace
