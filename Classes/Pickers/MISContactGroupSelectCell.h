#pragma once
// A class or custom group in the group picker's list: white, a check image (22 by 22,
// fitted) 30 points from the left edge, then, 10 points after it, the name in bold
// 15-point black up to 10 points from the right edge, the row's full height; both
// centred vertically. A reused row starts without name and picture.
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactGroupSelectCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    void initialize() override;

    const std::shared_ptr<platform::ui::UIImageView>& checkImageView();
    const std::shared_ptr<platform::ui::UILabel>& nameLabel();
    // "ContactSelected" for yes, "ContactUnselected" for no.
    void setIsChecked(bool checked);
    void prepareForReuse() override;

    static constexpr const char* kReuseIdentifier = "MISContactGroupSelectCell";
    static constexpr const char* kCheckedImage = "ContactSelected";
    static constexpr const char* kUncheckedImage = "ContactUnselected";

private:
    std::shared_ptr<platform::ui::UIImageView> checkImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
};
