/*
 * Builds a row with a title and a switch directly on UITableViewCell, doing for itself the set-up
 * that MISSettingRow does not provide here.
 */
#include "Shell/Settings/MISSettingTitleSwitchCell.h"

#include "Platform/ui/UILabel.h"
#include "Platform/ui/UISwitch.h"
#include "Shell/Settings/MISSettingCellParts.h"
#include "Shell/UIView+AutoLayout.h"

#include <utility>

using namespace platform::ui;
namespace parts = MISSettingCellParts;

std::shared_ptr<MISSettingTitleSwitchCell>
MISSettingTitleSwitchCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISSettingTitleSwitchCell>(style, reuseIdentifier);
}

void MISSettingTitleSwitchCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    titleLabel_ = parts::titleLabel();
    aSwitch_ = AutoLayout::autoLayoutSwitch();
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(aSwitch_);
    const parts::Views views{{"titleLabel", titleLabel_}, {"aSwitch", aSwitch_}};
    // A visual format without a prefix is horizontal. The option lines up the centres of title and
    // switch, and the title fills the row's height through the next format, so the switch ends up
    // vertically centred in the row.
    parts::addFormats(*this, {"|-padding-[titleLabel]-10-[aSwitch]-padding-|"}, views, NSLayoutFormatAlignAllCenterY);
    parts::addFormats(*this, {"V:|[titleLabel]|"}, views);
}

MISSettingTitleSwitchCell::MISSettingTitleSwitchCell(UITableViewCellStyle, std::string reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}
