#include "Shell/Settings/MISSettingTitleContentSelectCell.h"

#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingCellParts.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTitleContentSelectCell>
MISSettingTitleContentSelectCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleContentSelectCell>(style, reuseIdentifier);
}

void MISSettingTitleContentSelectCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    titleLabel_ = parts::titleLabel();
    contentLabel_ = parts::contentLabel();
    contentLabel_->setNumberOfLines(1);
    contentLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(contentLabel_);
    parts::addFormats(*this, {"H:|-padding-[titleLabel]-10-[contentLabel]|", "V:|[titleLabel]|", "V:|[contentLabel]|"},
                      {{"titleLabel", titleLabel_}, {"contentLabel", contentLabel_}});
    parts::relateToContentView(*this, titleLabel_, NSLayoutAttribute::Width, 0.33);
}
