#pragma once
// A row of the safe-use page: a partner app's icon (40 × 40), its name (80 wide, the
// row's height) and the button that opens or fetches it (80 × 30), all centred
// vertically. White, no accessory, not selectable. With m = 4.5 % of the screen's
// width the row reads, from the left: m, icon, m, name; the button keeps m to the
// right edge and at least m to the name (the three widths and four margins fill no
// screen exactly, so the button sits at the right edge and the gap before it grows).
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSecurityUseCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    // Default style, no reuse identifier.
    static std::shared_ptr<MISSecurityUseCell> create();
    // The platform's, then the parts and their constraints.
    void initialize() override;

    static double heightForCell() { return 60; }

    const std::shared_ptr<platform::ui::UIImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::UIButton>& jumpButton() const { return jumpButton_; }

private:
    std::shared_ptr<platform::ui::UIImageView> iconImageView_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UIButton> jumpButton_;
};
