#pragma once
// The person row of the selected-receivers pop-up: light grey, no selection highlight,
// with a delete button ("ContactDelete", 22 by 22) at its left. The row holds the
// person it shows weakly (`obj`); its button hands that person, as it is at the moment
// of the tap, to `deletedCompletion`, and does nothing while no completion is set.
// Reused under "MISContactTitleSignDeleteCell".
#include "Pickers/MISContactTitleSignPickerCell.h"

#include <functional>

namespace platform::ui {
class UIButton;
}

class MISContactTitleSignDeleteCell : public MISContactTitleSignPickerCell {
public:
    using DeletedCompletion = std::function<void(const std::shared_ptr<MISContactUser>& obj)>;
    using MISContactTitleSignPickerCell::MISContactTitleSignPickerCell;
    void initialize() override;

    const std::shared_ptr<platform::ui::UIButton>& deleteButton();

    std::weak_ptr<MISContactUser> obj;
    DeletedCompletion deletedCompletion;
    // The delete button's action.
    void toggleDelete();

    static constexpr const char* kReuseIdentifier = "MISContactTitleSignDeleteCell";
    static constexpr const char* kDeleteImage = "ContactDelete";

protected:
    std::shared_ptr<platform::ui::UIView> leftControl() override;

private:
    std::shared_ptr<platform::ui::UIButton> deleteButton_;
};
