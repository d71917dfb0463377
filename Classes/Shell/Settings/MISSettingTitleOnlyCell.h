#pragma once
// A settings row with a title only; not selectable.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UILabel;
} // namespace platform::ui

class MISSettingTitleOnlyCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISSettingTitleOnlyCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                  const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(const std::shared_ptr<platform::ui::UILabel>& v) { titleLabel_ = v; }

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
};
