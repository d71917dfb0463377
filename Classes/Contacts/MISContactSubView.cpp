/*
 * Assembles one member row from a name, a full-row button, a thin line and a check picture. Each
 * accessor makes its part on first use and returns the same object afterwards, so initialize can
 * add the parts and then name them in the constraints without a separate build step. The order of
 * the addSubview calls decides what lies on top and so what gets the touches.
 */
#include "Contacts/MISContactSubView.h"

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
UIColor subViewLineColor() { return UIColor::rgb(217, 217, 217); }
} // namespace

std::shared_ptr<MISContactSubView> MISContactSubView::autoLayoutSubView() {
    auto view = platform::ui::create<MISContactSubView>();
    // Without this the constraints derived from the autoresizing mask would clash with those a
    // parent view adds.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

void MISContactSubView::initialize() {
    UIView::initialize();
    addSubview(nameLabel());
    // Added after the name so that it lies over it and takes a touch anywhere in the row.
    addSubview(selectButton());
    addSubview(lineView());
    addSubview(checkImageView());
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"nameLabel", nameLabel()}, {"selectButton", selectButton()}, {"line", lineView()}};
    for (const char* format : {"H:|-55-[nameLabel]-10-|", "H:|[selectButton]|", "H:|-55-[line]|", "V:|[nameLabel]|",
                               "V:|[selectButton]|", "V:|[line(0.33)]"})
        addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

const std::shared_ptr<UILabel>& MISContactSubView::nameLabel() {
    if (!nameLabel_) nameLabel_ = MISContactTitleSignCell::contactNameLabel();
    return nameLabel_;
}

const std::shared_ptr<UIButton>& MISContactSubView::selectButton() {
    if (!selectButton_) {
        selectButton_ = AutoLayout::autoLayoutButton();
        selectButton_->setBackgroundImage(Utils::imageWithColor(subViewLineColor()), UIControlStateHighlighted);
    }
    return selectButton_;
}

const std::shared_ptr<UIImageView>& MISContactSubView::checkImageView() {
    if (!checkImageView_) {
        checkImageView_ = AutoLayout::autoLayoutImageView();
        checkImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
        checkImageView_->setHidden(true);
    }
    return checkImageView_;
}

const std::shared_ptr<UIView>& MISContactSubView::lineView() {
    if (!lineView_) {
        lineView_ = AutoLayout::autoLayoutView();
        lineView_->setBackgroundColor(subViewLineColor());
    }
    return lineView_;
}

// Changes the picture only; the hidden flag set in checkImageView is not touched.
void MISContactSubView::setIsChecked(bool checked) {
    checkImageView()->setImage(UIImage::imageNamed(checked ? "ContactSelected" : "ContactUnselected"));
}
