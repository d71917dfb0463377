/*
 * Builds the receiver row, text area, counter and two toggles of a notice composer, and keeps
 * placeholder, counter and toggle looks in step with the state behind them. Accessors make the
 * labels, text view and toggles on first use, and layoutContent places them by the header's width,
 * so the frame has to be set first. Typing arrives through the text view's delegate calls and the
 * owner's text through setContent; both update placeholder and counter. Taps go out through
 * blocks, skipped when unset. The prefix toggle flips its own state on a tap, while the timing
 * state changes only in setTimingSendTime.
 */
#include "Notices/MISSendNoticeHeaderView.h"

#include "Core/Utils.h"
#include "Notices/MISSendNoticeHeaderViewFooterButton.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {

constexpr double kHeaderReceiverRowHeight = 60;
constexpr double kHeaderTitleLeft = 5;
// Centres the 30-point caption in the 60-point row: (60 - 30) / 2 = 15.
constexpr double kHeaderTitleTop = 15;
constexpr CGSize kHeaderTitleSize{55, 30};
constexpr double kHeaderAddSide = 28;
constexpr double kHeaderAddRight = 10;
constexpr double kHeaderAreaGap = 10;
// layoutContent splits this height into shares: 0.75 for the text (247.5), 0.07 for the counter
// (23.1) and 0.18 for the toggles (59.4). They add up to 1, so enlarging one means shrinking
// another.
constexpr double kHeaderAreaHeight = 330;
constexpr CGSize kHeaderPlaceholderSize{150, 30};
constexpr double kHeaderCountWidth = 200;
constexpr double kHeaderCountRight = 30;

const char* const kHeaderHidePrefixText = "隐藏前缀";
const char* const kHeaderTimingSendText = "定时发送";

// Takes negative numbers as well: ten units past the limit read "还剩-10字".
std::string counterText(int64_t left) { return "还剩" + std::to_string(left) + "字"; }

} // namespace

// The order matters: layoutContent reads the width from bounds(), so the frame goes in before it.
// The counter text is written directly because the text is still empty and the full limit is left.
std::shared_ptr<MISSendNoticeHeaderView> MISSendNoticeHeaderView::initWithFrame(const CGRect& frame) {
    auto header = platform::ui::create<MISSendNoticeHeaderView>();
    header->setFrame(frame);
    header->layoutContent();
    header->setReceiver(std::string());
    header->placeHolderLabel()->setText(kPlaceholder);
    header->countLabel()->setText(counterText(kMaxLength));
    return header;
}

// The label comes back without a frame; the caller places it.
std::shared_ptr<UILabel> MISSendNoticeHeaderView::customTitleLabelWithTitle(const std::string& title) {
    auto label = UILabel::create();
    label->setText(title);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::systemFontOfSize(16));
    label->setTextColor(UIColor::blackColor());
    label->setTextAlignment(NSTextAlignment::Right);
    return label;
}

// ---- Views -----------------------------------------------------------------------------------

const std::shared_ptr<UILabel>& MISSendNoticeHeaderView::receiverLabel() {
    // Made on the first call and kept, so layout and setters can ask for it in either order and
    // get the same label. The other accessors work the same way.
    if (!receiverLabel_) {
        receiverLabel_ = UILabel::create();
        receiverLabel_->setBackgroundColor(UIColor::whiteColor());
        receiverLabel_->layer().cornerRadius = 3;
        receiverLabel_->setFont(UIFont::systemFontOfSize(15));
    }
    return receiverLabel_;
}

const std::shared_ptr<UITextView>& MISSendNoticeHeaderView::contentTextView() {
    if (!contentTextView_) {
        contentTextView_ = UITextView::create();
        contentTextView_->setBackgroundColor(UIColor::whiteColor());
        contentTextView_->setFont(UIFont::systemFontOfSize(15));
        contentTextView_->setShowsVerticalScrollIndicator(true);
        contentTextView_->setShowsHorizontalScrollIndicator(false);
        contentTextView_->setClipsToBounds(true);
        // The header is its own text delegate; this is what brings typing to
        // shouldChangeTextInRange and textViewDidChange.
        contentTextView_->setDelegate(sharedAs<UITextViewDelegate>(this));
    }
    return contentTextView_;
}

const std::shared_ptr<UILabel>& MISSendNoticeHeaderView::placeHolderLabel() {
    if (!placeHolderLabel_) {
        placeHolderLabel_ = UILabel::create();
        placeHolderLabel_->setFont(UIFont::systemFontOfSize(14));
        placeHolderLabel_->setTextColor(UIColor::grayColor());
        placeHolderLabel_->setTextAlignment(NSTextAlignment::Left);
    }
    return placeHolderLabel_;
}

const std::shared_ptr<UILabel>& MISSendNoticeHeaderView::countLabel() {
    if (!countLabel_) {
        countLabel_ = UILabel::create();
        countLabel_->setFont(UIFont::systemFontOfSize(15));
        countLabel_->setTextAlignment(NSTextAlignment::Right);
        countLabel_->setTextColor(UIColor::grayColor());
    }
    return countLabel_;
}

const std::shared_ptr<MISSendNoticeHeaderViewFooterButton>& MISSendNoticeHeaderView::hidePrefixButton() {
    if (!hidePrefixButton_) {
        hidePrefixButton_ = MISSendNoticeHeaderViewFooterButton::create();
        hidePrefixButton_->iconImageView()->setImage(UIImage::imageNamed("HidePrexN"));
        hidePrefixButton_->itemLabel()->setText(kHeaderHidePrefixText);
        // The header owns the button, so a strong reference back from the button's action would
        // form a cycle and keep both alive.
        hidePrefixButton_->addTarget(weakAction(this, &MISSendNoticeHeaderView::goHidePrefix),
                                     UIControlEventTouchUpInside);
    }
    return hidePrefixButton_;
}

const std::shared_ptr<MISSendNoticeHeaderViewFooterButton>& MISSendNoticeHeaderView::timingSendButton() {
    if (!timingSendButton_) {
        timingSendButton_ = MISSendNoticeHeaderViewFooterButton::create();
        timingSendButton_->iconImageView()->setImage(UIImage::imageNamed("TimingSendN"));
        timingSendButton_->itemLabel()->setText(kHeaderTimingSendText);
        timingSendButton_->addTarget(weakAction(this, &MISSendNoticeHeaderView::goTimingSend),
                                     UIControlEventTouchUpInside);
    }
    return timingSendButton_;
}

// Each call creates and adds a new receiver row and text area, so it is meant to run once per
// header.
void MISSendNoticeHeaderView::layoutContent() {
    const double width = bounds().width();
    setBackgroundColor(UIColor::rgb(242, 247, 251));

    auto receiverRow = UIView::initWithFrame(CGRect{{0, 0}, {width, kHeaderReceiverRowHeight}});
    receiverRow->setBackgroundColor(UIColor::whiteColor());
    addSubview(receiverRow);
    auto title = customTitleLabelWithTitle("接收人:");
    title->setFrame(CGRect{{kHeaderTitleLeft, kHeaderTitleTop}, kHeaderTitleSize});
    receiverRow->addSubview(title);
    // The caption's middle, 15 + 30 / 2 = 30, is also the row's middle; the 28-point icon hangs on
    // it and starts at 16.
    const double titleMidY = kHeaderTitleTop + kHeaderTitleSize.height / 2;
    const double addLeft = width - kHeaderAddRight - kHeaderAddSide;
    auto addIcon = UIImageView::initWithFrame(
        CGRect{{addLeft, titleMidY - kHeaderAddSide / 2}, {kHeaderAddSide, kHeaderAddSide}});
    addIcon->setImage(UIImage::imageNamed("SendNoticeContactsAdd"));
    receiverRow->addSubview(addIcon);
    const double receiverLeft = kHeaderTitleLeft + kHeaderTitleSize.width + 2;
    // The receiver takes what is left between caption and icon. At a width of 320 the icon starts
    // at 282 and the label at 62, which gives 282 - 5 - 62 = 215. Below a width of 105 the
    // difference turns negative and is held at 0.
    receiverLabel()->setFrame(CGRect{{receiverLeft, kHeaderTitleTop},
                                     {std::max(0.0, addLeft - 5 - receiverLeft), kHeaderTitleSize.height}});
    receiverRow->addSubview(receiverLabel());
    // A clear button laid over the icon takes the taps. It starts 5 points left of the icon and is
    // 50 high, a larger target than the 28-point picture.
    auto addButton = UIButton::initWithFrame(
        CGRect{{addLeft - 5, 5}, {kHeaderAddSide + 5, kHeaderReceiverRowHeight - 10}});
    addButton->setBackgroundColor(UIColor::clearColor());
    addButton->addTarget(weakAction(this, &MISSendNoticeHeaderView::toggleAdd), UIControlEventTouchUpInside);
    receiverRow->addSubview(addButton);

    auto area = UIView::initWithFrame(
        CGRect{{0, kHeaderReceiverRowHeight + kHeaderAreaGap}, {width, kHeaderAreaHeight}});
    area->setBackgroundColor(UIColor::whiteColor());
    addSubview(area);
    contentTextView()->setFrame(CGRect{{0, 0}, {width, kHeaderAreaHeight * 0.75}});
    area->addSubview(contentTextView());
    // Added after the text view, so the placeholder is drawn on top of it.
    placeHolderLabel()->setFrame(CGRect{{2, 2}, kHeaderPlaceholderSize});
    area->addSubview(placeHolderLabel());
    const double toggleHeight = kHeaderAreaHeight * 0.18;
    const double toggleTop = kHeaderAreaHeight - toggleHeight;
    // The toggles share the bottom strip, from 270.6 to 330, each half the header's width.
    hidePrefixButton()->setFrame(CGRect{{0, toggleTop}, {width / 2, toggleHeight}});
    timingSendButton()->setFrame(CGRect{{width / 2, toggleTop}, {width / 2, toggleHeight}});
    area->addSubview(hidePrefixButton());
    area->addSubview(timingSendButton());
    const double countHeight = kHeaderAreaHeight * 0.07;
    // Measured upwards from the toggles: 270.6 - 5 - 23.1 puts the top at 242.5, with the right
    // edge 30 points inside the header.
    countLabel()->setFrame(CGRect{{width - kHeaderCountRight - kHeaderCountWidth, toggleTop - 5 - countHeight},
                                  {kHeaderCountWidth, countHeight}});
    area->addSubview(countLabel());
}

// ---- What the owner writes -----------------------------------------------------------------

void MISSendNoticeHeaderView::setReceiver(const std::optional<std::string>& receiver) {
    // No receiver and an empty one look the same: both leave just the blank. Since receiver()
    // returns the label's text, a caller that needs the bare name has to drop that blank.
    receiverLabel()->setText(" " + receiver.value_or(""));
}

std::string MISSendNoticeHeaderView::receiver() { return receiverLabel()->text(); }

void MISSendNoticeHeaderView::showPlaceholderFor(const std::string& text) {
    // The label is blanked rather than hidden, so it stays in place and an empty text brings the
    // words back.
    placeHolderLabel()->setText(text.empty() ? kPlaceholder : "");
}

void MISSendNoticeHeaderView::setContent(const std::optional<std::string>& content) {
    const std::string text = content.value_or("");
    showPlaceholderFor(text);
    // The text goes in before the count, because updateCountLabel reads it back from the text
    // view.
    contentTextView()->setText(text);
    updateCountLabel();
}

std::string MISSendNoticeHeaderView::content() { return contentTextView()->text(); }

void MISSendNoticeHeaderView::setTimingSendTime(const std::string& time) {
    timingSendTime_ = time;
    // The flag is derived from the text, so an empty time is the way to switch timed sending off;
    // the toggle then returns to its plain icon and caption.
    isTimingSend_ = !time.empty();
    updateTimingSendLabelWithState(isTimingSend_, time);
}

void MISSendNoticeHeaderView::setHidePrefix(bool hidePrefix) {
    isHidePrefix_ = hidePrefix;
    redrawHidePrefix();
}

// ---- Counter and toggles ---------------------------------------------------------------------

void MISSendNoticeHeaderView::updateCountLabel() {
    // Counted in UTF-16 units, so a character outside the basic plane uses up two. The cast keeps
    // the subtraction signed: 200 units give 190 - 200 = -10, shown in red, while exactly 190 give
    // 0 and stay gray.
    const int64_t left = kMaxLength - static_cast<int64_t>(Utils::utf16Length(contentTextView()->text()));
    countLabel()->setText(counterText(left));
    countLabel()->setTextColor(left >= 0 ? UIColor::grayColor() : UIColor::redColor());
}

void MISSendNoticeHeaderView::toggleAdd() {
    if (addBlock) addBlock();
}

void MISSendNoticeHeaderView::toggleSend() {
    if (sendBlock) sendBlock();
}

// Draws from isHidePrefix_ alone, so the flag has to be set before the call.
void MISSendNoticeHeaderView::redrawHidePrefix() {
    hidePrefixButton()->iconImageView()->setImage(UIImage::imageNamed(isHidePrefix_ ? "HidePrexHL" : "HidePrexN"));
    hidePrefixButton()->itemLabel()->setTextColor(isHidePrefix_ ? accentColor() : UIColor::blackColor());
    hidePrefixButton()->itemLabel()->setText(kHeaderHidePrefixText);
}

void MISSendNoticeHeaderView::goHidePrefix() {
    // State and look change before the block runs, so an owner that reads isHidePrefix() inside it
    // sees the value it was handed. A first tap turns false into true, shows the highlighted icon
    // and passes true.
    isHidePrefix_ = !isHidePrefix_;
    redrawHidePrefix();
    if (hidePrefixBlock) hidePrefixBlock(isHidePrefix_);
}

void MISSendNoticeHeaderView::goTimingSend() {
    // Nothing changes here: the toggle lights up once the owner answers with a non-empty time
    // through setTimingSendTime.
    if (timeSendBlock) timeSendBlock();
}

// Only draws. It leaves isTimingSend_ and timingSendTime_ alone, so calling it directly can make
// the toggle differ from the stored state. With state false, timeString is ignored.
void MISSendNoticeHeaderView::updateTimingSendLabelWithState(bool state, const std::string& timeString) {
    timingSendButton()->iconImageView()->setImage(UIImage::imageNamed(state ? "TimingSendHL" : "TimingSendN"));
    timingSendButton()->itemLabel()->setTextColor(state ? accentColor() : UIColor::blackColor());
    timingSendButton()->itemLabel()->setText(state ? timeString : kHeaderTimingSendText);
}

// ---- Typing ------------------------------------------------------------------------------------

void MISSendNoticeHeaderView::textViewDidChange(UITextView& textView) {
    showPlaceholderFor(textView.text());
    updateCountLabel();
}

std::optional<bool> MISSendNoticeHeaderView::shouldChangeTextInRange(UITextView& textView, NSRange,
                                                                     const std::string& text) {
    // An empty replacement is a deletion and is let through, which also keeps front() below away
    // from an empty list.
    if (text.empty()) return true;
    const auto units = Utils::utf16Units(text);
    // Only the first UTF-16 unit decides; the rest of a longer paste is not looked at. The marker
    // goes to the end of the text wherever the cursor stands, and a selected range is not
    // replaced. It uses 4 units, so a counter at 190 drops to 186.
    if (!units.empty() && !Utils::isSupportUChar(units.front())) {
        // The notice takes no emoji: a marker at the end stands for it.
        textView.setText(textView.text() + "[表情]");
        // Placeholder and counter are brought up to date here, as the refused edit is not left to
        // do it.
        showPlaceholderFor(textView.text());
        updateCountLabel();
        // Refuses the original input, since the marker has already been written in its place.
        return false;
    }
    return true;
}
