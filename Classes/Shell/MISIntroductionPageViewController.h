#pragma once
// The guide pages shown on the first start of the app: four pictures to swipe
// through, a page indicator, and on the last picture an enter button that leaves them.
#include "Platform/ui/UIScrollView.h"
#include "Shell/MISViewController.h"

#include <cstdint>
#include <memory>

namespace platform::ui {
class UIButton;
class UIImage;
class PageControl;
} // namespace platform::ui

class MISIntroductionPageViewController : public MISViewController, public platform::ui::UIScrollViewDelegate {
public:
    static std::shared_ptr<MISIntroductionPageViewController> create();

    // The base's set-up; white background; the scroll view filling the page, the
    // indicator (60 high) at the bottom and the enter button (80 high) 20 above it,
    // both across the whole width.
    void viewDidLoad() override;

    // Picture `index` + 1 of "IntroductionPages.bundle", named by the main screen's size
    // ("%@@2x" 320×480, "%@-568h@2x" 320×568, "%@-667h@2x" 375×667, "%@-736h@3x"
    // 414×736); nil for other sizes.
    std::shared_ptr<platform::ui::UIImage> loadImageWithIndex(int64_t index);

    // ---- Made on first access ----
    // Paging, no indicators, the four pictures side by side at the page's size.
    std::shared_ptr<platform::ui::UIScrollView> pageScrollView();
    // The page indicator, four pages of one key; no touches.
    std::shared_ptr<platform::ui::PageControl> pageView();
    // Transparent at first; the picture "IntroductionPages.bundle/EnterAppN"; sends gotoMain.
    std::shared_ptr<platform::ui::UIButton> gotoMainButton();

    // The page the offset shows (offset ÷ width, truncated; 0 for a width of 0), then updatePageView.
    void scrollViewDidEndDecelerating(platform::ui::UIScrollView& scrollView) override;
    // Moves the indicator to `page`; on the last picture the indicator fades out and the
    // enter button in (0.25 s), on any other the other way (0.15 s).
    void updatePageView(int64_t page);

    // Leaves the guide: stores 1 under "GuidePageHasShowed" in the flag file, then asks
    // the application delegate for the splash page when it should show, else the sign-in page.
    void gotoMain();

private:
    std::shared_ptr<platform::ui::UIScrollView> pageScrollView_;
    std::shared_ptr<platform::ui::PageControl> pageView_;
    std::shared_ptr<platform::ui::UIButton> gotoMainButton_;
};
