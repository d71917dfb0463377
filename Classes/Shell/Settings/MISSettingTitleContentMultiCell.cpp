#include "Shell/Settings/MISSettingTitleContentMultiCell.h"

#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Shell/Settings/MISSettingCellParts.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTitleContentMultiCell>
MISSettingTitleContentMultiCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleContentMultiCell>(style, reuseIdentifier);
}

void MISSettingTitleContentMultiCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    titleLabel_ = parts::titleLabel();
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    contentLabel_ = parts::contentLabel();
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    contentLabel_->setPreferredMaxLayoutWidth(UIScreen::mainScreen()->bounds().width() * 0.6);
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(contentLabel_);
    parts::addFormats(*this,
                      {"|-padding-[titleLabel]-10-[contentLabel]-padding-|", "V:|-14.5-[titleLabel]-14.5-|",
                       "V:|-14.5-[contentLabel]-14.5-|"},
                      {{"titleLabel", titleLabel_}, {"contentLabel", contentLabel_}});
    parts::relateToContentView(*this, contentLabel_, NSLayoutAttribute::Width, 0.6);
}

double MISSettingTitleContentMultiCell::heightForCellWithTitle(const std::string& title, const std::string& content) {
    auto row = initWithStyle(UITableViewCellStyle::Default, "");
    row->titleLabel()->setText(title);
    row->contentLabel()->setText(content);
    return parts::fittedHeight(*row);
}

void MISSettingTitleContentMultiCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    titleLabel_->setText("");
    contentLabel_->setText("");
}
