#include "Shell/Settings/MISSettingTitleContentCell.h"

#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingCellParts.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTitleContentCell>
MISSettingTitleContentCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleContentCell>(style, reuseIdentifier);
}

void MISSettingTitleContentCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    titleLabel_ = parts::titleLabel();
    contentLabel_ = parts::contentLabel();
    contentLabel_->setNumberOfLines(1);
    contentLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(contentLabel_);
    parts::addFormats(
        *this, {"H:|-padding-[titleLabel]-10-[contentLabel]-padding-|", "V:|[titleLabel]|", "V:|[contentLabel]|"},
        {{"titleLabel", titleLabel_}, {"contentLabel", contentLabel_}});
    parts::relateToContentView(*this, titleLabel_, NSLayoutAttribute::Width, 0.33);
}
