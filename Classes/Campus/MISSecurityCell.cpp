/*
 * Builds a table row from an icon and a label at fixed positions; create makes the cell,
 * initialize adds the parts, and the page then fills them through the accessors.
 */
#include "Campus/MISSecurityCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

std::shared_ptr<MISSecurityCell> MISSecurityCell::create() {
    return platform::ui::create<MISSecurityCell>(UITableViewCellStyle::Default, std::string());
}

void MISSecurityCell::initialize() {
    UITableViewCell::initialize();
    // The frames fit the 60-point row: 5 + 50 + 5 for the icon, 15 + 30 + 15 for the title.
    iconImageView_ = UIImageView::initWithFrame(CGRect{{10, 5}, {50, 50}});
    iconImageView_->layer().cornerRadius = 2;
    iconImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    // Aspect fill can spill past the frame; clipping cuts that and rounds the corners.
    iconImageView_->setClipsToBounds(true);
    contentView()->addSubview(iconImageView_);

    titleLabel_ = UILabel::initWithFrame(CGRect{{70, 15}, {160, 30}});
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
    titleLabel_->setTextColor(UIColor::blackColor());
    titleLabel_->setTextAlignment(NSTextAlignment::Left);
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(titleLabel_);
}
