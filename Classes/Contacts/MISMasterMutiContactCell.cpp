/*
 * Shows a class with its foldable members and turns taps into calls of two blocks. `initialize`
 * lays out the fixed top part; the owner then sets the name, the state, the fold flag and the
 * members, the fold flag before the members because `setSubContacts` ignores a folded cell. Member
 * rows are placed by index, and the same index travels back through the button's tag to
 * `selectedSubCellCompletion`. `heightForCellWithContact` uses the same two row heights, so the
 * table's row height and the placed rows must be changed together.
 */
#include "Contacts/MISMasterMutiContactCell.h"

#include "Contacts/MISContactTitleSignCell.h"
#include "Contacts/MISMasterContactSubView.h"
#include "Core/Utils.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

#include <numbers>

using namespace platform::ui;

std::shared_ptr<MISMasterMutiContactCell> MISMasterMutiContactCell::initWithStyle(UITableViewCellStyle style,
                                                                                 const std::string& reuseIdentifier) {
    return platform::ui::create<MISMasterMutiContactCell>(style, reuseIdentifier);
}

// The constraints are kept in `rowConstraints_` because `adjustCellForFirstRow` has to take
// exactly these off again.
void MISMasterMutiContactCell::initialize() {
    UITableViewCell::initialize();
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto content = contentView();
    content->addSubview(checkedButton());
    content->addSubview(nameLabel());
    content->addSubview(expandImageView());
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"check", checkedButton()}, {"name", nameLabel()}, {"arrow", expandImageView()}};
    // The check spans x = 50 to 76 and the name starts at 86. The name is pinned to the top with a
    // fixed height of 55 and not to the bottom, so the class line stays in place when the cell
    // grows for its members.
    rowConstraints_ = NSLayoutConstraint::constraintsWithVisualFormat(
        "H:|-50-[check(26)]-10-[name]-10-[arrow(15)]-10-|", NSLayoutFormatAlignAllCenterY, {}, views);
    for (const char* format : {"V:|[name(55)]", "V:[check(26)]", "V:[arrow(15)]"}) {
        auto more = NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views);
        rowConstraints_.insert(rowConstraints_.end(), more.begin(), more.end());
    }
    content->addConstraints(rowConstraints_);
}

// Static, so a table can ask for the height before a cell exists. An unfolded group of three
// members gives 55 + 44 × 3 = 187; a null group counts as folded and gives 55.
double MISMasterMutiContactCell::heightForCellWithContact(const std::shared_ptr<MISMasterClassGroup>& group) {
    if (!group || !group->isExpand) return kClassRowHeight;
    return kClassRowHeight + kMemberRowHeight * static_cast<double>(group->members.size());
}

const std::shared_ptr<UILabel>& MISMasterMutiContactCell::nameLabel() {
    if (!nameLabel_) nameLabel_ = MISContactTitleSignCell::contactNameLabel();
    return nameLabel_;
}

const std::shared_ptr<UIButton>& MISMasterMutiContactCell::checkedButton() {
    if (!checkedButton_) {
        checkedButton_ = AutoLayout::autoLayoutButton();
        checkedButton_->setBackgroundImage(UIImage::imageNamed("ContactUnselected"), UIControlStateNormal);
        // The cell owns the button and the button owns this action, so a strong pointer here would
        // keep the cell alive for good.
        std::weak_ptr<MISMasterMutiContactCell> weak = std::static_pointer_cast<MISMasterMutiContactCell>(shared_from_this());
        checkedButton_->addTarget(
            [weak] {
                if (auto self = weak.lock()) self->checkedButtonPressed();
            },
            UIControlEventTouchUpInside);
    }
    return checkedButton_;
}

const std::shared_ptr<UIImageView>& MISMasterMutiContactCell::expandImageView() {
    if (!expandImageView_) {
        expandImageView_ = AutoLayout::autoLayoutImageView();
        expandImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
        expandImageView_->setImage(UIImage::imageNamed("ContactCellUnfold"));
    }
    return expandImageView_;
}

// Made without a picture and not added to the cell here; an owner that wants it does both.
const std::shared_ptr<UIImageView>& MISMasterMutiContactCell::checkImageView() {
    if (!checkImageView_) {
        checkImageView_ = AutoLayout::autoLayoutImageView();
        checkImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    }
    return checkImageView_;
}

// Does not run the completion block, so an owner can set the state from its own data without being
// called back.
void MISMasterMutiContactCell::setCellState(uint64_t state) {
    cellState_ = state;
    checkedButton()->setBackgroundImage(
        UIImage::imageNamed(state == kStateChosen ? "ContactSelected" : "ContactUnselected"), UIControlStateNormal);
}

// The new state is stored before the block runs, so the block receives the state after the tap: a
// new cell's 0 becomes 3, and the next tap gives 1.
void MISMasterMutiContactCell::checkedButtonPressed() {
    setCellState(cellState_ == kStateChosen ? kStateNoneChosen : kStateChosen);
    if (checkedButtonPressedCompletion) checkedButtonPressedCompletion(cellState_);
}

// The angle is absolute, not added to the last one, so repeated calls with the same flag leave the
// arrow as it is.
void MISMasterMutiContactCell::setIsExpand(bool expand) {
    isExpand_ = expand;
    expandImageView()->setTransform(CGAffineTransformMakeRotation(expand ? std::numbers::pi / 2 : 2 * std::numbers::pi));
}

// The arrays are compared by their pointers: the same member objects in the same order count as
// the array already shown, and no row is rebuilt. A folded call returns before touching anything,
// so rows built earlier stay until `prepareForReuse` or another array takes them away.
void MISMasterMutiContactCell::setSubContacts(const std::vector<std::shared_ptr<MISMasterContact>>& contacts) {
    if (!isExpand_ || contacts == subContacts_) return;
    // Taking a row out of its superview also drops the constraints that tie it to the content
    // view, so they need no list of their own.
    for (const auto& old : subViews_) old->removeFromSuperview();
    subViews_.clear();
    subContacts_ = contacts;
    auto content = contentView();
    std::weak_ptr<MISMasterMutiContactCell> weak = std::static_pointer_cast<MISMasterMutiContactCell>(shared_from_this());
    for (size_t i = 0; i < contacts.size(); ++i) {
        // A null member still gets a row, unchecked and without a name. Skipping it would shift
        // the later rows away from their indexes in the array.
        const auto& member = contacts[i];
        auto row = MISMasterContactSubView::autoLayoutSubView();
        row->setIsChecked(member && member->isChecked);
        row->nameLabel()->setText(Utils::shownText(member ? member->userName : "", Utils::kShownLineLength));
        // The tag carries the member's index: member 2 gets 1002, and `memberTapped` takes the
        // base off again to report 2.
        row->selectBgButton()->setTag(kMemberButtonTagBase + static_cast<int64_t>(i));
        row->selectBgButton()->addTargetWithSender(
            [weak](UIControl& sender) {
                if (auto self = weak.lock()) self->memberTapped(static_cast<UIButton&>(sender));
            },
            UIControlEventTouchUpInside);
        content->addSubview(row);
        // Member 2 starts at 55 + 44 × 2 = 143 and ends at 187, which is the full height of a cell
        // with three members.
        const std::map<std::string, std::shared_ptr<UIView>> views{{"row", row}};
        const std::map<std::string, double> metrics{
            {"top", kClassRowHeight + kMemberRowHeight * static_cast<double>(i)}, {"height", kMemberRowHeight}};
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|[row]|", 0, {}, views));
        content->addConstraints(
            NSLayoutConstraint::constraintsWithVisualFormat("V:|-top-[row(height)]", 0, metrics, views));
        subViews_.push_back(row);
    }
}

// The row's own check picture is left alone; the owner decides whether the tap changes it.
void MISMasterMutiContactCell::memberTapped(UIButton& button) {
    if (selectedSubCellCompletion) selectedSubCellCompletion(button.tag() - kMemberButtonTagBase);
}

// The earlier constraints must go first, since a check button held at both 50 and 10 from the left
// could not be satisfied. The new set takes their place in `rowConstraints_`, so a second call
// replaces it in the same way.
void MISMasterMutiContactCell::adjustCellForFirstRow() {
    auto content = contentView();
    content->removeConstraints(rowConstraints_);
    const std::map<std::string, std::shared_ptr<UIView>> views{{"check", checkedButton()}, {"name", nameLabel()}};
    rowConstraints_ = NSLayoutConstraint::constraintsWithVisualFormat("H:|-10-[check(26)]-10-[name]-10-|",
                                                                      NSLayoutFormatAlignAllCenterY, {}, views);
    for (const char* format : {"V:|[name(55)]", "V:[check(26)]"}) {
        auto more = NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views);
        rowConstraints_.insert(rowConstraints_.end(), more.begin(), more.end());
    }
    content->addConstraints(rowConstraints_);
}

// `cellState_`, `isExpand_` and the two blocks keep their values, so the owner sets them anew for
// the next class; `setCellState` also brings the check picture back.
void MISMasterMutiContactCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    nameLabel()->setText("");
    expandImageView()->setImage(nullptr);
    checkedButton()->setBackgroundImage(nullptr, UIControlStateNormal);
    for (const auto& old : subViews_) old->removeFromSuperview();
    subViews_.clear();
    // Without this, a reused cell given the same members again would take them as already shown
    // and stay without rows.
    subContacts_.clear();
}
