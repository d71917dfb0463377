#pragma once
// A row of tappable dots marking the current page: 8-point dots 10 points apart,
// centred across the view, their top edge on its middle line. The dots are rebuilt at
// each layout; a tap on one makes it the page and tells the delegate.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {
class UIImageView;
class UIGestureRecognizer;
} // namespace platform::ui

class MISPageControlViewDelegate {
public:
    virtual ~MISPageControlViewDelegate() = default;
    virtual void tapedDotImageViewWithPage(int64_t page) { (void)page; }
};

class MISPageControlView : public platform::ui::UIView {
public:
    static std::shared_ptr<MISPageControlView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    const std::vector<std::shared_ptr<platform::ui::UIImageView>>& pageViews() const { return pageViews_; }
    int64_t page() const { return page_; }
    // Stores the page and asks for a new layout.
    void setPage(int64_t page);
    int64_t numberOfPages() const { return numberOfPages_; }
    // Stores the count; the dots follow at the next layout.
    void setNumberOfPages(int64_t count) { numberOfPages_ = count; }
    std::shared_ptr<MISPageControlViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISPageControlViewDelegate>& d) { delegate_ = d; }

    // Drops the dots and lays out numberOfPages new ones, the page's highlighted (when
    // the count, the page or the size changed since the last time).
    void layoutSubviews() override;
    // One dot: "TeacherInActiveImage", highlighted "TeacherActiveImage", taking taps.
    std::shared_ptr<platform::ui::UIImageView> getImageView();
    // The tapped dot becomes the page; then the delegate hears of it.
    void tapped(platform::ui::UIGestureRecognizer& recognizer);

private:
    void commonInit();

    // What the dots in pageViews were laid out for.
    struct Built {
        int64_t numberOfPages, page;
        platform::ui::CGSize size;
        bool operator==(const Built&) const = default;
    };

    std::optional<Built> built_;
    std::vector<std::shared_ptr<platform::ui::UIImageView>> pageViews_;
    int64_t page_ = 0;
    int64_t numberOfPages_ = 0;
    std::weak_ptr<MISPageControlViewDelegate> delegate_;
};
