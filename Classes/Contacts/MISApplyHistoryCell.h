#pragma once
// One row of the contact requests: the requester's avatar (35 × 35, rounded by 5), its
// name in bold over its greeting in light grey, and at the right either the green
// "通过验证" button (a pending request) or the grey "已添加" (a handled one). The row
// keeps the contact it shows and hands it to its delegate when the button is tapped;
// the button stays disabled from the tap until the row is filled again.
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactUser;

class MISApplyHistoryCellDelegate {
public:
    virtual ~MISApplyHistoryCellDelegate() = default;
    virtual void clickedButtonWithObj(const std::shared_ptr<MISContactUser>& contact) { (void)contact; }
};

class MISApplyHistoryCell : public platform::ui::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MISApplyHistoryCell";

    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISApplyHistoryCell> initWithReuseIdentifier(const std::string& reuseIdentifier);
    // The platform's, then the parts at their places; no selection highlight.
    void initialize() override;

    std::shared_ptr<MISApplyHistoryCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISApplyHistoryCellDelegate>& d) { delegate_ = d; }
    // The contact shown (not kept alive by the row).
    std::shared_ptr<MISContactUser> obj() const { return obj_.lock(); }

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView() const { return avatarImageView_; }
    const std::shared_ptr<platform::ui::UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& verifyLabel() const { return verifyLabel_; }
    const std::shared_ptr<platform::ui::UIButton>& buttonAdd() const { return buttonAdd_; }
    const std::shared_ptr<platform::ui::UILabel>& stateLabel() const { return stateLabel_; }

    // Shows the contact: its shown name (the remark name, else its own name: a stranger
    // asking has no remark name yet), its greeting and small avatar; the enabled button
    // for a pending request (friend state 0), "已添加" for any other state.
    void updateCellWithObj(const std::shared_ptr<MISContactUser>& contact);
    // Disables the button and tells the delegate, with the contact shown.
    void clickAdd();
    // The platform's; the avatar and its load go, the greeting empties, the button and
    // the state label hide.
    void prepareForReuse() override;

    static double heithForCell() { return 55; }

private:
    std::weak_ptr<MISApplyHistoryCellDelegate> delegate_;
    std::weak_ptr<MISContactUser> obj_;
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<platform::ui::UILabel> verifyLabel_;
    std::shared_ptr<platform::ui::UIButton> buttonAdd_;
    std::shared_ptr<platform::ui::UILabel> stateLabel_;
};
