#pragma once
// The contact row with a signature: the avatar (35 by 35, rounded by 2, filled keeping
// its proportions) 10 points from the left, the name in bold 15-point black a third of
// the screen wide 10 points after it, and the signature bubble ending 10 points from the
// right edge, centred on the name. White. The row holds no model: its list fills the
// parts. A row reused for another contact cancels its pending avatar load and loses its
// name, avatar and signature (an empty bubble hides itself), so nothing of the earlier
// contact is left. Reused under "MISContactTitleSignCell".
#include "Platform/ui/UITableViewCell.h"

#include <memory>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSignView;

class MISContactTitleSignCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    // The platform's, then the parts and their constraints.
    void initialize() override;

    // Made on first use, laid out by constraints.
    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView();
    const std::shared_ptr<platform::ui::UILabel>& nameLabel();
    const std::shared_ptr<MISSignView>& signView();

    void prepareForReuse() override;

    // The avatar and the name every contact row shows, ready for constraints: the avatar
    // clipped, rounded by 2 and filled keeping its proportions; the name in bold
    // 15-point black, left-aligned on a clear background.
    static std::shared_ptr<platform::ui::UIImageView> contactAvatarImageView();
    static std::shared_ptr<platform::ui::UILabel> contactNameLabel();

    static constexpr const char* kReuseIdentifier = "MISContactTitleSignCell";

private:
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<MISSignView> signView_;
};
