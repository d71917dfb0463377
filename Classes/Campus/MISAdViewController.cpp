/*
 * Fetches an advert, waits for its picture and only then shows it over the app. A request leads
 * through the parsed reply to the image load, whose success calls showAd on a later turn of the
 * main loop; a failure at any step ends the path without a message. The overlay then stays until
 * the close button or the picture is tapped, and both ways record the day. Callbacks hold the
 * controller weakly, so a late one does nothing once it is gone.
 */
#include "Campus/MISAdViewController.h"

#include "Campus/MISWXWebViewController.h"

#include "Core/MISAdvertReply.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/UserDefaults.h"
#include "Platform/Singletons.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr CGSize kPanelSize{250, 350};
// Ten less than the panel each way and centred on the same point, which leaves a white border of 5
// on every side.
constexpr CGSize kPictureSize{240, 340};
constexpr double kPictureCornerRadius = 5;
constexpr double kDimmingAlpha = 0.3;
constexpr double kFadeInSeconds = 0.5;
constexpr double kFadeOutSeconds = 0.3;
// The close button straddles the panel's top right corner.
constexpr double kCloseLeftOfRight = 22.5;
constexpr double kCloseAboveTop = 17.5;
constexpr CGSize kCloseSize{40, 40};

CGRect adCentred(const CGRect& bounds, CGSize size) {
    return CGRect{{bounds.midX() - size.width / 2, bounds.midY() - size.height / 2}, size};
}
} // namespace

std::shared_ptr<MISAdViewController> MISAdViewController::sharedInstance() {
    return platform::Singletons::get<MISAdViewController>([] { return platform::ui::create<MISAdViewController>(); });
}

void MISAdViewController::viewDidLoad() {
    auto v = view();
    v->setBackgroundColor(UIColor::clearColor());
    // Hidden and alpha are kept as a pair: hidden lets touches through to the page below, and
    // alpha 0 is where the fade in showAd starts.
    v->setHidden(true);
    v->setAlpha(0);
    const CGRect b = v->bounds();
    // The dimming is a view of its own because alpha applies to a view's children too; set on the
    // page's view it would fade the panel and the picture as well.
    auto dimming = UIView::initWithFrame(b);
    dimming->setBackgroundColor(UIColor::blackColor());
    dimming->setAlpha(kDimmingAlpha);
    v->addSubview(dimming);

    panelView_ = UIView::initWithFrame(adCentred(b, kPanelSize));
    panelView_->setBackgroundColor(UIColor::whiteColor());
    panelView_->layer().cornerRadius = kPictureCornerRadius;
    panelView_->setClipsToBounds(true);
    v->addSubview(panelView_);

    imageView_ = UIImageView::create();
    imageView_->setFrame(adCentred(b, kPictureSize));
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    imageView_->layer().cornerRadius = kPictureCornerRadius;
    v->addSubview(imageView_);

    // A button without title or image, laid exactly over the picture to take its taps.
    pictureButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    pictureButton_->setFrame(imageView_->frame());
    pictureButton_->addTarget(weakAction(this, &MISAdViewController::goAddPage), UIControlEventTouchUpInside);
    v->addSubview(pictureButton_);

    const CGRect panel = panelView_->frame();
    closeButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    closeButton_->setImage(UIImage::imageNamed("AdCloseButton"), UIControlStateNormal);
    closeButton_->setImage(UIImage::imageNamed("AdCloseButtonHL"), UIControlStateHighlighted);
    closeButton_->setAccessibilityLabel("关闭");
    // On a 375 by 667 view the panel's corner is at (312.5, 158.5), so the button starts at (290,
    // 141). It overlaps the picture button there and is added last so that it gets the taps.
    closeButton_->setFrame(CGRect{{panel.maxX() - kCloseLeftOfRight, panel.minY() - kCloseAboveTop}, kCloseSize});
    closeButton_->addTarget(weakAction(this, &MISAdViewController::hidenAd), UIControlEventTouchUpInside);
    v->addSubview(closeButton_);
}

void MISAdViewController::requestAndShowAd() {
    std::weak_ptr<MISAdViewController> weak = std::static_pointer_cast<MISAdViewController>(shared_from_this());
    MISHttpEngine::getAdWithUserId(
        MISSetting::sharedSetting()->userId,
        [weak](std::string data) {
            // Spares the parsing when the controller is already gone; the inner callback checks
            // again, as it can go during the parsing.
            if (!weak.lock()) return;
            MISAdvertReply::readOffMainLoop(std::move(data), [weak](const MISAdvertReply& reply) {
                if (auto self = weak.lock()) self->takeAdReply(reply);
            });
        },
        [](const platform::net::HTTPError&) {}); // no advert this time
}

void MISAdViewController::adReplyReceived(const std::string& body) { takeAdReply(MISAdvertReply::read(body)); }

void MISAdViewController::takeAdReply(const MISAdvertReply& reply) {
    if (!reply.isOpen) return;
    // Set anew for each open advert, so a malformed address clears the page of an earlier advert
    // instead of leaving it behind the new picture.
    adURL_ = UIApplication::isWellFormedURL(reply.url) ? std::optional<std::string>(reply.url) : std::nullopt;

    // Without this call imageView_ could still be null, since viewDidLoad makes it.
    view(); // the picture's view comes with the page's view
    std::weak_ptr<MISAdViewController> weak = std::static_pointer_cast<MISAdViewController>(shared_from_this());
    ImageLoader::setImageWithURL(
        imageView_, reply.imageUrl, nullptr,
        [weak](const std::shared_ptr<UIImage>& image, const std::string& error) {
            if (!image || !error.empty() || image->size().width <= 0 || image->size().height <= 0) return;
            platform::RunLoop::main().performAfter(0, [weak] {
                if (auto self = weak.lock()) self->showAd();
            });
        });
}

void MISAdViewController::showAd() {
    auto v = view();
    // Must come before the animation, because a hidden view shows nothing of its fade.
    v->setHidden(false);
    UIView::animateWithDuration(kFadeInSeconds, [v] { v->setAlpha(1); });
}

void MISAdViewController::hidenAd() {
    markReadAd();
    auto v = view();
    // The view is hidden only in the completion; hiding it earlier would cut the fade off.
    UIView::animateWithDuration(
        kFadeOutSeconds, [v] { v->setAlpha(0); }, [v](bool) { v->setHidden(true); });
}

void MISAdViewController::goAddPage() {
    auto v = view();
    // No fade here, so the overlay is out of the way before the browser is pushed. Alpha goes back
    // to 0 as well, for the next fade-in. Without a page address the tap just closes the advert.
    v->setAlpha(0);
    v->setHidden(true);
    if (adURL_) {
        auto browser = MISWXWebViewController::initWithURL(*adURL_, true);
        browser->setShowActionButton(true);
        browser->setHidesBottomBarWhenPushed(true);
        if (auto nav = Utils::navigationController()) nav->pushViewController(browser, true);
    }
    markReadAd();
}

void MISAdViewController::markReadAd() {
    auto defaults = platform::UserDefaults::standardUserDefaults();
    // One key holds one day, so each call overwrites the day before it.
    defaults->setString(kLastOpenAdDateKey, Utils::stringFromDate(platform::Date{platform::Clock::now()}, "yyyyMMdd"));
    defaults->synchronize();
}
