#include "Shell/Settings/MISSettingTitleOnlyCell.h"

#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingCellParts.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTitleOnlyCell> MISSettingTitleOnlyCell::initWithStyle(UITableViewCellStyle style,
                                                                                const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleOnlyCell>(style, reuseIdentifier);
}

void MISSettingTitleOnlyCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    titleLabel_ = parts::titleLabel();
    contentView()->addSubview(titleLabel_);
    parts::addFormats(*this, {"H:|-padding-[titleLabel]-padding-|", "V:|[titleLabel]|"}, {{"titleLabel", titleLabel_}});
}
