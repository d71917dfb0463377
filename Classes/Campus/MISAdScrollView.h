#pragma once
// The banner carousel: a row of pictures swiped page by page, advancing by itself every
// 3 seconds and wrapping around endlessly, with page dots and a tap report. With n ≥ 2
// pages the strip holds n + 2 page views: a copy of the last page, the n pages, a copy
// of the first; when a copy comes fully into view the strip jumps, unanimated, to the
// real page it copies. Each page view's tag is 5000 plus the page it shows. Page views
// are reused from reload to reload, never destroyed while the carousel lives.
//
// It knows nothing of banners: the delegate gives the number of pages and their
// pictures and hears of taps. Every method of the delegate is optional in effect: a
// delegate that gives no page count gets an empty carousel.
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace platform {
class Timer;
}

namespace platform::ui {
class UIImage;
class UIImageView;
class UIPageControl;
class UIGestureRecognizer;
} // namespace platform::ui

class MISAdScrollView;

class MISAdScrollViewDelegate {
public:
    virtual ~MISAdScrollViewDelegate() = default;
    // The number of pages; nullopt when the delegate does not answer.
    virtual std::optional<int64_t> numberOfPagesInAdScrollView(MISAdScrollView&) { return std::nullopt; }
    // A page's picture, shown as it is; nil when the delegate does not answer.
    virtual std::shared_ptr<platform::ui::UIImage> imageAtPageIndex(MISAdScrollView&, int64_t index) {
        (void)index;
        return nullptr;
    }
    // A page's picture address, loaded through the image loader; nullopt when the
    // delegate does not answer.
    virtual std::optional<std::string> imageURLAtPageIndex(MISAdScrollView&, int64_t index) {
        (void)index;
        return std::nullopt;
    }
    // The placeholder of a page in place of the carousel's; nil when not answered.
    virtual std::shared_ptr<platform::ui::UIImage> placeholderImageAtPageIndex(MISAdScrollView&, int64_t index) {
        (void)index;
        return nullptr;
    }
    virtual void touchedAtPageIndex(MISAdScrollView&, int64_t index) { (void)index; }
};

class MISAdScrollView : public platform::ui::UIView, public platform::ui::UIScrollViewDelegate {
public:
    static constexpr int64_t kPageTagBase = 5000;
    static constexpr double kAutoScrollInterval = 3;

    // The strip, then the dots.
    static std::shared_ptr<MISAdScrollView> initWithFrame(const platform::ui::CGRect& frame);
    // The auto-advance timer goes with the carousel: the main loop would otherwise keep
    // it scheduled, firing every 3 s for nothing, for the rest of the run.
    ~MISAdScrollView() override;

    std::weak_ptr<MISAdScrollViewDelegate> delegate;
    std::shared_ptr<platform::ui::UIImage> placeholderImage;

    // Made on first use.
    std::shared_ptr<platform::ui::UIScrollView> scrollView();
    std::shared_ptr<platform::ui::UIPageControl> pageControl();
    const std::shared_ptr<platform::Timer>& timerSource() const { return timerSource_; }
    const std::set<std::shared_ptr<platform::ui::UIImageView>>& reuseSet() const { return reuseSet_; }

    // Back to idle, then the delegate's pages laid out.
    void reloadData();
    // The auto-advance timer, first firing 3 s from now, then every 3 s.
    void startTimer();
    void stopTimer();

    // ---- The strip's callbacks ----
    void scrollViewDidScroll(platform::ui::UIScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::UIScrollView& scrollView) override;

private:
    void reset();
    void loadViews();
    void autoScroll();
    void tapWithRecognizer(platform::ui::UIGestureRecognizer& recognizer);
    std::shared_ptr<platform::ui::UIImageView> createImageView();
    std::shared_ptr<platform::ui::UIImageView> dequeueImageView();
    void showPage(const std::shared_ptr<platform::ui::UIImageView>& view, int64_t page);

    std::shared_ptr<platform::ui::UIScrollView> scrollView_;
    std::shared_ptr<platform::ui::UIPageControl> pageControl_;
    std::shared_ptr<platform::Timer> timerSource_;
    std::set<std::shared_ptr<platform::ui::UIImageView>> reuseSet_;
};
