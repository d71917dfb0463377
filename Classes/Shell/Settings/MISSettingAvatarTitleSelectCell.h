#pragma once
// A settings row with a 65 × 65 picture on the left (rounded, aspect-fill), a title and
// the disclosure indicator.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSettingAvatarTitleSelectCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISSettingAvatarTitleSelectCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                          const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;

    // 80, the height of a row with a picture.
    static double heightForCell() { return 80.0; }

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(const std::shared_ptr<platform::ui::UILabel>& v) { titleLabel_ = v; }
    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView() const { return avatarImageView_; }
    void setAvatarImageView(const std::shared_ptr<platform::ui::UIImageView>& v) { avatarImageView_ = v; }

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
};
