/*
 * Shows four full-screen pictures to swipe through, with a page indicator at the bottom that gives
 * way to an enter button on the last picture. The views are built on first access and laid out
 * when the screen loads. When a swipe comes to rest, the scroll offset is turned into a page
 * number, which sets the indicator and fades it or the button in. Tapping the button records that
 * the guide was shown and hands over to the splash or login page.
 */
#include "Shell/MISIntroductionPageViewController.h"

#include "Core/AppDelegate.h"
#include "Core/Utils.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/PageControl.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/UIView+AutoLayout.h"

#include <cmath>
#include <nlohmann/json.hpp>

using namespace platform::ui;

namespace {
constexpr int64_t kPictureCount = 4;
// Pages count from 0, so with four pictures the last one is page 3.
constexpr int64_t kLastPage = kPictureCount - 1;
constexpr double kToLastPageSeconds = 0.25;
constexpr double kFromLastPageSeconds = 0.15;
} // namespace

std::shared_ptr<MISIntroductionPageViewController> MISIntroductionPageViewController::create() {
    return platform::ui::create<MISIntroductionPageViewController>();
}

void MISIntroductionPageViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    // Each item must be a subview before this runs, because "|" in the format stands for its
    // superview; the name must match the one in the brackets.
    auto layout = [&](const char* format, const char* name, const std::shared_ptr<UIView>& item) {
        v->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, {{name, item}}));
    };
    auto scroll = pageScrollView();
    v->addSubview(scroll);
    layout("H:|[pageScrollView]|", "pageScrollView", scroll);
    layout("V:|[pageScrollView]|", "pageScrollView", scroll);
    auto indicator = pageView();
    v->addSubview(indicator);
    layout("H:|[pageView]|", "pageView", indicator);
    layout("V:[pageView(60)]|", "pageView", indicator);
    auto enter = gotoMainButton();
    v->addSubview(enter);
    layout("H:|[gotoMainButton]|", "gotoMainButton", enter);
    // The button spans 20 to 100 points above the bottom edge and the indicator 0 to 60, so they
    // overlap; updatePageView therefore shows only one of them at rest.
    layout("V:[gotoMainButton(80)]-20-|", "gotoMainButton", enter);
}

// Picture files are numbered from 1, so index 0 loads "1" plus the screen-size suffix. Without a
// suffix the result is null and that page stays without a picture; a file that is absent or cannot
// be read falls back to the lookup by name.
std::shared_ptr<UIImage> MISIntroductionPageViewController::loadImageWithIndex(int64_t index) {
    const auto suffix = Utils::screenSizeImageSuffix();
    if (!suffix) return nullptr;
    const std::string name = "IntroductionPages.bundle/" + std::to_string(index + 1) + *suffix;
    if (auto path = Utils::resourceFilePath(name, "png"))
        if (auto image = UIImage::imageWithContentsOfFile(*path)) return image;
    return UIImage::imageNamed(name); // the picture by name where the app has no artwork
}

std::shared_ptr<UIScrollView> MISIntroductionPageViewController::pageScrollView() {
    if (!pageScrollView_) {
        pageScrollView_ = AutoLayout::autoLayoutScrollView();
        pageScrollView_->setPagingEnabled(true);
        pageScrollView_->setShowsHorizontalScrollIndicator(false);
        pageScrollView_->setShowsVerticalScrollIndicator(false);
        pageScrollView_->setBackgroundColor(UIColor::clearColor());
        pageScrollView_->setDelegate(sharedAs<UIScrollViewDelegate>(this));
        // The page size is read once, at first access. At 320 points wide the pictures start at 0,
        // 320, 640 and 960, and the content is 1280 wide.
        const CGSize page = view()->bounds().size;
        for (int64_t i = 0; i < kPictureCount; ++i) {
            auto picture = UIImageView::initWithImage(loadImageWithIndex(i));
            picture->setFrame(CGRect{{static_cast<double>(i) * page.width, 0}, page});
            picture->setUserInteractionEnabled(true);
            picture->setContentMode(UIViewContentMode::ScaleAspectFill);
            pageScrollView_->addSubview(picture);
        }
        pageScrollView_->setContentSize(CGSize{kPictureCount * page.width, page.height});
    }
    return pageScrollView_;
}

std::shared_ptr<PageControl> MISIntroductionPageViewController::pageView() {
    if (!pageView_) {
        pageView_ = PageControl::create();
        pageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        pageView_->setUserInteractionEnabled(false);
        pageView_->setImagesForKey('a', UIImage::imageNamed("IntroductionPages.bundle/InActiveImage"),
                                   UIImage::imageNamed("IntroductionPages.bundle/ActiveImage"));
        // One letter per page, each drawn with the pair of images set for 'a'; the string's length
        // has to follow kPictureCount.
        pageView_->setKeyString("aaaa");
    }
    return pageView_;
}

std::shared_ptr<UIButton> MISIntroductionPageViewController::gotoMainButton() {
    if (!gotoMainButton_) {
        gotoMainButton_ = AutoLayout::autoLayoutButton();
        // Starts invisible, and UIKit gives no touches to a view with zero alpha, so the button
        // cannot be tapped before the last page fades it in.
        gotoMainButton_->setAlpha(0);
        auto picture = UIImage::imageNamed("IntroductionPages.bundle/EnterAppN");
        gotoMainButton_->setImage(picture, UIControlStateNormal);
        gotoMainButton_->setImage(picture, UIControlStateHighlighted);
        gotoMainButton_->setAccessibilityLabel("立即体验"); // the words drawn on the picture
        gotoMainButton_->addTarget(weakAction(this, &MISIntroductionPageViewController::gotoMain),
                                   UIControlEventTouchUpInside);
    }
    return gotoMainButton_;
}

void MISIntroductionPageViewController::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    // A scroll view not yet laid out has no width: it shows the first page.
    const double width = scrollView.frame().width();
    // With a width of 320, an offset of 960 gives page 3, while 959 still gives page 2; a small
    // negative offset from the bounce truncates to 0.
    double page = width > 0 ? std::trunc(scrollView.contentOffset().x / width) : 0;
    // Checked before the cast, since converting a NaN or a value out of range to an integer is
    // undefined behaviour in C++.
    if (!std::isfinite(page) || std::fabs(page) > 1e9) page = 0; // no offset the drag can reach
    updatePageView(static_cast<int64_t>(page));
}

void MISIntroductionPageViewController::updatePageView(int64_t page) {
    auto indicator = pageView();
    auto enter = gotoMainButton();
    indicator->setCurrentPage(page);
    if (page == kLastPage) {
        // The lambda holds both views by shared pointer, so it does not depend on this controller
        // staying alive.
        UIView::animateWithDuration(kToLastPageSeconds, [indicator, enter] {
            indicator->setAlpha(0);
            enter->setAlpha(1);
        });
    } else {
        UIView::animateWithDuration(kFromLastPageSeconds, [indicator, enter] {
            indicator->setAlpha(1);
            enter->setAlpha(0);
        });
    }
}

void MISIntroductionPageViewController::gotoMain() {
    auto keep = shared_from_this(); // the page loader replaces this page
    // The flag is written before the next page is chosen, so it is kept even if the application
    // delegate is not an AppDelegate and the method returns early.
    Utils::writeStateWithState(1, "GuidePageHasShowed");
    auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate());
    if (!app) return;
    if (Utils::isShowSplashView())
        app->loadSplashPage();
    else
        app->loadLoginPage();
}
