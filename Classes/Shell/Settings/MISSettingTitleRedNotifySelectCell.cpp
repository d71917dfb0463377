/*
 * Builds a settings row with the title on the left and a red dot and a badge view that both end at
 * the right padding. The shared row set-up runs first, since the constraints added after it use
 * titleLabel_.
 */
#include "Shell/Settings/MISSettingTitleRedNotifySelectCell.h"

#include "Messaging/MISBadgeView.h"
#include "Messaging/MISRedPointView.h"
#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingCellParts.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTitleRedNotifySelectCell> MISSettingTitleRedNotifySelectCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleRedNotifySelectCell>(style, reuseIdentifier);
}

void MISSettingTitleRedNotifySelectCell::initialize() {
    initializeRow(Tap::Disclosure);
    badgeView_ = MISBadgeView::autoLayoutBadgeView();
    notifyRedView_ = MISRedPointView::autoLayoutRedPointView();
    contentView()->addSubview(badgeView_);
    contentView()->addSubview(notifyRedView_);
    // The keys are the names used inside the format strings, so the two must change together.
    const parts::Views views{{"titleLabel", titleLabel_}, {"badgeView", badgeView_}, {"notifyRedView", notifyRedView_}};
    parts::addFormats(
        *this,
        {"H:|-padding-[titleLabel]-10-[notifyRedView(20)]-padding-|", "H:[badgeView]-padding-|", "V:|[titleLabel]|"},
        views);
    // The formats place the dot and the badge only horizontally; these two calls centre them
    // vertically.
    parts::relateToContentView(*this, notifyRedView_, NSLayoutAttribute::CenterY, 1);
    parts::relateToContentView(*this, badgeView_, NSLayoutAttribute::CenterY, 1);
}
