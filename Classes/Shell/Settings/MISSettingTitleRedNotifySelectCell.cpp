#include "Shell/Settings/MISSettingTitleRedNotifySelectCell.h"

#include "Messaging/MISBadgeView.h"
#include "Messaging/MISRedPointView.h"
#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingCellParts.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTitleRedNotifySelectCell>
MISSettingTitleRedNotifySelectCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleRedNotifySelectCell>(style, reuseIdentifier);
}

void MISSettingTitleRedNotifySelectCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    titleLabel_ = parts::titleLabel();
    badgeView_ = MISBadgeView::autoLayoutBadgeView();
    notifyRedView_ = MISRedPointView::autoLayoutRedPointView();
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(badgeView_);
    contentView()->addSubview(notifyRedView_);
    const parts::Views views{{"titleLabel", titleLabel_}, {"badgeView", badgeView_}, {"notifyRedView", notifyRedView_}};
    parts::addFormats(
        *this,
        {"H:|-padding-[titleLabel]-10-[notifyRedView(20)]-padding-|", "H:[badgeView]-padding-|", "V:|[titleLabel]|"},
        views);
    for (const std::shared_ptr<UIView>& v :
         {std::static_pointer_cast<UIView>(notifyRedView_), std::static_pointer_cast<UIView>(badgeView_)})
        contentView()->addConstraint(NSLayoutConstraint::constraintWithItem(
            v, NSLayoutAttribute::CenterY, NSLayoutRelation::Equal, contentView(), NSLayoutAttribute::CenterY, 1, 0));
}
