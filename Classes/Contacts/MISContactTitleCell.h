#pragma once
// The plain contact-list row: the avatar (35 by 35, rounded by 2, filled keeping its
// proportions) 10 points from the left and the name in bold 15-point black 10 points
// after it, reaching to 10 points from the right edge. The row holds no model; its list
// fills the parts. A reused row loses its name and avatar and cancels a pending avatar
// load. Reused under "MISContactsTitleCell".
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactTitleCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    // The platform's, then the parts and their constraints.
    void initialize() override;

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView();
    const std::shared_ptr<platform::ui::UILabel>& nameLabel();

    void prepareForReuse() override;

    // Every row of the contact lists but an open parents row is this high.
    static double heightForCell() { return 55; }

    static constexpr const char* kReuseIdentifier = "MISContactsTitleCell";

private:
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
};
