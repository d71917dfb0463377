#include "Shell/Settings/MISSettingTitleSelectCell.h"

#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingCellParts.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTitleSelectCell>
MISSettingTitleSelectCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleSelectCell>(style, reuseIdentifier);
}

void MISSettingTitleSelectCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    titleLabel_ = parts::titleLabel();
    contentView()->addSubview(titleLabel_);
    parts::addFormats(*this, {"H:|-padding-[titleLabel]|", "V:|[titleLabel]|"}, {{"titleLabel", titleLabel_}});
}
