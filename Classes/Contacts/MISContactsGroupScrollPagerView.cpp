/*
 * Keeps a row of title buttons, an indicator line and a paged scroll view in step through one
 * number, `selectedIndex`. Titles and pages sit in two parallel vectors, so a button's tag is also
 * the index of its page. A tap reaches setSelectedIndex through titleTapped and scrolls the
 * content; a drag moves the line in scrollViewDidScroll and, once settled, reaches
 * setSelectedIndex without scrolling again. Both end in moveToSelected, whose completion informs
 * the delegate. Titles have to be added before a selection, because an index without a button is
 * ignored.
 */
#include "Contacts/MISContactsGroupScrollPagerView.h"

#include "Core/MISCommen.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UILabel.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;
using Pager = MISContactsGroupScrollPagerView;

namespace {
// Used both to draw the titles and to measure them in layoutTitles; with two different fonts the
// button widths would no longer fit their text.
UIFont pagerTitleFont() { return UIFont::systemFontOfSize(16); }
const UIColor kPagerMovedTitleColor = UIColor::rgb(0, 140, 221);
} // namespace

std::shared_ptr<Pager> Pager::create() { return platform::ui::create<Pager>(); }

std::shared_ptr<Pager> Pager::initWithFrame(const CGRect& frame) {
    auto pager = create();
    pager->setFrame(frame);
    return pager;
}

// Builds the two scroll views with one container each and gives them no frames: those come from
// layoutTitles and layoutPages. The line and the buttons do not exist until addTitleLabels has
// run.
void Pager::initialize() {
    UIView::initialize();
    titleScrollView_ = UIScrollView::create();
    titleScrollView_->setShowsHorizontalScrollIndicator(false);
    titleScrollView_->setShowsVerticalScrollIndicator(false);
    titleScrollView_->setDelaysContentTouches(true);
    titleScrollView_->setCanCancelContentTouches(true);
    titleScrollView_->setBackgroundColor(UIColor::rgb(237, 237, 243));
    addSubview(titleScrollView_);
    titleScrollContainerView_ = UIView::create();
    titleScrollView_->addSubview(titleScrollContainerView_);

    contentScrollView_ = UIScrollView::create();
    contentScrollView_->setPagingEnabled(true);
    contentScrollView_->setShowsHorizontalScrollIndicator(false);
    contentScrollView_->setShowsVerticalScrollIndicator(false);
    // Only the content view reports to the pager, so scrolling the title bar by hand never reaches
    // scrollViewDidScroll and cannot move the line.
    contentScrollView_->setDelegate(sharedAs<UIScrollViewDelegate>(this));
    addSubview(contentScrollView_);
    contentScrollContainerView_ = UIView::create();
    contentScrollContainerView_->setBackgroundColor(UIColor::clearColor());
    contentScrollView_->addSubview(contentScrollContainerView_);
}

void Pager::addSegmentsWithTitles(const std::vector<std::string>& titles, const std::vector<std::shared_ptr<UIView>>& views) {
    if (titles.empty() || views.empty() || titles.size() != views.size()) return;
    addTitleLabels(titles);
    addContentViews(views);
}

// Replaces buttons and line but leaves `selectedIndex` as it is. The new buttons start unselected,
// so choosing the same index again after a replacement takes `firstMove`.
void Pager::addTitleLabels(const std::vector<std::string>& titles) {
    for (const auto& old : titleLabels_) {
        // A button may live on after this, for instance held by the completion of a running move;
        // without its targets it can no longer call the pager.
        old->removeAllTargets();
        old->removeFromSuperview();
    }
    titleLabels_.clear();
    if (lineView_) lineView_->removeFromSuperview();
    for (size_t i = 0; i < titles.size(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setBackgroundColor(UIColor::clearColor());
        button->titleLabel()->setFont(pagerTitleFont());
        button->setTitle(titles[i], UIControlStateNormal);
        button->setTitleColor(textColor, UIControlStateNormal);
        button->setTitleColor(selectedTextColor, UIControlStateHighlighted);
        button->setTitleColor(selectedTextColor, UIControlStateSelected);
        button->setTag(static_cast<int64_t>(i));
        // The pager owns the button and the button owns this closure, so a strong capture would be
        // a cycle that keeps both alive.
        button->addTargetWithSender(
            [weak = std::weak_ptr<Pager>(std::static_pointer_cast<Pager>(shared_from_this()))](UIControl& sender) {
                auto self = weak.lock();
                auto* tapped = dynamic_cast<UIButton*>(&sender);
                if (self && tapped) self->titleTapped(*tapped);
            },
            UIControlEventTouchUpInside);
        titleScrollContainerView_->addSubview(button);
        titleLabels_.push_back(button);
    }
    lineView_ = UIView::create();
    lineView_->setBackgroundColor(lineColor);
    titleScrollContainerView_->addSubview(lineView_);
    // Has to run before the line is placed, because the line copies the x and width of the first
    // button's frame. Its y is 44 - 2 = 42, the bottom edge of the bar.
    layoutTitles();
    if (!titleLabels_.empty()) {
        const CGRect first = titleLabels_.front()->frame();
        lineView_->setFrame(CGRectMake(first.minX(), kTitleBarHeight - kLineHeight, first.width(), kLineHeight));
    }
}

void Pager::addContentViews(const std::vector<std::shared_ptr<UIView>>& views) {
    for (const auto& old : contentViews_) old->removeFromSuperview();
    contentViews_ = views;
    for (const auto& page : contentViews_) contentScrollContainerView_->addSubview(page);
    layoutPages();
}

// Every frame derives from the current bounds, so titles and pages added before the view had a
// size get their proper frames here.
void Pager::layoutSubviews() {
    UIView::layoutSubviews();
    layoutTitles();
    layoutPages();
}

// Places the buttons from left to right with a gap of 10 before each. With shared widths, 3 titles
// in 320 points get (320 - 4 × 10) / 3 ≈ 93.3 each. With scrolling titles, texts 50 and 70 wide
// start at 10 and 70, and x ends at 150, the container's width.
void Pager::layoutTitles() {
    const double W = bounds().width();
    titleScrollView_->setFrame(CGRectMake(0, 0, W, kTitleBarHeight));
    const auto n = titleLabels_.size();
    const double shared = n > 0 ? (W - kTitleGap * static_cast<double>(n + 1)) / static_cast<double>(n) : 0;
    double x = kTitleGap;
    for (const auto& button : titleLabels_) {
        const CGSize text = MISCommen::mis_sizeWithFont(button->titleForState(UIControlStateNormal).value_or(""),
                                                        pagerTitleFont());
        const double width = titleCanScroll ? text.width : shared;
        button->setFrame(CGRectMake(x, (kTitleBarHeight - text.height) / 2, width, text.height));
        x += width + kTitleGap;
    }
    // Scrolling titles end 10 after the last button; shared ones fill the bar exactly.
    const double containerWidth = titleCanScroll ? (n > 0 ? x : kTitleGap) : W;
    titleScrollContainerView_->setFrame(CGRectMake(0, 0, containerWidth, kTitleBarHeight));
    titleScrollView_->setContentSize(CGSize{containerWidth, kTitleBarHeight});
}

// Page i starts at i × W, so three pages in a 320-point view make 960 points of content. The
// scroll callbacks rely on this when they divide the offset by the width to get a page number. A
// view lower than the title bar gives pages of height 0, not a negative one.
void Pager::layoutPages() {
    const double W = bounds().width();
    const double H = std::max(0.0, bounds().height() - kTitleBarHeight);
    contentScrollView_->setFrame(CGRectMake(0, kTitleBarHeight, W, H));
    for (size_t i = 0; i < contentViews_.size(); ++i)
        contentViews_[i]->setFrame(CGRectMake(W * static_cast<double>(i), 0, W, H));
    const double width = W * static_cast<double>(contentViews_.size());
    contentScrollContainerView_->setFrame(CGRectMake(0, 0, width, H));
    contentScrollView_->setContentSize(CGSize{width, H});
}

void Pager::setSelectedIndex(int64_t index, bool animated, bool moveScrollView, bool firstMove) {
    // Only a page that exists can be selected: a title button and a page stand behind it.
    if (index < 0 || index >= static_cast<int64_t>(titleLabels_.size())) return;
    if (index == selectedIndex && !firstMove) return;
    // The old index can be -1 before the first selection, or can come from a longer list of titles
    // that has since been replaced, so it is checked before use.
    if (selectedIndex >= 0 && selectedIndex < static_cast<int64_t>(titleLabels_.size()))
        titleLabels_[static_cast<size_t>(selectedIndex)]->setSelected(false);
    // Stored before the move, because moveToSelected takes its button from `selectedIndex` and
    // does no range check of its own.
    selectedIndex = index;
    moveToSelected(animated, firstMove);
    // The page count is tested apart from the title count, since addTitleLabels and
    // addContentViews can also be called separately.
    if (moveScrollView && index < static_cast<int64_t>(contentViews_.size()))
        contentScrollView_->scrollRectToVisible(contentViews_[static_cast<size_t>(index)]->frame(), contentAnimation);
}

void Pager::moveToSelected(bool animated, bool firstMove) {
    auto button = titleLabels_[static_cast<size_t>(selectedIndex)];
    button->setSelected(true);
    layer().removeAllAnimations();
    // The completion may run after another selection has changed `selectedIndex`; the copy makes
    // each move report its own page.
    const int64_t index = selectedIndex;
    std::weak_ptr<Pager> weak = std::static_pointer_cast<Pager>(shared_from_this());
    UIView::animateWithDuration(
        animated ? animationDuration : 0, 0, UIViewAnimationOptionCurveEaseOut,
        [this, button, firstMove] {
            const CGRect frame = button->frame();
            // When the content scrolls with animation, scrollViewDidScroll carries the line along.
            // It is set here when the content jumps, and on a first move, where the content may
            // not scroll at all.
            if (!contentAnimation || firstMove) {
                lineView_->setFrame(CGRectMake(frame.minX(), lineView_->frame().minY(), frame.width(), kLineHeight));
                button->setTitleColor(kPagerMovedTitleColor, UIControlStateNormal);
            }
            if (lineFollow) {
                // Brings the chosen title to the left edge, but never past the end of the titles.
                // With 500 points of titles in a 320-point bar the limit is 180, so a button at
                // 400 gives 180 and one at 60 gives 50. Titles that fit the bar give a limit of 0
                // and stay put.
                const double limit =
                    std::max(0.0, titleScrollView_->contentSize().width - titleScrollView_->bounds().width());
                const double x = std::clamp(frame.minX() - kTitleGap, 0.0, limit);
                titleScrollView_->setContentOffset(CGPoint{x, 0});
            }
        },
        [weak, button, index](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (!self->lineFollow) self->titleScrollView_->scrollRectToVisible(button->frame(), true);
            auto owner = self->delegate.lock();
            if (!owner) return;
            const auto page = index < static_cast<int64_t>(self->contentViews_.size())
                                  ? self->contentViews_[static_cast<size_t>(index)]
                                  : nullptr;
            owner->withContentViewDidScrolledAtIndex(*self, page, index);
        });
}

// `selectedIndex` changes at the start of a move, so a second tap on the same title counts as a
// reload even while the first move is still animating.
void Pager::titleTapped(UIButton& button) {
    const int64_t index = button.tag();
    if (index != selectedIndex) {
        setSelectedIndex(index, true, true, false);
        return;
    }
    auto owner = delegate.lock();
    if (!owner) return;
    const auto page =
        index >= 0 && index < static_cast<int64_t>(contentViews_.size()) ? contentViews_[static_cast<size_t>(index)] : nullptr;
    owner->withContentViewDidReloadAtIndex(*this, page, index);
}

void Pager::scrollViewDidScroll(UIScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    // No width, no pages to tell apart; no titles, no line to move.
    if (!titleMoveWithContent || width <= 0 || titleLabels_.empty() || !lineView_) return;
    const int64_t last = static_cast<int64_t>(titleLabels_.size()) - 1;
    // The position in pages. At width 320 and offset 400, p is 1.25: left is 1, right is 2 and t
    // is 0.25. Between a title at 10, 40 wide, and one at 60, 80 wide, the line goes to 22.5 and
    // becomes 50 wide. Pulled beyond either end, left and right clamp to the same title and the
    // line rests there.
    const double p = scrollView.contentOffset().x / width;
    const int64_t left = std::clamp<int64_t>(static_cast<int64_t>(std::floor(p)), 0, last);
    const int64_t right = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(p)), 0, last);
    const CGRect a = titleLabels_[static_cast<size_t>(left)]->frame();
    const CGRect b = titleLabels_[static_cast<size_t>(right)]->frame();
    const double t = std::clamp(p - static_cast<double>(left), 0.0, 1.0);
    lineView_->setFrame(CGRectMake(a.minX() + t * (b.minX() - a.minX()), lineView_->frame().minY(),
                                   a.width() + t * (b.width() - a.width()), kLineHeight));
}

void Pager::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    if (width <= 0 || titleLabels_.empty()) return;
    // Rounding absorbs small offset errors: 639.6 / 320 = 1.99875 becomes page 2, where truncation
    // would give 1. If that page is already selected, setSelectedIndex returns early and the
    // delegate hears nothing.
    const auto settled = static_cast<int64_t>(std::llround(std::fabs(scrollView.contentOffset().x / width)));
    setSelectedIndex(std::min(settled, static_cast<int64_t>(titleLabels_.size()) - 1), true, false, false);
}
