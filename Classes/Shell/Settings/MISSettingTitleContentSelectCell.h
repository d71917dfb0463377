#pragma once
// A settings row with a title (a third of the row), a one-line content text cut with "…"
// at its end, and the disclosure indicator.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UILabel;
} // namespace platform::ui

class MISSettingTitleContentSelectCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISSettingTitleContentSelectCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                           const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(const std::shared_ptr<platform::ui::UILabel>& v) { titleLabel_ = v; }
    const std::shared_ptr<platform::ui::UILabel>& contentLabel() const { return contentLabel_; }
    void setContentLabel(const std::shared_ptr<platform::ui::UILabel>& v) { contentLabel_ = v; }

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UILabel> contentLabel_;
};
