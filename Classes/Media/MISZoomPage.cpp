/*
 * Sets up and drives the scroll view behind a zoomable picture without keeping any state: the
 * caller passes the page each time, and its content size and zoom scale decide the result.
 */
#include "Media/MISZoomPage.h"

#include "Platform/ui/UIScrollView.h"

#include <algorithm>

using namespace platform::ui;

namespace MISZoomPage {

void setUpPage(UIScrollView& page, const std::shared_ptr<UIView>& picture) {
    page.setClipsToBounds(true);
    page.setBackgroundColor(UIColor::clearColor());
    page.setShowsHorizontalScrollIndicator(false);
    page.setShowsVerticalScrollIndicator(false);
    page.setDecelerationRate(UIScrollViewDecelerationRateFast);
    page.setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    page.addSubview(picture);
}

void centreZoomedView(UIScrollView& page, UIView& zoomed) {
    const CGSize content = page.contentSize();
    const CGSize bounds = page.bounds().size;
    // In a 320-point-wide page, content 200 wide gives (200 + 120) / 2 = 160, the page's middle;
    // content 500 wide gives 250, its own middle.
    zoomed.setCenter(CGPoint{(content.width + std::max(bounds.width - content.width, 0.0)) / 2,
                             (content.height + std::max(bounds.height - content.height, 0.0)) / 2});
}

void toggleZoomAt(UIScrollView& page, CGPoint point) {
    if (page.zoomScale() != page.maximumZoomScale()) page.zoomToRect(CGRect{point, {1, 1}}, true);
    else page.setZoomScale(page.minimumZoomScale(), true);
}

} // namespace MISZoomPage
