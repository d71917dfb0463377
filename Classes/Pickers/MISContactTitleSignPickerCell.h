#pragma once
// The common part of the two person rows of the message tab's pickers: from the left,
// a 22-point control of the row's own (a check image or a delete button), the avatar
// (35 by 35, rounded by 2), the name in bold 15-point black a third of the screen wide,
// and the signature bubble ending 10 points from the right edge, centred on the name.
// The parts are made on first use; a row reused for another person cancels its
// pending avatar load and empties its name and signature, so nothing of the earlier
// person is left (the subclasses clear their own pictures too).
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactUser;
class MISSignView;

class MISContactTitleSignPickerCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    // The platform's, then the parts and their layout around the left control.
    void initialize() override;

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView();
    const std::shared_ptr<platform::ui::UILabel>& nameLabel();
    const std::shared_ptr<MISSignView>& signView();

    // Shows a person as every picker row does: the avatar from the small picture of its
    // avatar text (the placeholder "Avatar_default_small" until it arrives), its shown
    // name, and its signature bubble (signatureTextForContact).
    void showContact(const MISContactUser& contact);
    // The bubble's text: a parent's child classes one a line, each "grade-class" entry
    // as the part after its "-"; any other person's signature.
    static std::string signatureTextForContact(const MISContactUser& contact);

    // The pending avatar load is cancelled; name and signature become empty; the avatar
    // is removed.
    void prepareForReuse() override;

    static constexpr const char* kAvatarPlaceholder = "Avatar_default_small";
    static constexpr double kRowHeight = 55;

protected:
    // The subclass's 22 by 22 control at the row's left; made by the subclass.
    virtual std::shared_ptr<platform::ui::UIView> leftControl() = 0;

private:
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<MISSignView> signView_;
};
