/*
 * Shows one sent notice as a row of fixed height with a title, a time and a single line of text.
 * initialize() sizes the row and stacks its views; after that updateCellWithObj() only writes the
 * texts and the date, and prepareForReuse() empties the texts before the row is used again.
 * titleOfMessage() needs no row, but it may query the contact store, so filling a row can cost a
 * lookup.
 */
#include "Notices/MISNoticeMessageCell.h"

#include "Core/Utils.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Data/Notices/MISTipsMessageReceiver.h"
#include "Messaging/MISAutoRefreshTimeLabel.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Store/MISSQLiteHandler.h"

using namespace platform::ui;

namespace {

// Down the row: margin 10, title 20, gap 5, text 20, so the text ends at 55 of the 60 points that
// hightForCell() gives. A change here has to fit that height.
constexpr double kNoticeRowMargin = 10;
constexpr double kNoticeRowTitleHeight = 20;
constexpr double kNoticeRowTimeWidth = 80;
constexpr double kNoticeRowGap = 5;

} // namespace

std::shared_ptr<MISNoticeMessageCell> MISNoticeMessageCell::initWithStyle(UITableViewCellStyle style,
                                                                          const std::string& reuseIdentifier) {
    return platform::ui::create<MISNoticeMessageCell>(style, reuseIdentifier);
}

void MISNoticeMessageCell::initialize() {
    UITableViewCell::initialize();
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    const double width = UIScreen::mainScreen()->bounds().width();
    setFrame(CGRect{frame().origin, {width, hightForCell()}});
    // Added before the labels, since later subviews are drawn over earlier ones. The mask makes it
    // follow the content view when that changes size.
    auto background = UIView::initWithFrame(CGRect{{0, 0}, {width, hightForCell()}});
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    background->setBackgroundColor(UIColor::rgb(242, 247, 251));
    contentView()->addSubview(background);
    contentView()->addSubview(titleLabel());
    contentView()->addSubview(timeLabel());
    contentView()->addSubview(contentLabel());
}

const std::shared_ptr<UILabel>& MISNoticeMessageCell::titleLabel() {
    if (!titleLabel_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        titleLabel_ = UILabel::initWithFrame(
            CGRect{{kNoticeRowMargin, kNoticeRowMargin}, {width * 0.7, kNoticeRowTitleHeight}});
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
        titleLabel_->setNumberOfLines(1);
        titleLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    }
    return titleLabel_;
}

const std::shared_ptr<UILabel>& MISNoticeMessageCell::contentLabel() {
    if (!contentLabel_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        contentLabel_ = UILabel::initWithFrame(
            CGRect{{kNoticeRowMargin, kNoticeRowMargin + kNoticeRowTitleHeight + kNoticeRowGap},
                   {width - 2 * kNoticeRowMargin, kNoticeRowTitleHeight}});
        contentLabel_->setFont(UIFont::systemFontOfSize(14));
        contentLabel_->setTextColor(UIColor::grayColor());
        contentLabel_->setNumberOfLines(1);
        contentLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    }
    return contentLabel_;
}

const std::shared_ptr<MISAutoRefreshTimeLabel>& MISNoticeMessageCell::timeLabel() {
    if (!timeLabel_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        // Placed from the right edge: on a screen 375 wide it starts at 375 - 10 - 80 = 285.
        timeLabel_ = MISAutoRefreshTimeLabel::initWithFrame(
            CGRect{{width - kNoticeRowMargin - kNoticeRowTimeWidth, kNoticeRowMargin},
                   {kNoticeRowTimeWidth, kNoticeRowTitleHeight}});
        timeLabel_->setFont(UIFont::systemFontOfSize(12));
        timeLabel_->setTextColor(UIColor::grayColor());
        timeLabel_->setTextAlignment(NSTextAlignment::Right);
    }
    return timeLabel_;
}

std::string MISNoticeMessageCell::titleOfMessage(const MISTipsMessage& message) {
    const size_t receivers = message.mtReceivers.size();
    if (receivers == 0) return message.authorName;
    const auto& first = message.mtReceivers.front();
    // Only the first receiver is looked up, however long the list is. A null entry or a number
    // without an alias gives an empty string, not the number itself.
    const std::string alias =
        first ? MISSQLiteHandler::handler()->queryContactAliassWithMobile(first->receiveMobile).value_or("") : "";
    if (receivers == 1) return alias;
    // Three receivers, the first with the alias A, give "A等(3人)": the count includes the first
    // one.
    return alias + "等(" + std::to_string(receivers) + "人)";
}

void MISNoticeMessageCell::updateCellWithObj(const std::shared_ptr<MISTipsMessage>& message) {
    // Without a message the row keeps what it shows.
    if (!message) return;
    titleLabel()->setText(titleOfMessage(*message));
    contentLabel()->setText(Utils::shownText(message->content, Utils::kShownLineLength));
    timeLabel()->setDate(message->time);
}

void MISNoticeMessageCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    // The time is not cleared here; the next updateCellWithObj() with a message replaces it.
    titleLabel()->setText("");
    contentLabel()->setText("");
}
