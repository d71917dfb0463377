#pragma once
// The platform's page dots: one dot per page, the current one lit. With
// hidesForSinglePage the dots are not shown while there is one page or none (the view
// counts as hidden then). Headless: the snapshot prints "dots <current page, from
// 1>/<pages>" ("dots 4/5"), and the renderer draws the dots.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>

namespace platform::ui {

class UIPageControl : public UIView {
public:
    static std::shared_ptr<UIPageControl> create();
    static std::shared_ptr<UIPageControl> initWithFrame(const CGRect& frame);

    int64_t numberOfPages() const { return numberOfPages_; }
    // Below 0 counts as 0; the current page stays within the new count.
    void setNumberOfPages(int64_t pages);
    int64_t currentPage() const { return currentPage_; }
    // Clamped to 0 … numberOfPages − 1 (0 without pages).
    void setCurrentPage(int64_t page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);

    // Hidden as asked, or as a single page hides it.
    void setHidden(bool hidden) override;

    void describe(Description& d) const override;

private:
    void applyHidden();

    int64_t numberOfPages_ = 0;
    int64_t currentPage_ = 0;
    bool hidesForSinglePage_ = false;
    bool askedHidden_ = false;
};

} // namespace platform::ui
