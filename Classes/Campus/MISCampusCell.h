#pragma once
// A campus list row, 55 high: a 40-point icon, a bold title and a red dot after it, a
// numeric badge at the right; white with a disclosure arrow. The campus tab keeps it for
// list entries it no longer shows; nothing makes one today.
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISBadgeView;
class MISRedPointView;

class MISCampusCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    void initialize() override;

    static double heightForCell() { return 55; }

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView() const { return avatarImageView_; }
    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<MISRedPointView>& notifyRedView() const { return notifyRedView_; }
    const std::shared_ptr<MISBadgeView>& badgeView() const { return badgeView_; }

private:
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<MISRedPointView> notifyRedView_;
    std::shared_ptr<MISBadgeView> badgeView_;
};
