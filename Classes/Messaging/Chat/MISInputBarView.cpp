/*
 * Lays out an input bar from fixed point offsets and the width of the main screen, not from its
 * own bounds. The factory sizes the bar, then runs one of two forms. Both forms put down the
 * background and then the text field through the same helpers, and the chat form adds its buttons
 * on top. Later subviews lie above earlier ones, so the order of the addSubview calls is also the
 * stacking order. The controls come from accessors that create on first call and keep the result,
 * so the form and the bar's owner work on the same objects.
 */
#include "Messaging/Chat/MISInputBarView.h"

#include "Platform/Bundle.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/GrowingTextView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

#include <cmath>
#include <cstdlib>

using namespace platform::ui;

namespace {

constexpr double kInputBarHeight = 40;

double inputBarScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

// Compares as a number, because as strings "10.0" would sort before "7.0". atof stops at the
// second dot, so "7.1.2" reads as 7.1.
bool inputBarIsSystem7OrLater() { return std::atof(platform::Device::systemVersion().c_str()) >= 7.0; }

// Stretchable about its middle (caps at half the width and the height, rounded).
std::shared_ptr<UIImage> inputBarStretchable(const std::string& name) {
    auto image = UIImage::imageNamed(name);
    const CGSize size = image->size();
    // lround takes halves away from zero: an image 35 points wide gets a left cap of 18.
    return image->stretchableImageWithLeftCapWidth(static_cast<int>(std::lround(size.width / 2)),
                                                   static_cast<int>(std::lround(size.height / 2)));
}

} // namespace

// The type is kept as given, even when it matches neither form; such a bar has its frame but no
// subviews.
std::shared_ptr<MISInputBarView> MISInputBarView::initWithType(uint64_t type) {
    auto bar = platform::ui::create<MISInputBarView>();
    bar->type_ = type;
    bar->setFrame(CGRect{{0, 0}, {inputBarScreenWidth(), kInputBarHeight}});
    if (type == 1) bar->buildChatForm();
    else if (type == 2) bar->buildCommentForm();
    return bar;
}

// Has to run before the other controls are added, or the opaque grey would cover them.
void MISInputBarView::addBackground() {
    auto background = UIView::initWithFrame(CGRect{{0, 0}, {inputBarScreenWidth(), kInputBarHeight}});
    background->setBackgroundColor(UIColor::rgb(235, 235, 235, 1));
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(background);
}

// The inset is the sum of both side margins, not the right one alone. On a screen 320 wide, (90,
// 100) spans 90 to 310 and (10, 20) spans 10 to 310, so both leave 10 points at the right.
void MISInputBarView::addField(double fieldX, double inset) {
    const double w = inputBarScreenWidth();
    auto entry = entryImageView();
    entry->setImage(inputBarStretchable("Message.Bundle/MessageEntryInputField.png"));
    entry->setFrame(CGRect{{fieldX, 3.5}, {w - inset, 35}});
    entry->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(entry);

    auto holder = UIView::initWithFrame(CGRect{{fieldX, 6}, {w - inset, 26}});
    holder->setBackgroundColor(UIColor::clearColor());
    // The text view starts above the holder's top edge, at -2 or -4; clipping keeps what sticks
    // out from being drawn over the field's border.
    holder->setClipsToBounds(true);
    holder->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(holder);

    auto text = textView();
    // From system 7 on the text view starts 5 points further right and gives up the same 5 in
    // width, so its right edge still meets the holder's.
    text->setFrame(inputBarIsSystem7OrLater() ? CGRect{{5, -2}, {w - inset - 5, 26}} : CGRect{{0, -4}, {w - inset, 26}});
    text->setContentInset(UIEdgeInsets{0, 0, 0, 6});
    text->setReturnKeyType(UIReturnKeyType::Send);
    text->setFont(UIFont::systemFontOfSize(14));
    text->setBackgroundColor(UIColor::clearColor());
    text->internalTextView()->setBackgroundColor(UIColor::clearColor());
    text->setClipsToBounds(true);
    text->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    text->setMaxNumberOfLines(4);
    holder->addSubview(text);
}

void MISInputBarView::buildChatForm() {
    const double w = inputBarScreenWidth();
    setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    addBackground();
    addField(90, 100);

    auto left = leftOperButton();
    left->setFrame(CGRect{{5, 2.5}, {35, 35}});
    left->setImage(UIImage::imageNamed("Message.Bundle/ToolViewInputVoice"), UIControlStateNormal);
    left->setImage(UIImage::imageNamed("Message.Bundle/ToolViewInputVoiceHL"), UIControlStateHighlighted);
    left->setAccessibilityLabel("语音");
    addSubview(left);

    // Added after the field so that it covers it once shown. It spans 95 to W - 15, which is 5
    // points inside the field at either end.
    auto voice = voiceInputButton();
    voice->setHidden(true);
    voice->setFrame(CGRect{{95, 5}, {w - 110, 30}});
    voice->setTitle("按住 录音", UIControlStateNormal);
    voice->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    voice->titleLabel()->setFont(UIFont::boldSystemFontOfSize(15));
    voice->setBackgroundImage(inputBarStretchable("VoiceRecord.bundle/VoiceButtonBg"), UIControlStateNormal);
    voice->setBackgroundImage(inputBarStretchable("VoiceRecord.bundle/VoiceButtonBgHL"), UIControlStateHighlighted);
    addSubview(voice);

    auto right = rightOperButton();
    right->setFrame(CGRect{{50, 2.5}, {35, 35}});
    right->setImage(UIImage::imageNamed("Message.Bundle/ToolViewInputOther"), UIControlStateNormal);
    right->setImage(UIImage::imageNamed("Message.Bundle/ToolViewInputOtherHL"), UIControlStateHighlighted);
    right->setAccessibilityLabel("更多");
    addSubview(right);

    // The divider stands in the gap between the two buttons, which runs from x = 40, where the
    // left one ends, to x = 50, where the right one begins.
    auto line = UIImageView::initWithImage(UIImage::imageNamed("Message.Bundle/ToolViewLine"));
    line->setFrame(CGRect{{45.5, 8}, {1, 24}});
    addSubview(line);
}

void MISInputBarView::buildCommentForm() {
    addBackground();
    addField(10, 20);
}

// Asking for a control creates it but does not add it to the bar; the build methods do that.
std::shared_ptr<GrowingTextView> MISInputBarView::textView() {
    if (!textView_) textView_ = GrowingTextView::create();
    return textView_;
}

std::shared_ptr<UIImageView> MISInputBarView::entryImageView() {
    if (!entryImageView_) entryImageView_ = UIImageView::create();
    return entryImageView_;
}

std::shared_ptr<UIButton> MISInputBarView::leftOperButton() {
    if (!leftOperButton_) leftOperButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    return leftOperButton_;
}

std::shared_ptr<UIButton> MISInputBarView::rightOperButton() {
    if (!rightOperButton_) rightOperButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    return rightOperButton_;
}

std::shared_ptr<UIButton> MISInputBarView::voiceInputButton() {
    if (!voiceInputButton_) voiceInputButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    return voiceInputButton_;
}
