// Zooming a scroll view's delegate view, and the driver's double tap.
#include "support/UIFixture.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UITouch.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

namespace {

// Names the view to zoom and logs the zoom reports in order. std::to_string writes six decimals,
// so a scale of 2 is logged as "zoom 2.000000". Leaving zoomed null means there is nothing to
// zoom.
struct Zoomer : UIScrollViewDelegate {
    std::shared_ptr<UIView> zoomed;
    std::vector<std::string> calls;
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) override { return zoomed; }
    void scrollViewDidZoom(UIScrollView& s) override { calls.push_back("zoom " + std::to_string(s.zoomScale())); }
    void scrollViewDidEndZooming(UIScrollView&, const std::shared_ptr<UIView>&, double scale) override {
        calls.push_back("end " + std::to_string(scale));
    }
};

class ScrollViewZoomTest : public testsupport::UIFixture {
protected:
    // The content has the same size as the scroll view, so at a scale of s it covers 200s by 100s
    // and the expected numbers in the tests follow directly.
    void SetUp() override {
        UIFixture::SetUp();
        scroll = UIScrollView::initWithFrame(CGRect{{0, 0}, {200, 100}});
        content = UIView::initWithFrame(CGRect{{0, 0}, {200, 100}});
        scroll->addSubview(content);
        zoomer->zoomed = content;
        scroll->setDelegate(zoomer);
        scroll->setMinimumZoomScale(0.5);
        scroll->setMaximumZoomScale(3);
        screen->view()->addSubview(scroll);
        show(screen);
    }

    std::shared_ptr<UIViewController> screen = UIViewController::create();
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<UIView> content;
    std::shared_ptr<Zoomer> zoomer = std::make_shared<Zoomer>();
};

TEST_F(ScrollViewZoomTest, TheZoomScalesTheViewWithinTheLimitsAndTheContentFollows) {
    EXPECT_EQ(scroll->zoomScale(), 1);
    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 2);
    // The zoom is held in the transform: the frame doubles while the bounds keep their size, and
    // the content size follows the frame.
    EXPECT_EQ(content->transform(), CGAffineTransformMakeScale(2, 2));
    EXPECT_EQ(content->frame(), (CGRect{{0, 0}, {400, 200}}));
    EXPECT_EQ(content->bounds().size, (CGSize{200, 100}));
    EXPECT_EQ(scroll->contentSize(), (CGSize{400, 200}));
    // The middle of what was shown stays in the middle.
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{100, 50}));
    // Setting the scale from code reports the zoom but no end of zooming.
    EXPECT_EQ(zoomer->calls, (std::vector<std::string>{"zoom 2.000000"}));

    scroll->setZoomScale(10);
    EXPECT_EQ(scroll->zoomScale(), 3);
    scroll->setZoomScale(0.1);
    EXPECT_EQ(scroll->zoomScale(), 0.5);
    // At 0.5 the content covers only 100 by 50, less than the scroll view. Keeping the middle
    // would need a negative offset, so it stops at zero.
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 0}));
    // A frame set on the zoomed view is what it covers; its bounds are that undone by the zoom.
    content->setFrame(CGRect{{0, 10}, {100, 40}});
    // The zoom is still 0.5, so the bounds are 100 / 0.5 = 200 and 40 / 0.5 = 80.
    EXPECT_EQ(content->bounds().size, (CGSize{200, 80}));
    EXPECT_EQ(content->frame(), (CGRect{{0, 10}, {100, 40}}));
}

TEST_F(ScrollViewZoomTest, ZoomingToARectangleFillsTheViewWithItAsFarAsTheLimitsAllow) {
    scroll->zoomToRect(CGRect{{100, 50}, {50, 25}}, false);
    EXPECT_EQ(scroll->zoomScale(), 3); // 4 asked, 3 allowed
    // The rectangle's middle (125, 62.5) lies at (375, 187.5) after scaling by 3; taking off half
    // the scroll view, 100 by 50, puts it in the centre.
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{375 - 100, 187.5 - 50}));
    // The rectangle is in the content's unzoomed coordinates: 200 by 100 asks for scale 1 even
    // though the zoom is 3 at this point.
    scroll->zoomToRect(CGRect{{0, 0}, {200, 100}}, true);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_FALSE(driver.animations().empty());
    EXPECT_EQ(driver.animations().back().duration, 0.3);
    // The scale already reads 1 although the animation has yet to finish. Clearing here leaves
    // only what settling brings, the report that zooming ended.
    zoomer->calls.clear();
    driver.settle();
    EXPECT_EQ(zoomer->calls, (std::vector<std::string>{"end 1.000000"}));
}

TEST_F(ScrollViewZoomTest, WithoutAViewToZoomNothingChanges) {
    // The scroll view asks its delegate when it zooms, so taking the view away after SetUp is
    // enough.
    zoomer->zoomed = nullptr;
    scroll->setZoomScale(2);
    scroll->zoomToRect(CGRect{{0, 0}, {10, 10}}, false);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_TRUE(zoomer->calls.empty());
    EXPECT_EQ(content->transform(), CGAffineTransformIdentity);
}

// Logs the tap count of the first touch in each call, so the lists show how many touches came and
// which were counted as repeats.
struct TapCounter : UIView {
    std::vector<int> began, ended;
    void touchesBegan(const std::vector<UITouch>& t) override { began.push_back(t.front().tapCount); }
    void touchesEnded(const std::vector<UITouch>& t) override { ended.push_back(t.front().tapCount); }
};

TEST_F(ScrollViewZoomTest, ADoubleTapIsATouchWithOneTapThenOneWithTwo) {
    auto target = create<TapCounter>();
    target->setFrame(CGRect{{0, 200}, {100, 100}});
    screen->view()->addSubview(target);
    driver.tap(target);
    driver.doubleTap(target);
    // The single tap gives the first 1 and the double tap gives 1 and 2. The double tap starts its
    // count afresh, even right after a tap on the same view.
    EXPECT_EQ(target->began, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(target->ended, (std::vector<int>{1, 1, 2}));
}

} // namespace
