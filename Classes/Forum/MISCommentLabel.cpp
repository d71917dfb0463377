/*
 * Turns touches on one comment line into delegate calls and shows their progress through the
 * background colour of bgView_. touchesEnded only schedules reportTap; a link tap, a newer touch
 * end or the destructor cancels it while it is pending. The long press takes a separate path: it
 * reports at once and leaves the clearing to the menu's hide notification.
 */
#include "Forum/MISCommentLabel.h"

#include "Data/Forum/MISComment.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/DelayedPerform.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
// How long after a touch ends its tap is reported.
constexpr double kCommentLabelTapDelay = 0.1;
} // namespace

std::shared_ptr<MISCommentLabel> MISCommentLabel::initWithFrame(const CGRect& frame) {
    auto line = platform::ui::create<MISCommentLabel>();
    line->setFrame(frame);
    line->layoutSubviews();
    // The observer is registered here and not in initialize(), so a line has to be made through
    // this method to be cleared when the menu hides. The destructor removes it.
    platform::NotificationCenter::defaultCenter().addObserver(
        line.get(), UIMenuControllerDidHideMenuNotification, weakAction(line, &MISCommentLabel::whenSharedMenuHiden));
    return line;
}

void MISCommentLabel::initialize() {
    MISRichTextLabelHolder::initialize();

    bgView_ = UIView::create();
    bgView_->setBackgroundColor(UIColor::clearColor());
    // The grey view must not take touches meant for the line. It is added before the label so that
    // it lies behind the text.
    bgView_->setUserInteractionEnabled(false);

    addSubview(bgView_);
    addSubview(label_);
    label_->addGestureRecognizer(UILongPressGestureRecognizer::initWithTarget(weakAction(this, &MISCommentLabel::longPressContent)));
}

MISCommentLabel::~MISCommentLabel() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    DelayedPerform::cancelPerforms(static_cast<UIView*>(this));
}

void MISCommentLabel::setText(const std::string& markup) {
    label_->setText(markup);
    CGRect f = frame();
    // Width and font must be set before this measurement. Text measuring 17 high gives a line of
    // 19.5.
    f.size.height = label_->sizeThatFits(CGSize{f.width(), 0}).height + 2.5;
    setFrame(f);
}

void MISCommentLabel::layoutSubviews() {
    UIView::layoutSubviews();
    label_->setFrame(bounds());
    bgView_->setFrame(bounds());
}

void MISCommentLabel::touchesBegan(const std::vector<UITouch>&) {
    bgView_->setBackgroundColor(UIColor::lightGrayColor());
}

void MISCommentLabel::touchesEnded(const std::vector<UITouch>&) {
    DelayedPerform::cancelPerforms(static_cast<UIView*>(this));
    DelayedPerform::performAfter(weak_from_this(), kCommentLabelTapDelay, [this] { reportTap(); });
}

void MISCommentLabel::touchesCancelled(const std::vector<UITouch>&) {
    bgView_->setBackgroundColor(UIColor::clearColor());
}

void MISCommentLabel::reportTap() {
    bgView_->setBackgroundColor(UIColor::clearColor());
    if (auto d = delegate()) d->didClickedLabel(*this);
}

void MISCommentLabel::longPressContent(UIGestureRecognizer& recognizer) {
    // The recognizer also fires for later states of the same press; passing only Began reports
    // each press once.
    if (recognizer.state() != UIGestureRecognizerState::Began) return;
    bgView_->setBackgroundColor(UIColor::lightGrayColor());
    if (auto d = delegate()) d->didLongPressLabel(*this);
}

void MISCommentLabel::whenSharedMenuHiden() { bgView_->setBackgroundColor(UIColor::clearColor()); }

void MISCommentLabel::didSelectLinkWithURL(RichTextLabel&, const std::string& target) {
    DelayedPerform::cancelPerforms(static_cast<UIView*>(this));
    bgView_->setBackgroundColor(UIColor::clearColor());
    if (auto d = delegate()) d->didSelectLinkWithURL(*this, target);
}
