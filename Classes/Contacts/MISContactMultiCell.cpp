/*
 * Lays out a contact row that can unfold into one tappable line per member. The top part is fixed
 * by constraints when the cell is initialized, while the member lines are built only when a list
 * arrives on an open row. The caller therefore sets the open flag first and the list second, and
 * takes the row height from the static height method. A tap travels from the line's button through
 * its tag to the completion, which receives an index into the list.
 */
#include "Contacts/MISContactMultiCell.h"

#include "Contacts/MISContactSubView.h"
#include "Contacts/MISContactTitleCell.h"
#include "Contacts/MISContactTitleSignCell.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactExpanded.h"
#include "Data/Contacts/MISContactUser.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

#include <numbers>

using namespace platform::ui;

namespace {
// Both the member lines' offsets and the cell's height come from these two numbers. The layout
// strings repeat 55 and 44 as literals, so the values have to change together.
constexpr double kMultiCellTopHeight = 55;
constexpr double kMultiCellSubRowHeight = 44;
} // namespace

void MISContactMultiCell::initialize() {
    UITableViewCell::initialize();
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto content = contentView();
    content->addSubview(avatarImageView());
    content->addSubview(nameLabel());
    content->addSubview(expandImageView());
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"avatarImageView", avatarImageView()}, {"nameLabel", nameLabel()}, {"expandImageView", expandImageView()}};
    // The shared centre line ties the avatar and the arrow to the name label. The label is pinned
    // to the top and 55 high, so all three centre at 27.5 and stay there when the cell grows.
    content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(
        "H:|-10-[avatarImageView(35)]-10-[nameLabel]-10-[expandImageView(15)]-10-|", NSLayoutFormatAlignAllCenterY, {},
        views));
    for (const char* format : {"V:|[nameLabel(55)]", "V:[expandImageView(15)]", "V:[avatarImageView(35)]"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

const std::shared_ptr<UIImageView>& MISContactMultiCell::avatarImageView() {
    if (!avatarImageView_) avatarImageView_ = MISContactTitleSignCell::contactAvatarImageView();
    return avatarImageView_;
}

const std::shared_ptr<UILabel>& MISContactMultiCell::nameLabel() {
    if (!nameLabel_) nameLabel_ = MISContactTitleSignCell::contactNameLabel();
    return nameLabel_;
}

const std::shared_ptr<UIImageView>& MISContactMultiCell::expandImageView() {
    if (!expandImageView_) {
        expandImageView_ = AutoLayout::autoLayoutImageView();
        expandImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
        expandImageView_->setImage(UIImage::imageNamed("ContactCellUnfold"));
    }
    return expandImageView_;
}

void MISContactMultiCell::setIsExpand(bool expand) {
    isExpand_ = expand;
    // A full turn gives the same picture as no rotation, so closing puts the arrow back in its
    // resting position.
    expandImageView()->setTransform(CGAffineTransformMakeRotation(expand ? std::numbers::pi / 2 : 2 * std::numbers::pi));
}

void MISContactMultiCell::setSubContacts(const std::vector<std::shared_ptr<MISContactUser>>& contacts) {
    // A list given to a closed row is not kept, so it must be given again after opening. The
    // comparison is between pointers: the same contact objects in the same order count as the same
    // list, even if their fields have changed.
    if (!isExpand_ || contacts == subContacts_) return;
    subContacts_ = contacts;
    auto content = contentView();
    for (size_t k = 0; k < contacts.size(); ++k) {
        auto sub = MISContactSubView::autoLayoutSubView();
        // The tag carries the position to tapButton, which subtracts the base again: the third
        // member gets 1002 and is reported as 2.
        sub->selectButton()->setTag(kSubButtonTagBase + static_cast<int64_t>(k));
        // The cell holds the line, whose button holds this closure. A strong pointer here would
        // close that circle and keep the cell alive.
        std::weak_ptr<MISContactMultiCell> weak = std::static_pointer_cast<MISContactMultiCell>(shared_from_this());
        sub->selectButton()->addTargetWithSender(
            [weak](UIControl& sender) {
                if (auto self = weak.lock()) self->tapButton(static_cast<UIButton&>(sender));
            },
            UIControlEventTouchUpInside);
        // A null member still gets a line, with an empty name, so that the indexes keep matching
        // the list.
        const auto& member = contacts[k];
        sub->nameLabel()->setText(
            member ? Utils::shownText(member->displayName().value_or(""), Utils::kShownLineLength) : "");
        content->addSubview(sub);
        const std::string name = "subView" + std::to_string(k);
        const std::map<std::string, std::shared_ptr<UIView>> views{{name, sub}};
        // For k = 2 the line starts at 55 + 44 × 2 = 143, directly under the second one, which
        // ends there.
        const std::map<std::string, double> metrics{
            {"top", kMultiCellTopHeight + kMultiCellSubRowHeight * static_cast<double>(k)}};
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|[" + name + "]|", 0, {}, views));
        content->addConstraints(
            NSLayoutConstraint::constraintsWithVisualFormat("V:|-top-[" + name + "(44)]", 0, metrics, views));
        subViews_.push_back(sub);
    }
}

void MISContactMultiCell::setSelectedSubCellCompletion(std::function<void(int64_t)> completion) {
    selectedSubCellCompletion_ = std::move(completion);
}

void MISContactMultiCell::tapButton(UIButton& button) {
    if (selectedSubCellCompletion_) selectedSubCellCompletion_(button.tag() - kSubButtonTagBase);
}

void MISContactMultiCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    // The pending load is cancelled before the picture is cleared, so that the previous contact's
    // avatar does not arrive late in the reused cell.
    ImageLoader::cancelImageLoad(avatarImageView());
    nameLabel()->setText("");
    avatarImageView()->setImage(nullptr);
}

double MISContactMultiCell::heightForCellWithContact(const std::shared_ptr<MISContactBase>& contact) {
    // The cast gives null for another kind of contact and for a null pointer alike, and both take
    // the plain title row's height. An open row with two members gets 55 + 88 = 143.
    auto parents = std::dynamic_pointer_cast<MISContactExpanded>(contact);
    if (!parents || !parents->isExpand) return MISContactTitleCell::heightForCell();
    return kMultiCellTopHeight + kMultiCellSubRowHeight * static_cast<double>(parents->users.size());
}
