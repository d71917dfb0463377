/*
 * Keeps a current page within a page count and combines two reasons to be hidden: the caller's own
 * request and the single-page rule. The request is stored apart, so it survives changes in the
 * count.
 */
#include "Platform/ui/UIPageControl.h"

#include "Platform/ui/Create.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<UIPageControl> UIPageControl::create() { return ui::create<UIPageControl>(); }

std::shared_ptr<UIPageControl> UIPageControl::initWithFrame(const CGRect& frame) {
    auto dots = create();
    dots->setFrame(frame);
    return dots;
}

void UIPageControl::setNumberOfPages(int64_t pages) {
    numberOfPages_ = std::max<int64_t>(0, pages);
    // Fits the page to the new count: at page 4, a cut to 3 pages gives 2.
    setCurrentPage(currentPage_);
    applyHidden();
}

void UIPageControl::setCurrentPage(int64_t page) {
    // The inner max keeps the upper bound at 0 when there are no pages, as clamp needs.
    currentPage_ = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, numberOfPages_ - 1));
}

void UIPageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    applyHidden();
}

void UIPageControl::setHidden(bool hidden) {
    askedHidden_ = hidden;
    applyHidden();
}

void UIPageControl::applyHidden() {
    UIView::setHidden(askedHidden_ || (hidesForSinglePage_ && numberOfPages_ <= 1));
}

void UIPageControl::describe(Description& d) const {
    // Pages count from 0 but read from 1: page 2 of 5 gives "dots 3/5".
    const int64_t shown = numberOfPages_ == 0 ? 0 : currentPage_ + 1;
    d.kind = "dots " + std::to_string(shown) + "/" + std::to_string(numberOfPages_);
    d.leaf = true;
}

} // namespace platform::ui
