#pragma once
// A row of a phone book, 60 points high: the person's picture, name and mobile number,
// the invite button (when the person does not use the service yet) and the call icon.
// The owner fills the views; the cell keeps its row and its entry and hands a tap on
// the invite button to its delegate. A reused row has no texts and shows its invite
// button again.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISPhoneBookContact;

class MISPhoneBookTableViewCellDelegate {
public:
    virtual ~MISPhoneBookTableViewCellDelegate() = default;
    // The invite button of the row at `indexPath` showing `contact` was tapped.
    virtual void inviteButtonSelectedWithCell(const platform::ui::NSIndexPath& indexPath,
                                              const std::shared_ptr<MISPhoneBookContact>& contact) {
        (void)indexPath;
        (void)contact;
    }
};

class MISPhoneBookTableViewCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISPhoneBookTableViewCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                    const std::string& reuseIdentifier);
    void initialize() override;

    static double heightForCell() { return 60; }

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView() const { return avatarImageView_; }
    const std::shared_ptr<platform::ui::UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& phoneLabel() const { return phoneLabel_; }
    const std::shared_ptr<platform::ui::UIButton>& inviteButton() const { return inviteButton_; }
    const std::shared_ptr<platform::ui::UIImageView>& callImageView() const { return callImageView_; }

    // The row the cell shows and its entry, set by the owner.
    platform::ui::NSIndexPath indexPath;
    std::shared_ptr<MISPhoneBookContact> currentContact;
    std::weak_ptr<MISPhoneBookTableViewCellDelegate> delegate;

    // Clears the name and the number and shows the invite button.
    void prepareForReuse() override;
    // The invite button's action: the delegate hears of the row and its entry.
    void inviteButtonPressed();

private:
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_, callImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_, phoneLabel_;
    std::shared_ptr<platform::ui::UIButton> inviteButton_;
};
