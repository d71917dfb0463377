/*
 * Builds a table row of three bold black labels; initWithStyle makes the cell and initialize
 * places the labels in its content view, still without text. Whoever shows the row fills them
 * through the header's accessors.
 */
#include "Contacts/CallRecordsTableViewCell.h"

#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
std::shared_ptr<UILabel> callRecordLabel(CGRect frame, NSTextAlignment alignment) {
    auto label = UILabel::initWithFrame(frame);
    label->setFont(UIFont::boldSystemFontOfSize(12));
    label->setTextColor(UIColor::blackColor());
    label->setTextAlignment(alignment);
    return label;
}
} // namespace

std::shared_ptr<CallRecordsTableViewCell> CallRecordsTableViewCell::initWithStyle(UITableViewCellStyle style,
                                                                               const std::string& reuseIdentifier) {
    return platform::ui::create<CallRecordsTableViewCell>(style, reuseIdentifier);
}

void CallRecordsTableViewCell::initialize() {
    UITableViewCell::initialize();
    auto content = contentView();
    nameLabel_ = callRecordLabel(CGRect{{20, 4}, {100, 25}}, NSTextAlignment::Left);
    content->addSubview(nameLabel_);
    callDurationLabel_ = callRecordLabel(CGRect{{20, 31}, {120, 25}}, NSTextAlignment::Left);
    content->addSubview(callDurationLabel_);
    const double width = UIScreen::mainScreen()->bounds().width();
    // Ends 20 points before the screen's right edge: a width of 320 gives x = 180, and 180 + 120 =
    // 300. With 17.5 points above and below, the 25-point label sits centred in the 60-point row.
    callTimeLabel_ = callRecordLabel(CGRect{{width - 140, 17.5}, {120, 25}}, NSTextAlignment::Right);
    content->addSubview(callTimeLabel_);
}
