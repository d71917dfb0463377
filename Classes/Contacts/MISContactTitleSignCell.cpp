/*
 * Lays out a contact row with a signature and supplies the avatar and name factories that the
 * other contact rows also use. The static factories return a fresh, unplaced view on each call;
 * the accessors call them once and keep the result. A change in a factory therefore alters the
 * other rows built from it, while a change in initialize alters this row alone.
 */
#include "Contacts/MISContactTitleSignCell.h"

#include "Shell/MISSignView.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

void MISContactTitleSignCell::initialize() {
    UITableViewCell::initialize();
    setBackgroundColor(UIColor::whiteColor());
    auto content = contentView();
    content->addSubview(avatarImageView());
    content->addSubview(nameLabel());
    content->addSubview(signView());

    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"avatarImageView", avatarImageView()}, {"nameLabel", nameLabel()}, {"signView", signView()}};
    // On a 320-point screen this is about 107, so the name ends near 162 and the rest is left to
    // the signature.
    const std::map<std::string, double> metrics{{"maxWidth", UIScreen::mainScreen()->bounds().width() / 3}};
    content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(
        "H:|-10-[avatarImageView(35)]-10-[nameLabel(maxWidth)]", NSLayoutFormatAlignAllCenterY, metrics, views));
    for (const char* format : {"H:[signView]-10-|", "V:|[nameLabel]|", "V:[avatarImageView(35)]"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));
    // The signature is tied to the right edge only by its format; this line gives it its vertical
    // place.
    content->addConstraint(NSLayoutConstraint::constraintWithItem(signView(), NSLayoutAttribute::CenterY,
                                                                  NSLayoutRelation::Equal, nameLabel(),
                                                                  NSLayoutAttribute::CenterY, 1, 0));
}

std::shared_ptr<UIImageView> MISContactTitleSignCell::contactAvatarImageView() {
    auto avatar = AutoLayout::autoLayoutImageView();
    avatar->layer().cornerRadius = 2;
    // Needed twice over: the rounded corners would not cut the picture otherwise, and an
    // aspect-filled picture can reach beyond its frame.
    avatar->setClipsToBounds(true);
    avatar->setContentMode(UIViewContentMode::ScaleAspectFill);
    return avatar;
}

std::shared_ptr<UILabel> MISContactTitleSignCell::contactNameLabel() {
    auto name = AutoLayout::autoLayoutLabel();
    name->setBackgroundColor(UIColor::clearColor());
    name->setTextColor(UIColor::blackColor());
    name->setFont(UIFont::boldSystemFontOfSize(15));
    name->setTextAlignment(NSTextAlignment::Left);
    return name;
}

const std::shared_ptr<UIImageView>& MISContactTitleSignCell::avatarImageView() {
    if (!avatarImageView_) avatarImageView_ = contactAvatarImageView();
    return avatarImageView_;
}

const std::shared_ptr<UILabel>& MISContactTitleSignCell::nameLabel() {
    if (!nameLabel_) nameLabel_ = contactNameLabel();
    return nameLabel_;
}

const std::shared_ptr<MISSignView>& MISContactTitleSignCell::signView() {
    if (!signView_) signView_ = MISSignView::autoLayoutSignView();
    return signView_;
}

void MISContactTitleSignCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    // Comes before the picture is cleared, so the load of the earlier contact cannot set it again
    // afterwards.
    ImageLoader::cancelImageLoad(avatarImageView());
    nameLabel()->setText("");
    avatarImageView()->setImage(nullptr);
    signView()->setText("");
}
