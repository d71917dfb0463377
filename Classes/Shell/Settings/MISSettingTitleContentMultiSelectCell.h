#pragma once
// A settings row like the multi-line row, with a one-line title and the disclosure
// indicator.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UILabel;
} // namespace platform::ui

class MISSettingTitleContentMultiSelectCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISSettingTitleContentMultiSelectCell>
    initWithStyle(platform::ui::UITableViewCellStyle style, const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;

    // The height a row of this class needs for the two texts at the screen's width
    // (one line more for each further line the texts wrap to), plus 1.
    static double heightForCellWithTitle(const std::string& title, const std::string& content);

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(const std::shared_ptr<platform::ui::UILabel>& v) { titleLabel_ = v; }
    const std::shared_ptr<platform::ui::UILabel>& contentLabel() const { return contentLabel_; }
    void setContentLabel(const std::shared_ptr<platform::ui::UILabel>& v) { contentLabel_ = v; }

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UILabel> contentLabel_;
};
