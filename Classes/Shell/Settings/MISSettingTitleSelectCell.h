#pragma once
// A settings row with a title and the disclosure indicator, which takes the right margin.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UILabel;
} // namespace platform::ui

class MISSettingTitleSelectCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISSettingTitleSelectCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                    const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(const std::shared_ptr<platform::ui::UILabel>& v) { titleLabel_ = v; }

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
};
