#include "Shell/Settings/MISSettingTitleContentMultiSelectCell.h"

#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Shell/Settings/MISSettingCellParts.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTitleContentMultiSelectCell>
MISSettingTitleContentMultiSelectCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleContentMultiSelectCell>(style, reuseIdentifier);
}

void MISSettingTitleContentMultiSelectCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    titleLabel_ = parts::titleLabel();
    titleLabel_->setNumberOfLines(1);
    titleLabel_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    contentLabel_ = parts::contentLabel();
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    // The content is 0.6 of the content view, which the disclosure indicator narrows by
    // 33 points: it wraps (and the row's height is measured) at that width, so no line
    // falls outside the row.
    contentLabel_->setPreferredMaxLayoutWidth((UIScreen::mainScreen()->bounds().width() - 33) * 0.6);
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(contentLabel_);
    parts::addFormats(
        *this,
        {"|-padding-[titleLabel]-10-[contentLabel]|", "V:|-14.5-[titleLabel]-14.5-|", "V:|-14.5-[contentLabel]-14.5-|"},
        {{"titleLabel", titleLabel_}, {"contentLabel", contentLabel_}});
    parts::relateToContentView(*this, contentLabel_, NSLayoutAttribute::Width, 0.6);
}

double MISSettingTitleContentMultiSelectCell::heightForCellWithTitle(const std::string& title,
                                                                     const std::string& content) {
    auto row = initWithStyle(UITableViewCellStyle::Default, "");
    row->titleLabel()->setText(title);
    row->contentLabel()->setText(content);
    return parts::fittedHeight(*row);
}
