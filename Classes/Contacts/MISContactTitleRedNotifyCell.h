#pragma once
// The contact-list row with a count: the avatar and the name as in the plain row (the
// name at most two thirds of the screen wide), a red count badge 20 points from the
// right edge centred on the name, and a disclosure arrow. White. A reused row loses its
// name and avatar and its badge is set to 0, which hides it. Reused under
// "MISContactTitleRedNotifyCell".
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISBadgeView;

class MISContactTitleRedNotifyCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    void initialize() override;

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView();
    const std::shared_ptr<platform::ui::UILabel>& nameLabel();
    const std::shared_ptr<MISBadgeView>& badgeView();

    void prepareForReuse() override;

    static constexpr const char* kReuseIdentifier = "MISContactTitleRedNotifyCell";

private:
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<MISBadgeView> badgeView_;
};
