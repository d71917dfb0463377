#pragma once
// The row of a member of the recipient tree: the check image 50 points from the left,
// taking the row's full height, a round 30-point avatar on light grey, and the name.
#include "Pickers/MISContactCheckCell.h"

class MISContactUserCheckCell : public MISContactCheckCell {
public:
    using MISContactCheckCell::MISContactCheckCell;
    static double heightForCell() { return 55; }

    static constexpr const char* kAvatarPlaceholder = "Avatar_default_medium";

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView();

    void initCell() override;
    void layoutCell() override;
    // The avatar is loaded from the node's URL, the placeholder shown until it arrives
    // or when it cannot be loaded.
    void updateCellWithObj(const std::shared_ptr<MISContactTreeItem>& item) override;

private:
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
};
