#pragma once
// The row of one class in a notice-recipient list: a three-state check button, the class
// name and a fold arrow in its top 55 points; unfolded, one 44-point member row per
// member below (MISMasterContactSubView), in the members' order. The cell reports taps
// through two blocks and leaves the choosing to its owner.
//
// Check states: 3 is chosen, every other value (1, 2 and the 0 a new cell has) shows
// and acts as not chosen, so a tap turns 3 into 1 and anything else into 3.
#include "Platform/ui/UITableViewCell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
class NSLayoutConstraint;
} // namespace platform::ui

class MISMasterClassGroup;
class MISMasterContact;
class MISMasterContactSubView;

class MISMasterMutiContactCell : public platform::ui::UITableViewCell {
public:
    static constexpr double kClassRowHeight = 55;
    static constexpr double kMemberRowHeight = 44;
    static constexpr int64_t kMemberButtonTagBase = 1000;
    static constexpr uint64_t kStateChosen = 3;
    static constexpr uint64_t kStateNoneChosen = 1;

    static std::shared_ptr<MISMasterMutiContactCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                   const std::string& reuseIdentifier);
    using UITableViewCell::UITableViewCell;
    void initialize() override;

    // 55 folded, 55 + 44 × members unfolded.
    static double heightForCellWithContact(const std::shared_ptr<MISMasterClassGroup>& group);

    const std::shared_ptr<platform::ui::UILabel>& nameLabel();
    const std::shared_ptr<platform::ui::UIButton>& checkedButton();
    const std::shared_ptr<platform::ui::UIImageView>& expandImageView();
    // Kept for owners that show a check picture instead of the button.
    const std::shared_ptr<platform::ui::UIImageView>& checkImageView();

    uint64_t cellState() const { return cellState_; }
    // Stores the state; the button shows "ContactSelected" for 3, else "ContactUnselected".
    void setCellState(uint64_t state);
    bool isExpand() const { return isExpand_; }
    // Stores the flag; the arrow turns by π/2 unfolded, by 2π (its resting look) folded.
    void setIsExpand(bool expand);
    const std::vector<std::shared_ptr<MISMasterContact>>& subContacts() const { return subContacts_; }
    // Only unfolded and for another array: the member rows of the earlier array go, and
    // member i gets a row 55 + 44 × i from the top, its button tagged 1000 + i.
    void setSubContacts(const std::vector<std::shared_ptr<MISMasterContact>>& contacts);
    const std::vector<std::shared_ptr<MISMasterContactSubView>>& subViews() const { return subViews_; }

    // The check button 10 from the left, the name 10 after it up to 10 before the right edge.
    void adjustCellForFirstRow();

    std::function<void(int64_t)> selectedSubCellCompletion;
    std::function<void(uint64_t)> checkedButtonPressedCompletion;

    // 3 becomes 1, anything else 3; then checkedButtonPressedCompletion.
    void checkedButtonPressed();

    // The name empties, the arrow and the check button lose their pictures, and the
    // member rows go with their array.
    void prepareForReuse() override;

private:
    void memberTapped(platform::ui::UIButton& button);

    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<platform::ui::UIButton> checkedButton_;
    std::shared_ptr<platform::ui::UIImageView> expandImageView_;
    std::shared_ptr<platform::ui::UIImageView> checkImageView_;
    std::vector<std::shared_ptr<platform::ui::NSLayoutConstraint>> rowConstraints_;
    uint64_t cellState_ = 0;
    bool isExpand_ = false;
    std::vector<std::shared_ptr<MISMasterContact>> subContacts_;
    std::vector<std::shared_ptr<MISMasterContactSubView>> subViews_;
};
