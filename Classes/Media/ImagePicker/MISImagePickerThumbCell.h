#pragma once
// One thumbnail of the picker's grid: the asset's picture filling the cell and a check
// button at its top-right corner. The cell's tag is its item index plus 1000. Only the
// thumbnail of the asset the cell was last given is shown; one that arrives late, for an
// asset the cell showed before it was reused, is dropped.
#include "Platform/ui/UICollectionViewCell.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UIImageView;
} // namespace platform::ui

class MISImagePickerThumbCell : public platform::ui::UICollectionViewCell {
public:
    static std::string reuseIdentifier() { return "MISImagePickerThumbCell"; }
    // A square of a quarter of the main screen's width less 25 points.
    static platform::ui::CGSize sizeForCell();

    void initialize() override;

    const std::shared_ptr<platform::ui::UIImageView>& imageView();
    const std::shared_ptr<platform::ui::UIButton>& checkedButton();
    // The cell's tag and the check button's new state.
    std::function<void(int64_t tag, bool checked)> checkedBlock;

    // Requests the asset's thumbnail at the cell's size in pixels.
    void updateCellWithObj(const std::any& asset);
    // The check button's state, without the pop.
    void setChecked(bool checked);
    void tapCheckButton();

private:
    std::shared_ptr<platform::ui::UIImageView> imageView_;
    std::shared_ptr<platform::ui::UIButton> checkedButton_;
    uint64_t shown_ = 0;
};
