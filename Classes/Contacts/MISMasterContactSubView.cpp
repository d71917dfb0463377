/*
 * Builds a member row from five views that its getters make on first use and then keep, so the
 * order in which they are asked for does not matter. `initialize` adds them to the row and ties
 * them together with constraints; after that only the check picture changes, through
 * `setIsChecked`. The row gives its button no action of its own: the owner adds a target to
 * `selectBgButton` and decides what a tap means.
 */
#include "Contacts/MISMasterContactSubView.h"

#include "Contacts/MISContactTitleSignCell.h"
#include "Core/Utils.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

namespace {
// One grey for two uses, the top line and the pressed button's picture, so both change together.
UIColor masterSubViewLineColor() { return UIColor::rgb(217, 217, 217); }
} // namespace

std::shared_ptr<MISMasterContactSubView> MISMasterContactSubView::autoLayoutSubView() {
    auto view = platform::ui::create<MISMasterContactSubView>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// The button is added first and so lies beneath the pictures and the name. Labels and image views
// take no touches by default, so a tap on them still reaches the button.
void MISMasterContactSubView::initialize() {
    UIView::initialize();
    addSubview(selectBgButton());
    addSubview(checkImageView());
    addSubview(iconImageView());
    addSubview(nameLabel());
    addSubview(lineView());
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"check", checkImageView()}, {"icon", iconImageView()},      {"name", nameLabel()},
        {"button", selectBgButton()}, {"line", lineView()}};
    // The check spans x = 55 to 81; a bare "-" is the standard gap between neighbours. Centring
    // works because "V:|[name]|" below makes the name fill the row's height, so the two pictures
    // need only their own heights.
    addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|-55-[check(26)]-[icon(30)]-[name]-10-|",
                                                                   NSLayoutFormatAlignAllCenterY, {}, views));
    for (const char* format : {"V:|[name]|", "V:[check(26)]", "V:[icon(30)]", "H:|[button]|", "V:|[button]|",
                               "H:|-55-[line]|", "V:|[line(0.33)]"})
        addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

const std::shared_ptr<UILabel>& MISMasterContactSubView::nameLabel() {
    if (!nameLabel_) nameLabel_ = MISContactTitleSignCell::contactNameLabel();
    return nameLabel_;
}

const std::shared_ptr<UIImageView>& MISMasterContactSubView::checkImageView() {
    if (!checkImageView_) {
        checkImageView_ = AutoLayout::autoLayoutImageView();
        checkImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
        checkImageView_->setImage(UIImage::imageNamed("ContactUnselected"));
    }
    return checkImageView_;
}

const std::shared_ptr<UIImageView>& MISMasterContactSubView::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = AutoLayout::autoLayoutImageView();
        iconImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
        iconImageView_->setImage(UIImage::imageNamed("Avatar_default_small"));
    }
    return iconImageView_;
}

const std::shared_ptr<UIButton>& MISMasterContactSubView::selectBgButton() {
    if (!selectBgButton_) {
        selectBgButton_ = AutoLayout::autoLayoutButton();
        selectBgButton_->setBackgroundImage(Utils::imageWithColor(masterSubViewLineColor()), UIControlStateHighlighted);
    }
    return selectBgButton_;
}

const std::shared_ptr<UIView>& MISMasterContactSubView::lineView() {
    if (!lineView_) {
        lineView_ = AutoLayout::autoLayoutView();
        lineView_->setBackgroundColor(masterSubViewLineColor());
    }
    return lineView_;
}

// Changes the flag and the picture only and reports to nobody, so the owner can call it freely
// while it fills the row.
void MISMasterContactSubView::setIsChecked(bool checked) {
    isChecked_ = checked;
    checkImageView()->setImage(UIImage::imageNamed(checked ? "ContactSelected" : "ContactUnselected"));
}
