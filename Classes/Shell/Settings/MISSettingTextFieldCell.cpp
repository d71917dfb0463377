/*
 * Builds a row around a single text field, reached through textField(), using the shared helpers
 * directly because it has no title label. The field is pinned to the content view on all four
 * sides, so it grows with the row.
 */
#include "Shell/Settings/MISSettingTextFieldCell.h"

#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITextField.h"
#include "Shell/Settings/MISSettingCellParts.h"
#include "Shell/UIView+AutoLayout.h"

#include <utility>

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTextFieldCell> MISSettingTextFieldCell::initWithStyle(UITableViewCellStyle style,
                                                                                const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTextFieldCell>(style, reuseIdentifier);
}

void MISSettingTextFieldCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    textField_ = AutoLayout::autoLayoutTextField();
    textField_->setFont(UIFont::systemFontOfSize(14));
    textField_->setTextColor(UIColor::blackColor());
    textField_->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    textField_->setKeyboardType(UIKeyboardType::Default);
    textField_->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    contentView()->addSubview(textField_);
    const parts::Views views{{"textField", textField_}};
    // A format without "H:" or "V:" is horizontal. The centre-Y option goes with this format only,
    // since an alignment has to be across the format's direction.
    parts::addFormats(*this, {"|-10-[textField]-10-|"}, views, NSLayoutFormatAlignAllCenterY);
    parts::addFormats(*this, {"V:|-7-[textField]-7-|"}, views);
}

// The style argument is dropped on purpose: the base gets Default whatever initWithStyle was
// passed.
MISSettingTextFieldCell::MISSettingTextFieldCell(UITableViewCellStyle, std::string reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}
