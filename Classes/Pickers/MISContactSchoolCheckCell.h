#pragma once
// The row of a top node of the recipient tree ("教师组(全选)", "班级(全选)"): the check
// image 10 points from the left, the title, and at the right edge the arrow, up while
// the node is expanded, down while collapsed, hidden when it has no children.
#include "Pickers/MISContactCheckCell.h"

class MISContactSchoolCheckCell : public MISContactCheckCell {
public:
    using MISContactCheckCell::MISContactCheckCell;
    static double heightForCell() { return 40; }

    const std::shared_ptr<platform::ui::UIImageView>& expandImageView();

    void initCell() override;
    void layoutCell() override;
    void updateCellWithObj(const std::shared_ptr<MISContactTreeItem>& item) override;

private:
    std::shared_ptr<platform::ui::UIImageView> expandImageView_;
};
