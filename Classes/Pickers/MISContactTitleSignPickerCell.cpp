/*
 * Builds the shared person row around a control that the subclass supplies, then fills it from a
 * contact. initialize runs once and calls leftControl(), so a subclass must be able to make its
 * control by then. After that the row alternates between showContact, which overwrites avatar,
 * name and signature, and prepareForReuse, which empties them and stops a pending picture.
 */
#include "Pickers/MISContactTitleSignPickerCell.h"

#include "Contacts/MISContactTitleSignCell.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactParent.h"
#include "Shell/MISSignView.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

void MISContactTitleSignPickerCell::initialize() {
    UITableViewCell::initialize();
    auto content = contentView();
    // Asked for once and kept, so the view that is added is the same one that the constraints
    // name.
    auto control = leftControl();
    content->addSubview(control);
    content->addSubview(avatarImageView());
    content->addSubview(nameLabel());
    content->addSubview(signView());

    const double nameWidth = UIScreen::mainScreen()->bounds().width() / 3;
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"control", control}, {"avatar", avatarImageView()}, {"name", nameLabel()}, {"sign", signView()}};
    const std::map<std::string, double> metrics{{"nameWidth", nameWidth}};
    // On a 320-point screen the control takes 10 to 32, the avatar 42 to 77, and the name starts
    // at 87 and is about 107 wide. The bubble is fixed only at its right edge, 10 points from the
    // row's.
    for (const char* format : {"H:|-10-[control(22)]-10-[avatar(35)]-10-[name(nameWidth)]", "H:[sign]-10-|",
                               "V:[control(22)]", "V:[avatar(35)]", "V:|[name]|"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));
    // The cast gives both entries of the braced list the same type, which the loop needs.
    for (const auto& centred : {control, std::static_pointer_cast<UIView>(avatarImageView())})
        content->addConstraint(NSLayoutConstraint::constraintWithItem(centred, NSLayoutAttribute::CenterY,
                                                                      NSLayoutRelation::Equal, content,
                                                                      NSLayoutAttribute::CenterY, 1, 0));
    content->addConstraint(NSLayoutConstraint::constraintWithItem(signView(), NSLayoutAttribute::CenterY,
                                                                  NSLayoutRelation::Equal, nameLabel(),
                                                                  NSLayoutAttribute::CenterY, 1, 0));
}

const std::shared_ptr<UIImageView>& MISContactTitleSignPickerCell::avatarImageView() {
    // Avatar and name views come from MISContactTitleSignCell, so a change to its builders shows
    // in these rows too.
    if (!avatarImageView_) avatarImageView_ = MISContactTitleSignCell::contactAvatarImageView();
    return avatarImageView_;
}

const std::shared_ptr<UILabel>& MISContactTitleSignPickerCell::nameLabel() {
    if (!nameLabel_) nameLabel_ = MISContactTitleSignCell::contactNameLabel();
    return nameLabel_;
}

const std::shared_ptr<MISSignView>& MISContactTitleSignPickerCell::signView() {
    if (!signView_) signView_ = MISSignView::autoLayoutSignView();
    return signView_;
}

std::string MISContactTitleSignPickerCell::signatureTextForContact(const MISContactUser& contact) {
    const auto* parent = dynamic_cast<const MISContactParent*>(&contact);
    // The cast yields null for anyone who is not a parent. A parent's own signature is not used,
    // even when there are no child classes and the text stays empty.
    if (!parent) return contact.signature;
    std::string text;
    for (size_t i = 0; i < parent->childClassInfo.size(); ++i) {
        const std::string& entry = parent->childClassInfo[i];
        // The break depends on the position and not on the text so far, so an empty first entry
        // still keeps its line.
        if (i > 0) text += "\n";
        // "grade-class" shows the class alone; an entry with no "-", or with several,
        // is shown as it stands.
        const size_t dash = entry.find('-');
        // "Grade3-Class2" has its only dash at 6, so the text from 7 on, "Class2", is shown.
        // "K-1-A" has a second dash at 3 and stays whole. An entry that ends in its only dash
        // gives an empty line.
        if (dash != std::string::npos && entry.find('-', dash + 1) == std::string::npos)
            text += entry.substr(dash + 1);
        else
            text += entry;
    }
    return text;
}

void MISContactTitleSignPickerCell::showContact(const MISContactUser& contact) {
    // No valid URL still goes to the loader: the view forgets a URL given before, whose
    // picture would otherwise land on this person's row.
    ImageLoader::setImageWithURL(avatarImageView(), Utils::smallAvatarURLFromURLString(contact.avatarAdress).value_or(""),
                                 UIImage::imageNamed(kAvatarPlaceholder), nullptr);
    // A contact without a display name gets an empty label, which also replaces the name shown
    // before.
    nameLabel()->setText(Utils::shownText(contact.displayName().value_or(""), Utils::kShownLineLength));
    signView()->setText(signatureTextForContact(contact));
}

void MISContactTitleSignPickerCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    // Cancelled before the picture is removed below, so that a load still under way does not fill
    // the emptied view again.
    ImageLoader::cancelImageLoad(avatarImageView());
    nameLabel()->setText("");
    signView()->setText("");
    avatarImageView()->setImage(nullptr);
}
