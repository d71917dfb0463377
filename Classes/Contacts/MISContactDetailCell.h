#pragma once
// The row of a school parent's profile that shows the parent's name over the remark name,
// with the alias button on the right ("modifyAlias.png", 30 points wide, the row's
// height), which opens the alias and delete actions through the delegate. White, no
// accessory, not selectable. Both labels are grey 15-point type on a clear background,
// the name bold, the alias on one line cut at its end; they are stacked 5 points from
// the row's top and bottom with equal heights, 10 points left of the button, with a side
// margin of 4.5 % of the screen's width.
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIButton;
class UILabel;
} // namespace platform::ui

class MISContactDetailCellDelegate {
public:
    virtual ~MISContactDetailCellDelegate() = default;
    virtual void modifyAliasButtonPressed() {}
};

class MISContactDetailCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISContactDetailCell> create();
    // The platform's, then the parts and their constraints.
    void initialize() override;

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<platform::ui::UIButton>& modifyAliasButton() const { return modifyAliasButton_; }
    std::shared_ptr<MISContactDetailCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISContactDetailCellDelegate>& d) { delegate_ = d; }

private:
    void modifyAliasButtonTapped();

    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UILabel> contentLabel_;
    std::shared_ptr<platform::ui::UIButton> modifyAliasButton_;
    std::weak_ptr<MISContactDetailCellDelegate> delegate_;
};
