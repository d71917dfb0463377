/*
 * Draws one notice as a bubble: a line with time and source, the text on a rounded ground, and an
 * optional button to reply or forward. updateCellWithNoticeMesssage() stores the button choice and
 * the text, has layoutContentView() place the views from the measured text height, then fills the
 * title and the button. heightForCellWithMessage() runs the same path on a temporary row to give
 * the height beforehand, and its sum must match the one layoutContentView() reaches. A tap on the
 * button goes through reply() to cellBlock.
 */
#include "Notices/MISNoticeMessageDetailCell.h"

#include "Core/Utils.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <limits>

using namespace platform::ui;

namespace {

constexpr double kBubbleTop = 10;          // row top to the title line
constexpr double kBubbleTitleHeight = 20;
constexpr double kBubbleSide = 10;         // row side to the bubble
constexpr double kBubbleTextSide = 20;     // row side to the text
constexpr double kBubbleTextTop = 20;      // title line to the text
constexpr double kBubbleInset = 10;        // inside the bubble, below the text or the button
constexpr double kBubbleButtonHeight = 30;
// The fixed parts of a row: margin, title line, the gap to the text, the bubble's
// inset below the text and a point more; the button adds its gap and its height.
constexpr double kBubbleRowWithoutButton = kBubbleTop + kBubbleTitleHeight + kBubbleTextTop + kBubbleInset + 1;
// The gap between the text and the button plus the button itself; the inset below the button is
// the one kBubbleRowWithoutButton already counts.
constexpr double kBubbleButtonRoom = kBubbleInset + kBubbleButtonHeight;

const UIColor kBubbleColor = UIColor::rgb(242, 247, 251);

double detailBubbleScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

} // namespace

std::shared_ptr<MISNoticeMessageDetailCell> MISNoticeMessageDetailCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return platform::ui::create<MISNoticeMessageDetailCell>(style, reuseIdentifier);
}

// No views are added here; layoutContentView() adds them on the first fill.
void MISNoticeMessageDetailCell::initialize() {
    UITableViewCell::initialize();
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    setBackgroundColor(UIColor::clearColor());
}

// ---- Views -----------------------------------------------------------------------------------

const std::shared_ptr<UILabel>& MISNoticeMessageDetailCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UILabel::create();
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(14));
        titleLabel_->setTextColor(UIColor::grayColor());
        titleLabel_->setTextAlignment(NSTextAlignment::Center);
        titleLabel_->setNumberOfLines(1);
        titleLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    }
    return titleLabel_;
}

const std::shared_ptr<UIView>& MISNoticeMessageDetailCell::bgContentView() {
    if (!bgContentView_) {
        bgContentView_ = UIView::create();
        bgContentView_->setBackgroundColor(kBubbleColor);
        bgContentView_->layer().cornerRadius = 10;
        bgContentView_->setClipsToBounds(false);
    }
    return bgContentView_;
}

const std::shared_ptr<UILabel>& MISNoticeMessageDetailCell::contentLabel() {
    if (!contentLabel_) {
        contentLabel_ = UILabel::create();
        contentLabel_->setFont(UIFont::boldSystemFontOfSize(15));
        contentLabel_->setTextColor(UIColor::blackColor());
        // Zero means no limit on the lines, so the row grows with the text.
        contentLabel_->setNumberOfLines(0);
        contentLabel_->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
        // Layout and height calculation both read this width back, so they wrap the text alike:
        // 335 points on a screen 375 wide.
        contentLabel_->setPreferredMaxLayoutWidth(detailBubbleScreenWidth() - 2 * kBubbleTextSide);
    }
    return contentLabel_;
}

const std::shared_ptr<UIButton>& MISNoticeMessageDetailCell::sendButton() {
    if (!sendButton_) {
        sendButton_ = UIButton::create();
        sendButton_->setBackgroundColor(kBubbleColor);
        sendButton_->layer().cornerRadius = 10;
        sendButton_->setTitleColor(UIColor::grayColor(), UIControlStateNormal);
        sendButton_->setTitleColor(UIColor::grayColor(), UIControlStateHighlighted);
        sendButton_->setTitle(std::string("回复"), UIControlStateNormal);
        sendButton_->addTarget(weakAction(this, &MISNoticeMessageDetailCell::reply), UIControlEventTouchUpInside);
    }
    return sendButton_;
}

// ---- Layout ----------------------------------------------------------------------------------

void MISNoticeMessageDetailCell::layoutContentView() {
    const double width = detailBubbleScreenWidth();
    auto content = contentView();
    // The layout runs on each fill, so a view is added only when it is not yet in the content
    // view.
    for (const std::shared_ptr<UIView>& v :
         std::initializer_list<std::shared_ptr<UIView>>{titleLabel(), bgContentView(), contentLabel()})
        if (v->superview() != content) content->addSubview(v);
    titleLabel()->setFrame(CGRect{{0, kBubbleTop}, {width, kBubbleTitleHeight}});

    const double textTop = kBubbleTop + kBubbleTitleHeight + kBubbleTextTop;
    const double textWidth = contentLabel()->preferredMaxLayoutWidth();
    // The text has to be set by now: the button, the bubble and the row are all placed from this
    // height.
    const double textHeight = contentLabel()->intrinsicContentSizeForWidth(textWidth).height;
    contentLabel()->setFrame(CGRect{{kBubbleTextSide, textTop}, {textWidth, textHeight}});

    // The bubble starts 10 points above the text. With a text 36 high it spans 40 to 96 without
    // the button; with it, the button takes 96 to 126 and the bubble ends at 136.
    const double bubbleTop = kBubbleTop + kBubbleTitleHeight + kBubbleInset;
    double bubbleBottom = textTop + textHeight + kBubbleInset;
    if (isHiddenReplyButton) {
        // A reused row may still hold the button from an earlier fill.
        sendButton()->removeFromSuperview();
    } else {
        if (sendButton()->superview() != content) content->addSubview(sendButton());
        const double buttonTop = textTop + textHeight + kBubbleInset;
        sendButton()->setFrame(CGRect{{kBubbleSide, buttonTop}, {width - 2 * kBubbleSide, kBubbleButtonHeight}});
        bubbleBottom = buttonTop + kBubbleButtonHeight + kBubbleInset;
    }
    bgContentView()->setFrame(CGRect{{kBubbleSide, bubbleTop}, {width - 2 * kBubbleSide, bubbleBottom - bubbleTop}});
    // The bubble lies under the text and the button.
    content->sendSubviewToBack(bgContentView());
    // One point more than the bubble, the same point that kBubbleRowWithoutButton counts.
    setFrame(CGRect{frame().origin, {width, bubbleBottom + 1}});
}

// ---- Filling ---------------------------------------------------------------------------------

void MISNoticeMessageDetailCell::updateCellWithNoticeMesssage(const std::shared_ptr<MISTipsMessage>& message,
                                                              bool isHiddenReply) {
    // Set before the layout, which reads it to decide on the button.
    isHiddenReplyButton = isHiddenReply;
    // Without a message the row is still laid out, around the text it holds, and both the title
    // line and the button's title stay as they are.
    if (!message) {
        layoutContentView();
        return;
    }
    // The text first, so that the layout measures it.
    const std::string shown = Utils::shownText(message->content);
    contentLabel()->setText(shown);
    layoutContentView();
    const std::string time = Utils::stringFromDate(message->time, "yyyy-MM-dd HH:mm:ss");
    // Type 9 is shown as coming from the client, any other type as coming from the platform.
    titleLabel()->setText(time + " 来自" + (message->messageType == 9 ? "客户端" : "平台"));
    contentLabel()->setText(shown);
    // A notice without receivers can be replied to, one with receivers forwarded; reply() later
    // passes this flag on.
    isNeedReply = message->mtReceivers.empty();
    const std::string title = isNeedReply ? "回复" : "转发";
    sendButton()->setTitle(title, UIControlStateNormal);
    sendButton()->setTitle(title, UIControlStateHighlighted);
}

double MISNoticeMessageDetailCell::heightForCellWithMessage(const std::shared_ptr<MISTipsMessage>& message,
                                                            bool isHiddenReply) {
    // Builds and fills a whole row on each call and then drops it, so a call costs as much as a
    // real fill.
    auto cell = initWithStyle(UITableViewCellStyle::Default, "");
    cell->updateCellWithNoticeMesssage(message, isHiddenReply);
    auto label = cell->contentLabel();
    const double textHeight = label->sizeThatFits(CGSize{label->preferredMaxLayoutWidth(),
                                                         std::numeric_limits<double>::max()})
                                  .height;
    // A text 36 high gives 36 + 61 = 97 without the button and 137 with it, the same heights
    // layoutContentView() sets.
    return textHeight + kBubbleRowWithoutButton + (isHiddenReply ? 0 : kBubbleButtonRoom);
}

void MISNoticeMessageDetailCell::reply() {
    // The block receives true for a reply and false for a forward; without a block the tap does
    // nothing.
    if (cellBlock) cellBlock(isNeedReply);
}

void MISNoticeMessageDetailCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    titleLabel()->setText("");
    contentLabel()->setText("");
    // isHiddenReplyButton and cellBlock are not reset here: the next fill sets the flag, while the
    // block stays until it is replaced.
    isNeedReply = false;
}
