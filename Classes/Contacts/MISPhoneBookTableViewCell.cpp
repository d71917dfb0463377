/*
 * Builds the fixed layout of a phone book row and passes taps on its invite button to the
 * delegate. initialize creates the subviews once; the owner then fills them on each use, and
 * prepareForReuse resets part of them in between.
 */
#include "Contacts/MISPhoneBookTableViewCell.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
std::shared_ptr<UILabel> phoneBookCellLabel(CGRect frame) {
    auto label = UILabel::initWithFrame(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::blackColor());
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextAlignment(NSTextAlignment::Left);
    return label;
}

std::shared_ptr<UIImageView> phoneBookCellPicture(CGRect frame, const char* image) {
    auto view = UIImageView::initWithFrame(frame);
    view->layer().cornerRadius = 2;
    view->setContentMode(UIViewContentMode::ScaleAspectFill);
    view->setImage(UIImage::imageNamed(image));
    return view;
}
} // namespace

std::shared_ptr<MISPhoneBookTableViewCell> MISPhoneBookTableViewCell::initWithStyle(UITableViewCellStyle style,
                                                                                 const std::string& reuseIdentifier) {
    return platform::ui::create<MISPhoneBookTableViewCell>(style, reuseIdentifier);
}

// The views are made here and not in a constructor, because shared_from_this needs a cell already
// owned by a shared_ptr.
void MISPhoneBookTableViewCell::initialize() {
    UITableViewCell::initialize();
    auto content = contentView();
    avatarImageView_ = phoneBookCellPicture(CGRect{{10, 7.5}, {45, 45}}, "Login.bundle/PhoneBookIcon_Parent");
    // ScaleAspectFill may draw beyond the frame, and the corner radius cuts the picture only when
    // the view clips.
    avatarImageView_->setClipsToBounds(true);
    content->addSubview(avatarImageView_);

    nameLabel_ = phoneBookCellLabel(CGRect{{72.5, 10}, {100, 20}});
    content->addSubview(nameLabel_);
    phoneLabel_ = phoneBookCellLabel(CGRect{{72.5, 30}, {80, 20}});
    content->addSubview(phoneLabel_);

    inviteButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    inviteButton_->setFrame(CGRect{{182.5, 5}, {90, 50}});
    inviteButton_->setImage(UIImage::imageNamed("Login.bundle/InviteOpen"), UIControlStateNormal);
    // The cell owns the button and the button holds this action, so a strong capture would form a
    // cycle and keep the cell alive.
    std::weak_ptr<MISPhoneBookTableViewCell> weak = std::static_pointer_cast<MISPhoneBookTableViewCell>(shared_from_this());
    inviteButton_->addTarget(
        [weak] {
            if (auto self = weak.lock()) self->inviteButtonPressed();
        },
        UIControlEventTouchUpInside);
    content->addSubview(inviteButton_);

    const double width = UIScreen::mainScreen()->bounds().width();
    // Placed from the right edge: on a screen 320 wide the icon runs from 270 to 295.
    callImageView_ = phoneBookCellPicture(CGRect{{width - 50, 17.5}, {25, 25}}, "Login.bundle/Call_Parent");
    content->addSubview(callImageView_);
}

// The pictures, indexPath and currentContact keep the previous row's values, so the owner must set
// them on each fill.
void MISPhoneBookTableViewCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    nameLabel_->setText("");
    phoneLabel_->setText("");
    inviteButton_->setHidden(false);
}

void MISPhoneBookTableViewCell::inviteButtonPressed() {
    if (auto d = delegate.lock()) d->inviteButtonSelectedWithCell(indexPath, currentContact);
}
