#pragma once
// The person row of the multi receiver picker's list and search results: white, with a
// check image (22 by 22, picture fitted) at its left showing whether the person is
// ticked. Reused under "MISContactTitleSignSelectCell"; a reused row also loses its
// check picture.
#include "Pickers/MISContactTitleSignPickerCell.h"

class MISContactTitleSignSelectCell : public MISContactTitleSignPickerCell {
public:
    using MISContactTitleSignPickerCell::MISContactTitleSignPickerCell;
    void initialize() override;

    const std::shared_ptr<platform::ui::UIImageView>& checkImageView();
    // "ContactSelected" for yes, "ContactUnselected" for no.
    void setIsChecked(bool checked);
    void prepareForReuse() override;

    static constexpr const char* kReuseIdentifier = "MISContactTitleSignSelectCell";
    static constexpr const char* kCheckedImage = "ContactSelected";
    static constexpr const char* kUncheckedImage = "ContactUnselected";

protected:
    std::shared_ptr<platform::ui::UIView> leftControl() override;

private:
    std::shared_ptr<platform::ui::UIImageView> checkImageView_;
};
