/*
 * Lays out a contact-request row once and refills it for each contact it shows. initialize creates
 * the parts with the button and the state label both hidden; updateCellWithObj shows one of the
 * two by the friend state. A tap goes through clickAdd to the delegate, and prepareForReuse clears
 * the row between contacts. The contact and the delegate are held weakly, so others must keep them
 * alive.
 */
#include "Contacts/MISApplyHistoryCell.h"

#include "Core/Utils.h"
#include "Data/Contacts/MISContactUser.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISApplyHistoryCell> MISApplyHistoryCell::initWithReuseIdentifier(const std::string& reuseIdentifier) {
    return platform::ui::create<MISApplyHistoryCell>(UITableViewCellStyle::Default, reuseIdentifier);
}

void MISApplyHistoryCell::initialize() {
    UITableViewCell::initialize();
    setSelectionStyle(UITableViewCellSelectionStyle::None);

    avatarImageView_ = UIImageView::initWithFrame(CGRectMake(10, 10, 35, 35));
    avatarImageView_->setBackgroundColor(UIColor::clearColor());
    avatarImageView_->layer().cornerRadius = 5;
    // Without clipping, the corner radius would not cut the picture, and an aspect-fill image
    // could spill over the square.
    avatarImageView_->setClipsToBounds(true);
    avatarImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);

    nameLabel_ = UILabel::initWithFrame(CGRectMake(55, 10, 160, 20));
    nameLabel_->setBackgroundColor(UIColor::clearColor());
    nameLabel_->setTextColor(UIColor::blackColor());
    nameLabel_->setFont(UIFont::boldSystemFontOfSize(14));
    nameLabel_->setTextAlignment(NSTextAlignment::Left);

    verifyLabel_ = UILabel::initWithFrame(CGRectMake(55, 30, 160, 20));
    verifyLabel_->setBackgroundColor(UIColor::clearColor());
    verifyLabel_->setTextColor(UIColor::lightGrayColor());
    verifyLabel_->setFont(UIFont::systemFontOfSize(12));
    verifyLabel_->setTextAlignment(NSTextAlignment::Left);

    // Shared by the button and the state label, which are never shown together. 12.5 + 30 + 12.5
    // fills the 55-point row, so both are centred in height.
    const CGRect right = CGRectMake(230, 12.5, 80, 30);
    buttonAdd_ = UIButton::initWithFrame(right);
    buttonAdd_->setTitle("通过验证", UIControlStateNormal);
    buttonAdd_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    buttonAdd_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
    buttonAdd_->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
    buttonAdd_->addTarget(weakAction(this, &MISApplyHistoryCell::clickAdd), UIControlEventTouchUpInside);
    buttonAdd_->setHidden(true);

    stateLabel_ = UILabel::initWithFrame(right);
    stateLabel_->setBackgroundColor(UIColor::clearColor());
    stateLabel_->setTextColor(UIColor::darkGrayColor());
    stateLabel_->setFont(UIFont::systemFontOfSize(14));
    stateLabel_->setTextAlignment(NSTextAlignment::Center);
    stateLabel_->setText("已添加");
    stateLabel_->setHidden(true);

    auto content = contentView();
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (const std::shared_ptr<UIView>& part :
         {std::static_pointer_cast<UIView>(avatarImageView_), std::static_pointer_cast<UIView>(nameLabel_),
          std::static_pointer_cast<UIView>(verifyLabel_), std::static_pointer_cast<UIView>(buttonAdd_),
          std::static_pointer_cast<UIView>(stateLabel_)})
        content->addSubview(part);
}

void MISApplyHistoryCell::updateCellWithObj(const std::shared_ptr<MISContactUser>& contact) {
    // Stored even when null, so a later tap cannot hand over the previous contact; the labels are
    // then left as they are.
    obj_ = contact;
    if (!contact) return;
    nameLabel_->setText(Utils::shownText(contact->displayName().value_or(""), Utils::kShownLineLength));
    verifyLabel_->setText(Utils::shownText(contact->verifyText, Utils::kShownLineLength));
    // The placeholder also serves a contact without an avatar address, for which an empty URL is
    // passed.
    ImageLoader::setImageWithURL(avatarImageView_, Utils::smallAvatarURLFromURLString(contact->avatarAdress).value_or(""),
                                 UIImage::imageNamed("Avatar_default_small"), nullptr);
    const bool pending = contact->contactFriendState == 0;
    buttonAdd_->setHidden(!pending);
    // Undoes the disabling done by clickAdd; refilling the row is what makes the button usable
    // again.
    buttonAdd_->setEnabled(true);
    stateLabel_->setHidden(pending);
}

void MISApplyHistoryCell::clickAdd() {
    // Disabled before the delegate is told: if the delegate refills the row within the call, the
    // button must end up enabled, and a second tap must not send the request twice.
    buttonAdd_->setEnabled(false);
    // obj() is null once the contact has been released, so the delegate has to accept null.
    if (auto d = delegate()) d->clickedButtonWithObj(obj());
}

void MISApplyHistoryCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    // A load still running for the earlier contact could otherwise put its picture into the row
    // after it has been given to another.
    ImageLoader::cancelImageLoad(avatarImageView_);
    avatarImageView_->setImage(nullptr);
    verifyLabel_->setText("");
    buttonAdd_->setHidden(true);
    stateLabel_->setHidden(true);
}
