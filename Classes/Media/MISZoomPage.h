#pragma once
// What the zoomable picture pages (the picker's preview page and the photo browser's page)
// share: a zoomed picture smaller than its page stays in the page's middle, and a double
// tap zooms in around the finger or, at the maximum, back out.
#include "Platform/ui/Geometry.h"

#include <memory>

namespace platform::ui {
class UIScrollView;
class UIView;
} // namespace platform::ui

namespace MISZoomPage {

// A page's look: clipped, clear, no scroll indicators, fast deceleration, resized with its
// parent; the picture view is added as its only child.
void setUpPage(platform::ui::UIScrollView& page, const std::shared_ptr<platform::ui::UIView>& picture);
// The zoomed view's centre: the content's middle, moved to the page's middle along each
// side where the content is smaller than the page.
void centreZoomedView(platform::ui::UIScrollView& page, platform::ui::UIView& zoomed);
// Below the maximum zoom: animated to a 1 × 1 rectangle at the point (which reaches the
// maximum around it); at the maximum: animated back to the minimum.
void toggleZoomAt(platform::ui::UIScrollView& page, platform::ui::CGPoint point);

} // namespace MISZoomPage
