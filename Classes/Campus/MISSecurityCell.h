#pragma once
// A row of the care page: the service's icon (50 × 50, at 10, 5) and its title (bold,
// black, at 70, 15, 160 × 30), placed by fixed frames.
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSecurityCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    // Default style, no reuse identifier.
    static std::shared_ptr<MISSecurityCell> create();
    // The platform's, then the icon and the title.
    void initialize() override;

    static double heightForCell() { return 60; }

    const std::shared_ptr<platform::ui::UIImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }

private:
    std::shared_ptr<platform::ui::UIImageView> iconImageView_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
};
