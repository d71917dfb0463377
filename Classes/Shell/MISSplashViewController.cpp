/*
 * Shows the launch picture, swaps in an advert if one loads in time, and then hands over to the
 * start pages. Two one-second timers drive it, one for the page without an advert and one for the
 * visible countdown; they share countdown, so only one may run at a time. The advert path goes
 * from request to reply to picture to fade-in, and only then replaces the first timer with the
 * second. Ticks, skip and return to the foreground meet in hidenSplashView, where ended_ lets the
 * page end once. Opening the activity page sets ended_ too, but does not load the start pages.
 */
#include "Shell/MISSplashViewController.h"

#include "Campus/MISWXWebViewController.h"
#include "Core/AppDelegate.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISAdvertReply.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/LayoutAnchor.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/UIView+AutoLayout.h"

using namespace platform::ui;

namespace {
constexpr double kTickSeconds = 1.0;
// Counts ticks, not seconds. The timers are fired by hand as they start, so the ticks fall at
// about 0, 1 and 2 seconds and a countdown of 3 ends after roughly 2 seconds.
constexpr int64_t kCountdownSteps = 3;
constexpr double kSplashFadeInSeconds = 0.5;
constexpr double kEndSeconds = 0.3;

// The launch picture of the screen's size; without its file, the picture by name.
std::shared_ptr<UIImage> launchPicture() {
    if (auto image = Utils::loadImageWithImageName("LoginBg")) return image;
    return UIImage::imageNamed("LoginBg");
}
} // namespace

std::shared_ptr<MISSplashViewController> MISSplashViewController::create() {
    auto vc = platform::ui::create<MISSplashViewController>();
    // The observer captures a weak pointer so that the registration does not keep the page alive;
    // otherwise the destructor that removes it could not run. The pointer needs an existing
    // shared_ptr, hence registering here and not in a constructor.
    std::weak_ptr<MISSplashViewController> weak = vc;
    platform::NotificationCenter::defaultCenter().addObserver(
        vc.get(), platform::UIApplicationWillEnterForegroundNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->applicationWillEnterForegroundNotification();
        });
    return vc;
}

MISSplashViewController::~MISSplashViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // A timer left running would tick for nothing for the rest of the run.
    if (countdownTimer_) countdownTimer_->invalidate();
    if (autoHiddenTimer_) autoHiddenTimer_->invalidate();
}

void MISSplashViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    auto v = view();
    auto picture = splashImageView();
    v->addSubview(picture);
    makeConstraints(picture, {edges(picture) == edges(v)});
    // The timer starts before the request, so the page ends by itself when the reply fails, is
    // late or never comes.
    beginAutoHiddenTimer();
    requestAndShowSplash();
}

// ---- Views and timers ---------------------------------------------------------------------

std::shared_ptr<UIImageView> MISSplashViewController::splashImageView() {
    if (!splashImageView_) {
        splashImageView_ = AutoLayout::autoLayoutImageView();
        // Image views ignore touches by default, and both buttons sit inside this one.
        splashImageView_->setUserInteractionEnabled(true);
        splashImageView_->setImage(launchPicture());
        auto skip = skipButton();
        splashImageView_->addSubview(skip);
        makeConstraints(skip, {skip->top() == splashImageView_->top() + 20,
                               skip->right() == splashImageView_->right() - 20, size(skip) == CGSize{30, 30}});
        auto activity = accessActivityButton();
        splashImageView_->addSubview(activity);
        makeConstraints(activity, {activity->bottom() == splashImageView_->bottom() - 50,
                                   activity->left() == splashImageView_->left() + 30,
                                   activity->right() == splashImageView_->right() - 30, activity->height() == 60});
    }
    return splashImageView_;
}

std::shared_ptr<UIButton> MISSplashViewController::skipButton() {
    if (!skipButton_) {
        skipButton_ = AutoLayout::autoLayoutButton();
        skipButton_->setBackgroundColor(UIColor::colorWithRed(1.0, 0.95, 0.85, 1));
        // Half of the 30-point side the button gets in splashImageView, which makes it a circle;
        // change both together. The label, inset by 5, has 20 by 20 points for its digit.
        skipButton_->layer().cornerRadius = 15;
        skipButton_->setHidden(true);
        skipButton_->addTarget(weakAction(this, &MISSplashViewController::skipCountdown), UIControlEventTouchUpInside);
        auto label = countdownLabel();
        skipButton_->addSubview(label);
        makeConstraints(label, {edges(label) == edges(skipButton_).inset(5)});
    }
    return skipButton_;
}

std::shared_ptr<UILabel> MISSplashViewController::countdownLabel() {
    if (!countdownLabel_) {
        countdownLabel_ = AutoLayout::autoLayoutLabel();
        countdownLabel_->setTextColor(UIColor::blackColor());
        countdownLabel_->setTextAlignment(NSTextAlignment::Center);
        countdownLabel_->setFont(UIFont::systemFontOfSize(15));
    }
    return countdownLabel_;
}

std::shared_ptr<UIButton> MISSplashViewController::accessActivityButton() {
    if (!accessActivityButton_) {
        accessActivityButton_ = AutoLayout::autoLayoutButton();
        accessActivityButton_->layer().cornerRadius = 10;
        auto picture = UIImage::imageNamed("AccessActivity");
        accessActivityButton_->setBackgroundImage(picture, UIControlStateNormal);
        accessActivityButton_->setBackgroundImage(picture, UIControlStateHighlighted);
        accessActivityButton_->setHidden(true);
        accessActivityButton_->addTarget(weakAction(this, &MISSplashViewController::goActivityPage),
                                         UIControlEventTouchUpInside);
    }
    return accessActivityButton_;
}

std::shared_ptr<platform::Timer> MISSplashViewController::countdownTimer() {
    if (!countdownTimer_) {
        // The callback must not own the page: the run loop holds a repeating timer, and the
        // destructor that stops it would then never run.
        auto tick = weakAction(this, &MISSplashViewController::updateCountdownLabel);
        countdownTimer_ = platform::RunLoop::main().scheduleTimer(kTickSeconds, true, [tick](platform::Timer&) { tick(); });
    }
    return countdownTimer_;
}

std::shared_ptr<platform::Timer> MISSplashViewController::autoHiddenTimer() {
    if (!autoHiddenTimer_) {
        auto tick = weakAction(this, &MISSplashViewController::updateAutoHiddenTimer);
        autoHiddenTimer_ = platform::RunLoop::main().scheduleTimer(kTickSeconds, true, [tick](platform::Timer&) { tick(); });
    }
    return autoHiddenTimer_;
}

// ---- Without an advert -------------------------------------------------------------------------

void MISSplashViewController::beginAutoHiddenTimer() {
    countdown = kCountdownSteps;
    autoHiddenTimer()->fire();
}

void MISSplashViewController::updateAutoHiddenTimer() {
    if (ended_) return;
    --countdown;
    if (countdown <= 0) {
        inValidAutoHiddenTimer();
        hidenSplashView();
    }
}

// ---- The advert -----------------------------------------------------------------------------------

void MISSplashViewController::requestAndShowSplash() {
    std::weak_ptr<MISSplashViewController> weak = std::static_pointer_cast<MISSplashViewController>(shared_from_this());
    MISHttpEngine::getSplashScreenInfoWithCompletionHandler(
        [weak](std::string data) {
            // Reading the reply is pointless once the page has gone. The page is looked up again
            // afterwards because it may go while the reading runs.
            if (!weak.lock()) return;
            MISAdvertReply::readOffMainLoop(std::move(data), [weak](const MISAdvertReply& reply) {
                if (auto self = weak.lock()) self->takeSplashReply(reply);
            });
        },
        [](const platform::net::HTTPError&) {}); // the launch picture stays
}

void MISSplashViewController::splashInfoReceived(const std::string& data) {
    takeSplashReply(MISAdvertReply::read(data));
}

void MISSplashViewController::takeSplashReply(const MISAdvertReply& reply) {
    // Both values have to be in place before the picture loads, since showAd decides from
    // activityURL whether to show the activity button. A malformed address counts as none.
    needSid = reply.isSid == 1;
    activityURL = UIApplication::isWellFormedURL(reply.url) ? std::optional<std::string>(reply.url) : std::nullopt;

    std::weak_ptr<MISSplashViewController> weak = std::static_pointer_cast<MISSplashViewController>(shared_from_this());
    ImageLoader::setImageWithURL(splashImageView(), reply.imageUrl, launchPicture(),
                                 [weak](const std::shared_ptr<UIImage>& image, const std::string& error) {
                                     // Without a usable picture no countdown starts: the auto-hide
                                     // timer is left running and ends the page.
                                     if (!image || !error.empty() || image->size().width <= 0 ||
                                         image->size().height <= 0)
                                         return;
                                     platform::RunLoop::main().performAfter(0, [weak] {
                                         if (auto self = weak.lock()) self->showAdAndStartTimer();
                                     });
                                 });
}

void MISSplashViewController::showAdAndStartTimer() {
    // A picture that arrives as the page ends must not start a countdown that ends it again.
    if (ended_) return;
    MISSetting::sharedSetting()->hasShowedSplashView = true;
    showAd();
}

void MISSplashViewController::showAd() {
    if (activityURL && !activityURL->empty()) accessActivityButton()->setHidden(false);
    auto v = view();
    v->setHidden(false);
    std::weak_ptr<MISSplashViewController> weak = std::static_pointer_cast<MISSplashViewController>(shared_from_this());
    // The countdown starts from the completion, after the half-second fade, and the auto-hide
    // timer keeps ticking until then. It may end the page during the fade, which is why startTimer
    // checks ended_ again.
    UIView::animateWithDuration(
        kSplashFadeInSeconds, [v] { v->setAlpha(1); },
        [weak](bool) {
            if (auto self = weak.lock()) self->startTimer();
        });
}

void MISSplashViewController::startTimer() {
    if (ended_) return;
    skipButton()->setHidden(false);
    countdown = kCountdownSteps;
    // The auto-hide timer must stop before the countdown's first tick. Both lower countdown, so
    // with the two running, 3 would drop by two each second.
    inValidAutoHiddenTimer();
    countdownTimer()->fire();
}

void MISSplashViewController::updateCountdownLabel() {
    if (ended_) return;
    // The number is shown before it is lowered, so the label reads 3, 2, 1 and the page ends in
    // the same tick that shows 1; 0 does not appear.
    countdownLabel()->setText(std::to_string(countdown));
    --countdown;
    if (countdown <= 0) {
        accessActivityButton()->setEnabled(false);
        hidenSplashView();
    }
}

void MISSplashViewController::inValidAutoHiddenTimer() {
    // Uses the member and not autoHiddenTimer(), which would schedule a new timer just to stop it.
    // Clearing it lets that accessor build a fresh one.
    if (autoHiddenTimer_ && autoHiddenTimer_->isValid()) autoHiddenTimer_->invalidate();
    autoHiddenTimer_.reset();
}

void MISSplashViewController::makeInvalidateTimer() {
    if (countdownTimer_ && countdownTimer_->isValid()) countdownTimer_->invalidate();
    countdownTimer_.reset();
}

// ---- Ending ------------------------------------------------------------------------------------------

void MISSplashViewController::skipCountdown() {
    countdown = 0;
    hidenSplashView();
}

void MISSplashViewController::hidenSplashView() {
    // Both timers: the auto-hide ticks would otherwise end the page a second time.
    makeInvalidateTimer();
    inValidAutoHiddenTimer();
    // Reached from both timers, the skip button and the return to the foreground, so a repeat call
    // stops here. After goActivityPage it stops here too, with the timers cancelled and the
    // browser left in place.
    if (ended_) return;
    ended_ = true;
    hidenAd();
}

void MISSplashViewController::hidenAd() {
    MISSetting::sharedSetting()->hasShowedSplashView = true;
    std::weak_ptr<MISSplashViewController> weak = std::static_pointer_cast<MISSplashViewController>(shared_from_this());
    // The animation block is empty; the completion does the work, hiding the view and moving on.
    // If the page is gone by then, the start pages are not loaded from here.
    UIView::animateWithDuration(kEndSeconds, [] {}, [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->view()->setHidden(true);
        self->goMainView();
    });
}

void MISSplashViewController::goMainView() {
    auto keep = shared_from_this(); // the start-page decision replaces this page
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadPages();
}

void MISSplashViewController::goActivityPage() {
    if (!activityURL || activityURL->empty()) return;
    // Once the page has handed over, the browser's way back would hand over again.
    if (ended_) return;
    ended_ = true;
    hiddenSelfView();

    auto setting = MISSetting::sharedSetting();
    // A session is asked for only when the advert wants it and isAutoLogin is set; with needSid
    // alone the address opens without one.
    const bool withSession = needSid && setting->isAutoLogin;
    auto browser = MISWXWebViewController::initWithURL(*activityURL, withSession);
    browser->setShowActionButton(true);
    browser->setHidesBottomBarWhenPushed(true);
    browser->setIsSplash(true);
    browser->setCallBackBlock([] {});
    presentViewController(UINavigationController::initWithRootViewController(browser), true);
}

void MISSplashViewController::hiddenSelfView() {
    makeInvalidateTimer();
    // The auto-hide ticks too: only the browser's way back goes on with the start pages.
    inValidAutoHiddenTimer();
    auto v = view();
    v->setHidden(true);
    v->setAlpha(0);
}

// Returning from the background ends the page instead of resuming the countdown.
void MISSplashViewController::applicationWillEnterForegroundNotification() { hidenSplashView(); }

std::shared_ptr<UIImage> MISSplashViewController::getLaunchImageWith(const std::string& name) {
    const auto suffix = Utils::screenSizeImageSuffix();
    // Without a suffix for the screen there is no fallback picture, unlike in launchPicture, so
    // the caller has to handle nullptr.
    if (!suffix) return nullptr;
    return UIImage::imageNamed("TeacherLaunchImage-" + name + *suffix);
}
