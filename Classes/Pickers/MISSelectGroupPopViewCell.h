#pragma once
// A row of the class filter drop-down: a check button (22 by 22 at 10, 9) showing
// whether the row is the current filter, the row's text (bold 13-point grey at 35, 9,
// 90 by 22) and a light grey hairline along its bottom edge. The check button reports
// the row to the drop-down through `checkCell`.
#include "Platform/ui/UITableViewCell.h"

#include <cstdint>
#include <memory>

namespace platform::ui {
class UIButton;
class UILabel;
} // namespace platform::ui

class MISContactGroup;
class MISSelectGroupPopViewCell;

class MISSelectGroupPopViewCellDelegate {
public:
    virtual ~MISSelectGroupPopViewCellDelegate() = default;
    // The check button of the cell was tapped.
    virtual void checkCell(MISSelectGroupPopViewCell& cell) = 0;
};

class MISSelectGroupPopViewCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    void initialize() override;

    std::weak_ptr<MISSelectGroupPopViewCellDelegate> delegate;
    // The row's class; none on the first row ("全部联系人").
    std::shared_ptr<MISContactGroup> group;
    // The row the cell was made for.
    int64_t selectedIndex = 0;

    const std::shared_ptr<platform::ui::UIButton>& checkButton() const { return checkButton_; }
    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    // "ContactSelected.png" when checked, else "ContactUnselected.png".
    void setIsChecked(bool checked);
    // The check button's action: the delegate's checkCell with this cell.
    void clickCheck();

    static constexpr double kRowHeight = 40;

private:
    std::shared_ptr<platform::ui::UIButton> checkButton_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UIView> lineView_;
};
