#pragma once
// A settings row holding one text field (system font 14, black, clear button while
// editing, default keyboard, centred vertically); not selectable. Always made in the
// default style, whatever style the caller asks for.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UITextField;
} // namespace platform::ui

class MISSettingTextFieldCell : public platform::ui::UITableViewCell {
public:
    MISSettingTextFieldCell(platform::ui::UITableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<MISSettingTextFieldCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                  const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;

    const std::shared_ptr<platform::ui::UITextField>& textField() const { return textField_; }

private:
    std::shared_ptr<platform::ui::UITextField> textField_;
};
