#pragma once
// The section header of the contact lists (and of the message tab's list): the
// picture "TableViewSectionTitleBg" across the screen's width, 23 points high, with the
// title in dark grey bold 13-point type carrying a white shadow. Reused by its lists;
// a reused header starts without a title.
#include "Platform/ui/UITableViewHeaderFooterView.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactHeaderView : public platform::ui::UITableViewHeaderFooterView {
public:
    using UITableViewHeaderFooterView::UITableViewHeaderFooterView;
    static std::shared_ptr<MISContactHeaderView> initWithReuseIdentifier(const std::string& reuseIdentifier);
    void initialize() override;

    static double heightForHeader() { return 23; }

    // Made on first use: at (10, 0), the screen's width less 25 wide, 23 high.
    const std::shared_ptr<platform::ui::UILabel>& titleLabel();
    const std::shared_ptr<platform::ui::UIImageView>& backgroundImageView();
    // Shows the text in the title label; the header keeps no title of its own.
    void setTitle(const std::string& title);
    // Empties the title.
    void prepareForReuse() override;

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UIImageView> backgroundImageView_;
};
