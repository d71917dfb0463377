#pragma once
// The splash page, shown once per run while the network is reachable: the launch
// picture at once, then the server's advert (a picture, an optional link) with a 3-2-1
// countdown and a skip button when its picture arrives. Without an advert the launch
// picture stays about 2 s. Then it hands over to the start-page decision (loadPages).
//
// The page ends exactly once: the first end stops both timers and hands over; after
// it the advert, the countdown, the return to the foreground and every tick do
// nothing. Opening the advert's link ends it too, without handing over: the browser
// does that when the user leaves it.
#include "Shell/MISViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct MISAdvertReply;

namespace platform {
class Timer;
}
namespace platform::ui {
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSplashViewController : public MISViewController {
public:
    // Observes the return to the foreground, which ends the page.
    static std::shared_ptr<MISSplashViewController> create();
    ~MISSplashViewController() override;

    // The base's set-up; the picture filling the page; the auto-hide ticks; the advert request.
    void viewDidLoad() override;

    // ---- Views and timers, each made on first access ----
    // Fills the page; the launch picture "LoginBg", later the advert. Holds the two buttons.
    std::shared_ptr<platform::ui::UIImageView> splashImageView();
    // 30 × 30, 20 from the top right corner, round; hidden until the countdown; sends skipCountdown.
    std::shared_ptr<platform::ui::UIButton> skipButton();
    // The countdown number inside the skip button.
    std::shared_ptr<platform::ui::UILabel> countdownLabel();
    // The tap area over the advert's call to action, 50 above the bottom; hidden unless
    // the advert has a link; sends goActivityPage.
    std::shared_ptr<platform::ui::UIButton> accessActivityButton();
    // Repeating 1-second timers, started when made: updateCountdownLabel and updateAutoHiddenTimer.
    std::shared_ptr<platform::Timer> countdownTimer();
    std::shared_ptr<platform::Timer> autoHiddenTimer();

    // ---- Without an advert ----
    // countdown 3, then one tick at once: the page ends about 2 s later.
    void beginAutoHiddenTimer();
    // countdown − 1; at 0 or below the auto-hide timer stops and the page ends.
    void updateAutoHiddenTimer();

    // ---- The advert ----
    // Asks the API server for the advert; its picture loads into splashImageView with
    // the launch picture as placeholder, and a picture with a size shows the advert on
    // the next turn of the main loop. A failed request or picture changes nothing.
    void requestAndShowSplash();
    // The reply ("imageUrl", "url", "isSid"), read tolerantly here and taken in. The
    // reply of requestAndShowSplash is read off the main loop instead (MISAdvertReply).
    void splashInfoReceived(const std::string& data);
    // Keeps the link and whether it wants the session id, and loads the picture.
    void takeSplashReply(const MISAdvertReply& reply);
    // Marks the splash as shown in this run, then showAd (nothing once the page ended).
    void showAdAndStartTimer();
    // The link's tap area when there is a link; the page fades in over 0.5 s, then startTimer.
    void showAd();
    // The skip button shows; countdown 3; the auto-hide timer stops; one tick at once
    // (nothing once the page ended).
    void startTimer();
    // The label shows the countdown, then countdown − 1; at 0 or below the link's tap
    // area is disabled and the page ends. Shows 3, 2, 1 at one-second steps.
    void updateCountdownLabel();
    void inValidAutoHiddenTimer();
    void makeInvalidateTimer();

    // ---- Ending ----
    // countdown 0, then hidenSplashView.
    void skipCountdown();
    // Stops both timers; the first time, hidenAd.
    void hidenSplashView();
    // Marks the splash as shown; after a 0.3 s animation hides the page and goMainView.
    void hidenAd();
    // The application delegate's start-page decision (loadPages).
    void goMainView();
    // With a link, and while the page has not ended: ends the page without handing
    // over (hiddenSelfView) and presents the in-app browser on the link in a plain
    // navigation container, with the user's session data only when the advert wants
    // it and auto-login is on. Leaving the browser goes on with loadPages.
    void goActivityPage();
    // Stops both timers; the page's view hidden and fully transparent.
    void hiddenSelfView();
    // hidenSplashView.
    void applicationWillEnterForegroundNotification();

    // The launch picture "TeacherLaunchImage-<name>" of the main screen's size
    // ("%@-%@@2x" 320×480, "%@-%@-568h@2x" 320×568, "%@-%@-667h@2x" 375×667,
    // "%@-%@-736h@3x" 414×736); nil for other sizes.
    static std::shared_ptr<platform::ui::UIImage> getLaunchImageWith(const std::string& name);

    // ---- State ----
    // The advert's link wants the user's session id ("isSid" 1).
    bool needSid = false;
    // The advert's link; nullopt when it has none or it is no URL.
    std::optional<std::string> activityURL;
    // Steps left.
    int64_t countdown = 0;
    // The page has ended (handed over, or left for the advert's link).
    bool hasEnded() const { return ended_; }

private:
    std::shared_ptr<platform::ui::UIImageView> splashImageView_;
    std::shared_ptr<platform::ui::UIButton> skipButton_;
    std::shared_ptr<platform::ui::UILabel> countdownLabel_;
    std::shared_ptr<platform::ui::UIButton> accessActivityButton_;
    std::shared_ptr<platform::Timer> countdownTimer_;
    std::shared_ptr<platform::Timer> autoHiddenTimer_;
    bool ended_ = false;
};
