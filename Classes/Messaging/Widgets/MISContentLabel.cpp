/*
 * Stacks a background, a rich-text label and a mask button in one view and passes what the user
 * does to a weakly held delegate. setText() keeps the whole text and gives the label its marked-up
 * form, while layoutSubviews() keeps all three layers at the view's full size. A long press turns
 * the background grey, and a new touch or the hiding of the shared menu clears it again.
 */
#include "Messaging/Widgets/MISContentLabel.h"

#include "Messaging/Chat/MISMessageLable.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISContentLabel> MISContentLabel::create() { return initWithFrame(CGRect{}); }

std::shared_ptr<MISContentLabel> MISContentLabel::initWithFrame(const CGRect& frame) {
    auto v = platform::ui::create<MISContentLabel>();
    v->setFrame(frame);
    // Called directly, so the layers have their frames as soon as the label is returned.
    v->layoutSubviews();
    // Registered under the raw pointer, which the destructor uses to unregister. Only this factory
    // does it: a label made another way would stay grey when the menu hides.
    platform::NotificationCenter::defaultCenter().addObserver(
        v.get(), UIMenuControllerDidHideMenuNotification, weakAction(v, &MISContentLabel::whenSharedMenuHiden));
    return v;
}

void MISContentLabel::initialize() {
    MISRichTextLabelHolder::initialize();
    bgView_ = UIView::create();
    bgView_->setBackgroundColor(UIColor::clearColor());
    bgView_->setUserInteractionEnabled(false);
    addSubview(bgView_);

    label_->setLineSpacing(3.0);
    label_->addGestureRecognizer(UILongPressGestureRecognizer::initWithTarget(weakAction(this, &MISContentLabel::longPressContent)));
    addSubview(label_);

    maskButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    setEnableMaskButton(false);
    maskButton_->addTarget(weakAction(this, &MISContentLabel::doClicked), UIControlEventTouchUpInside);
    // Added last to lie above the text, where it can take taps before the links do once enabled.
    addSubview(maskButton_);
}

MISContentLabel::~MISContentLabel() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void MISContentLabel::setText(const std::string& text, size_t shownUnits) {
    // hasText_ tells "never set" from "set to empty": without it, a first call with "" and 0 units
    // would match the initial fields and be skipped.
    if (hasText_ && shownUnits == shownUnits_ && text == text_) return;
    hasText_ = true;
    text_ = text;
    shownUnits_ = shownUnits;
    // Uses the same limit as the markup below, so the flag agrees with what the label shows.
    showsStart_ = Utils::shownTextOf(text, shownUnits).isCut;
    label_->setText(MISMessageLable::markupForText(text, shownUnits));
}

void MISContentLabel::getSize(CGSize* size, int64_t* lineCount, CGSize constrainedSize) const {
    // Either output pointer may be null when the caller needs just one value.
    const auto m = label_->measure(constrainedSize);
    if (size) *size = m.size;
    if (lineCount) *lineCount = static_cast<int64_t>(m.lineCount);
}

bool MISContentLabel::enableMaskButton() const { return maskButton_->isEnabled(); }
void MISContentLabel::setEnableMaskButton(bool enabled) {
    maskButton_->setEnabled(enabled);
    // A disabled mask lets touches through to the links below it.
    maskButton_->setUserInteractionEnabled(enabled);
}

void MISContentLabel::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    bgView_->setFrame(b);
    label_->setFrame(b);
    maskButton_->setFrame(b);
}

void MISContentLabel::touchesBegan(const std::vector<UITouch>& touches) {
    bgView_->setBackgroundColor(UIColor::clearColor());
    UIView::touchesBegan(touches);
}

void MISContentLabel::doClicked() {
    if (auto d = delegate()) d->didClickedLabel(*this);
}

void MISContentLabel::longPressContent(UIGestureRecognizer& recognizer) {
    // Later states of the same press are ignored, so the delegate hears of it once.
    if (recognizer.state() != UIGestureRecognizerState::Began) return;
    bgView_->setBackgroundColor(UIColor::lightGrayColor());
    if (auto d = delegate()) d->didLongPressLabel(*this);
}

void MISContentLabel::whenSharedMenuHiden() { bgView_->setBackgroundColor(UIColor::clearColor()); }

void MISContentLabel::didSelectLinkWithURL(RichTextLabel&, const std::string& target) {
    if (auto d = delegate()) d->didSelectLinkWithURL(*this, target);
}
