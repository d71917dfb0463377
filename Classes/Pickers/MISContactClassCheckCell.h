#pragma once
// The row of a class or teacher group of the recipient tree: the check image 20 points
// from the left, the title, and for a group with members the count of chosen members
// "(chosen/all)" just left of the expand arrow; a group without members shows neither,
// and its title runs to the right edge.
#include "Pickers/MISContactCheckCell.h"

#include <vector>

namespace platform::ui {
class NSLayoutConstraint;
}

class MISContactClassCheckCell : public MISContactCheckCell {
public:
    using MISContactCheckCell::MISContactCheckCell;
    static double heightForCell() { return 40; }

    // Right-aligned, 12-point.
    const std::shared_ptr<platform::ui::UILabel>& selectedCountLabel();
    const std::shared_ptr<platform::ui::UIImageView>& expandImageView();

    void initCell() override;
    void layoutCell() override;
    // The chosen count is the node's `selectedSubItems`, as the last result step left it.
    void updateCellWithObj(const std::shared_ptr<MISContactTreeItem>& item) override;

private:
    std::shared_ptr<platform::ui::UILabel> selectedCountLabel_;
    std::shared_ptr<platform::ui::UIImageView> expandImageView_;
    // The title's right edge: against the count, or against the row's edge.
    std::vector<std::shared_ptr<platform::ui::NSLayoutConstraint>> titleBeforeCount_, titleToEdge_;
};
