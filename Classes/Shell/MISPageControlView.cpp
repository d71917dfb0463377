/*
 * Shows a centred row of page dots and turns a tap on one into a page change. setPage only stores
 * the page and asks for a layout; layoutSubviews then rebuilds the dots if the count, page or size
 * differs from what was last built. A tap is matched to its position in pageViews_, goes through
 * setPage, and is then reported to the delegate.
 */
#include "Shell/MISPageControlView.h"

#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UITapGestureRecognizer.h"

#include <algorithm>

using namespace platform::ui;

namespace {
constexpr double kDotSize = 8;
constexpr double kDotGap = 10;
} // namespace

std::shared_ptr<MISPageControlView> MISPageControlView::initWithFrame(const CGRect& frame) {
    auto v = platform::ui::create<MISPageControlView>();
    v->setFrame(frame);
    return v;
}

void MISPageControlView::initialize() {
    UIView::initialize();
    commonInit();
}

void MISPageControlView::commonInit() {
    page_ = 0;
    pageViews_.clear();
}

void MISPageControlView::setPage(int64_t page) {
    page_ = page;
    setNeedsLayout();
}

void MISPageControlView::layoutSubviews() {
    UIView::layoutSubviews();
    // Adding the dots asks for another layout; the dots are rebuilt only when what they
    // show has changed, so that the second layout settles.
    const Built now{numberOfPages_, page_, frame().size};
    if (built_ && *built_ == now) return;
    // Recorded before any dot is added, so a layout caused by adding them stops at the check
    // above.
    built_ = now;
    for (auto& dot : pageViews_) dot->removeFromSuperview();
    pageViews_.clear();
    const int64_t n = numberOfPages_;
    // The old dots are already gone here, so a count of zero or less leaves the row empty.
    if (n <= 0) return;
    const CGRect f = frame();
    const double count = static_cast<double>(n);
    // Centres the dots and the gaps between them: width 100 with three dots gives (100 - 24 - 20)
    // / 2 = 28, so they start at 28, 46 and 64.
    double x = (f.width() - kDotSize * count - kDotGap * (count - 1)) / 2;
    for (int64_t i = 0; i < n; ++i) {
        auto dot = getImageView();
        dot->setFrame(CGRect{{x, f.height() / 2}, {kDotSize, kDotSize}});
        // A page outside 0 … n - 1 highlights no dot.
        dot->setHighlighted(i == page_);
        addSubview(dot);
        pageViews_.push_back(dot);
        x += kDotSize + kDotGap;
    }
}

std::shared_ptr<UIImageView> MISPageControlView::getImageView() {
    auto dot = UIImageView::initWithImage(UIImage::imageNamed("TeacherInActiveImage"));
    dot->setHighlightedImage(UIImage::imageNamed("TeacherActiveImage"));
    // Image views ignore touches by default, so the tap would not arrive without this.
    dot->setUserInteractionEnabled(true);
    // Weak, because this view holds the dots and each dot holds its recogniser; a strong capture
    // would close the circle.
    std::weak_ptr<MISPageControlView> weak = std::static_pointer_cast<MISPageControlView>(shared_from_this());
    dot->addGestureRecognizer(UITapGestureRecognizer::initWithTarget([weak](UIGestureRecognizer& r) {
        if (auto self = weak.lock()) self->tapped(r);
    }));
    return dot;
}

void MISPageControlView::tapped(UIGestureRecognizer& recognizer) {
    auto dot = recognizer.view();
    auto it = std::find_if(pageViews_.begin(), pageViews_.end(), [&](const auto& v) { return v == dot; });
    if (it == pageViews_.end()) return; // a dot of an earlier layout
    const int64_t page = it - pageViews_.begin();
    setPage(page);
    // Told after page_ has changed, and also when the tapped dot is already the current page.
    if (auto d = delegate()) d->tapedDotImageViewWithPage(page);
}
