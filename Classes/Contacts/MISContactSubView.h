#pragma once
// One member row inside an open parents row: the name 55 points from the left, a
// clear button over the whole row (light grey while pressed) and a 0.33-point grey line
// along its top edge from x = 55. The check picture is made hidden and stays so.
#include "Platform/ui/UIView.h"

#include <memory>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactSubView : public platform::ui::UIView {
public:
    // A new one made for constraints (no autoresizing mask translated).
    static std::shared_ptr<MISContactSubView> autoLayoutSubView();
    void initialize() override;

    const std::shared_ptr<platform::ui::UILabel>& nameLabel();
    const std::shared_ptr<platform::ui::UIButton>& selectButton();
    const std::shared_ptr<platform::ui::UIImageView>& checkImageView();
    const std::shared_ptr<platform::ui::UIView>& lineView();

    // "ContactSelected" or "ContactUnselected" into the (hidden) check picture.
    void setIsChecked(bool checked);

private:
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<platform::ui::UIButton> selectButton_;
    std::shared_ptr<platform::ui::UIImageView> checkImageView_;
    std::shared_ptr<platform::ui::UIView> lineView_;
};
