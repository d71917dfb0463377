/*
 * Builds the titled rows in layers: initializeRow makes the title, the set-up of the derived row
 * adds its second subview, and layOut then applies the formats with the names from views(). That
 * order matters, since views() hands out whatever the members hold at that moment. Further
 * constraints that a format cannot express, such as a share of the width, are added last.
 */
#include "Shell/Settings/MISSettingRow.h"

#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

void MISSettingRow::initializeRow(Tap tap) {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    if (tap == Tap::Disclosure)
        setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    else
        setSelectionStyle(UITableViewCellSelectionStyle::None);
    titleLabel_ = parts::titleLabel();
    contentView()->addSubview(titleLabel_);
}

parts::Views MISSettingRow::views() const { return {{"titleLabel", titleLabel_}}; }

// views() is virtual, so a derived row's formats can also name its content label or picture.
void MISSettingRow::layOut(const std::vector<std::string>& formats) const {
    parts::addFormats(*this, formats, views());
}

void MISSettingTitleContentRow::initializeOneLine(Tap tap, const std::string& horizontal) {
    initializeRow(tap);
    contentLabel_ = parts::contentLabel();
    contentLabel_->setNumberOfLines(1);
    contentLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    contentView()->addSubview(contentLabel_);
    layOut({horizontal, "V:|[titleLabel]|", "V:|[contentLabel]|"});
    // In a content view 320 wide the title takes 105.6, and the horizontal format leaves the rest,
    // less the margins, to the content.
    parts::relateToContentView(*this, titleLabel_, NSLayoutAttribute::Width, 0.33);
}

void MISSettingTitleContentRow::initializeWrapping(Tap tap, const std::string& horizontal, int titleLines,
                                                   double wrapWidth) {
    initializeRow(tap);
    titleLabel_->setNumberOfLines(titleLines);
    titleLabel_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    contentLabel_ = parts::contentLabel();
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    // A label of several lines works out its height from this width, so it should match the 0.6
    // share set below; otherwise the fitted height would count the wrong number of lines.
    contentLabel_->setPreferredMaxLayoutWidth(wrapWidth);
    contentView()->addSubview(contentLabel_);
    layOut({horizontal, "V:|-14.5-[titleLabel]-14.5-|", "V:|-14.5-[contentLabel]-14.5-|"});
    parts::relateToContentView(*this, contentLabel_, NSLayoutAttribute::Width, 0.6);
}

// The row must already have both labels, as the texts are written into them before measuring.
double MISSettingTitleContentRow::fittedHeight(MISSettingTitleContentRow& row, const std::string& title,
                                               const std::string& content) {
    row.titleLabel()->setText(title);
    row.contentLabel()->setText(content);
    return parts::fittedHeight(row);
}

parts::Views MISSettingTitleContentRow::views() const {
    return {{"titleLabel", titleLabel_}, {"contentLabel", contentLabel_}};
}

void MISSettingAvatarRow::initializeAvatarRow(const std::string& horizontal) {
    initializeRow(Tap::Disclosure);
    avatarImageView_ = parts::avatarImageView();
    contentView()->addSubview(avatarImageView_);
    // The vertical format fixes only the picture's height; the CenterY constraint below gives its
    // position.
    layOut({horizontal, "V:|[titleLabel]|", "V:[avatarImageView(65.0)]"});
    parts::relateToContentView(*this, avatarImageView_, NSLayoutAttribute::CenterY, 1);
}

parts::Views MISSettingAvatarRow::views() const {
    return {{"titleLabel", titleLabel_}, {"avatarImageView", avatarImageView_}};
}
