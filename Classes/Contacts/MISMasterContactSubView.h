#pragma once
// One member row (44 points) under an unfolded class of a notice-recipient list: the
// check picture 55 points from the left, the avatar and the name after it, a 0.33-point
// grey line along its top from x = 55, and a clear button over the whole row that shows
// the same grey while pressed.
#include "Platform/ui/UIView.h"

#include <memory>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISMasterContactSubView : public platform::ui::UIView {
public:
    // A new row made for constraints (no autoresizing mask translated).
    static std::shared_ptr<MISMasterContactSubView> autoLayoutSubView();
    void initialize() override;

    const std::shared_ptr<platform::ui::UILabel>& nameLabel();
    // 26 × 26, fitted: "ContactSelected" or "ContactUnselected".
    const std::shared_ptr<platform::ui::UIImageView>& checkImageView();
    // 30 × 30, fitted, "Avatar_default_small".
    const std::shared_ptr<platform::ui::UIImageView>& iconImageView();
    const std::shared_ptr<platform::ui::UIButton>& selectBgButton();
    const std::shared_ptr<platform::ui::UIView>& lineView();

    bool isChecked() const { return isChecked_; }
    void setIsChecked(bool checked);

private:
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<platform::ui::UIImageView> checkImageView_;
    std::shared_ptr<platform::ui::UIImageView> iconImageView_;
    std::shared_ptr<platform::ui::UIButton> selectBgButton_;
    std::shared_ptr<platform::ui::UIView> lineView_;
    bool isChecked_ = false;
};
