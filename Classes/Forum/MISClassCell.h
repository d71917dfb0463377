#pragma once
// A row of the class-circle list: the forum icon (kept in its place when hidden, so all
// titles start at one x), the forum's name over as many lines as it needs, and at the
// right either the newest commenter's avatar under a count badge or a red dot. White,
// with a disclosure arrow; every view placed by constraints on the content view.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISBadgeView;
class MISRedPointView;

class MISClassCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISClassCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                       const std::string& reuseIdentifier);
    void initialize() override;

    // The height of a row showing the title: the content view fitted to the screen's
    // width by 1000, plus 1.
    static double heigthForCellWithTitle(const std::string& title);

    const std::shared_ptr<platform::ui::UIImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView() const { return avatarImageView_; }
    const std::shared_ptr<MISBadgeView>& badgeView() const { return badgeView_; }
    const std::shared_ptr<MISRedPointView>& notifyRedView() const { return notifyRedView_; }

private:
    std::shared_ptr<platform::ui::UIImageView> iconImageView_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<MISBadgeView> badgeView_;
    std::shared_ptr<MISRedPointView> notifyRedView_;
};
