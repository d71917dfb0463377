/*
 * Puts up the app's short-lived interface: wait overlays, brief notes, alerts and action sheets.
 * It also builds bar buttons, finds the controllers on screen, plays alert sounds and starts phone
 * calls. Overlays come from overlayInView, and the variants without a view argument work on the
 * key window. No overlay is remembered here: a later call finds the running one again through its
 * host view. Dialog titles, messages and button texts are cut to a length limit before they reach
 * the platform views.
 */
#include "Core/Utils.h"

#include "Core/MISSetting.h"
#include "Platform/Log.h"
#include "Platform/media/AVAudioSession.h"
#include "Platform/media/SystemSound.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISMainViewController.h"

#include <limits>

using namespace platform::ui;

namespace {
constexpr const char* kWaitText = "加载中...";
constexpr double kToastTime = 1.0;

std::shared_ptr<UIView> keyWindow() { return UIApplication::sharedApplication()->keyWindow(); }

// Shows a picture with a line of text that goes away by itself. Without a host, such as when there
// is no key window, nothing is shown.
void toast(const std::shared_ptr<UIView>& host, const char* image, const std::string& message) {
    if (!host) return;
    auto o = Utils::overlayInView(host, message, true);
    o->setMode(ProgressOverlayMode::CustomView);
    o->setCustomView(UIImageView::initWithImage(UIImage::imageNamed(image)));
    // Must be set before hide(true), which follows show at once: this minimum is what keeps the
    // note readable.
    o->setMinShowTime(kToastTime);
    host->addSubview(o);
    o->show(true);
    o->hide(true); // stays for the minimum time, then fades
}

// Null when there is no delegate, window or root controller. The callers' dynamic_pointer_cast
// passes that null on, so they need no check of their own.
std::shared_ptr<UIViewController> rootPage() {
    auto d = Utils::appDeletegate();
    return d && d->window ? d->window->rootViewController() : nullptr;
}

// Sets no delegate, so no button press is reported back. An alert whose answer matters has to be
// built with alertWithTitle and a delegate.
void showPlainAlert(const std::string& title, const std::string& message, const std::string& cancel,
                    const std::vector<std::string>& others) {
    Utils::alertWithTitle(title, message, nullptr, cancel, others)->show();
}

// Keeps nullopt as nullopt, so a button that was not asked for does not turn into one with an
// empty title.
std::optional<std::string> shownButton(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return Utils::dialogLine(*text);
}

// Gives one line for each text in the same order, so a button's position still matches the
// caller's list.
std::vector<std::string> shownButtons(const std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    lines.reserve(texts.size());
    for (const auto& text : texts) lines.push_back(Utils::dialogLine(text));
    return lines;
}
} // namespace

// ---- Overlays ------------------------------------------------------------------------

void Utils::showWaitInView(const std::shared_ptr<UIView>& view, const std::string& message) {
    if (!view) return;
    // The old overlay goes without animation, and before the new one is added: a lookup made
    // afterwards could find the new overlay and hide that instead.
    if (auto last = ProgressOverlay::overlayForView(view)) last->hide(false);
    auto o = overlayInView(view, message, true);
    o->setMode(ProgressOverlayMode::Indeterminate);
    view->addSubview(o);
    o->show(true);
}

void Utils::showWaitInView(const std::shared_ptr<UIView>& view) { showWaitInView(view, kWaitText); }

// Does nothing when the view has no overlay. Otherwise the overlay fades out and then leaves the
// view, because overlayInView asked for removal on hide.
void Utils::hideWaitInView(const std::shared_ptr<UIView>& view) {
    if (auto last = ProgressOverlay::overlayForView(view)) last->hide(true);
}

void Utils::showWait() {
    hideWaitInView(keyWindow());
    showWaitInView(keyWindow());
}

void Utils::hideWait() { hideWaitInView(keyWindow()); }

void Utils::showWaitWithMessage(const std::string& message) { showWaitInView(keyWindow(), message); }

void Utils::showSucessNoteInView(const std::shared_ptr<UIView>& view, const std::string& message) {
    // The wait ends before the note appears. The note is a ProgressOverlay in the same view too,
    // so hiding afterwards could take the note down.
    hideWaitInView(view);
    toast(view, "HUD_success.png", message);
}

void Utils::showFailedNoteInView(const std::shared_ptr<UIView>& view, const std::string& message) {
    hideWaitInView(view);
    toast(view, "HUD_error.png", message);
}

// Unlike the success and failure notes, this one leaves a running wait overlay in place, so it can
// be shown while work goes on.
void Utils::showDeafultNoteInView(const std::shared_ptr<UIView>& view, const std::string& message) {
    toast(view, "HUD_info.png", message);
}

void Utils::showSucessWithMessage(const std::string& message) { showSucessNoteInView(keyWindow(), message); }
void Utils::showFailedWithMessage(const std::string& message) { showFailedNoteInView(keyWindow(), message); }
void Utils::showDeafultWithMessage(const std::string& message) { showDeafultNoteInView(keyWindow(), message); }

// ---- Alerts ---------------------------------------------------------------------------

void Utils::showAlert(const std::string& message) { showPlainAlert("提示", message, "确定", {}); }

void Utils::showUnavailableAlertViewForRegisterUser() {
    showPlainAlert("提示", "注册用户不可用此功能", "取消", {"确定"});
}

// ---- Dialogs ----------------------------------------------------------------------------

std::string Utils::dialogLine(std::string_view text) { return shownText(text, kShownLineLength); }

// Message bodies get the longer-text limit, titles and buttons the line limit of dialogLine.
// Limits count UTF-16 units and a cut never splits a composed character: with a limit of 5, "abcd"
// followed by a two-unit emoji becomes "abcd" plus the cut mark. The mark is added after cutting,
// so the result may be longer than the limit.
std::string Utils::dialogMessage(std::string_view text) { return shownText(text, kShownTextLength); }

// Only builds the alert; the caller has to call show() on it, as showPlainAlert does.
std::shared_ptr<UIAlertView> Utils::alertWithTitle(const std::string& title, const std::string& message,
                                                   const std::shared_ptr<UIAlertViewDelegate>& delegate,
                                                   const std::optional<std::string>& cancelButtonTitle,
                                                   const std::vector<std::string>& otherButtonTitles) {
    return UIAlertView::initWithTitle(dialogLine(title), dialogMessage(message), delegate,
                                      shownButton(cancelButtonTitle), shownButtons(otherButtonTitles));
}

// Like alertWithTitle, this leaves showing to the caller. Cancel and destructive buttons are left
// out when their titles are nullopt.
std::shared_ptr<UIActionSheet> Utils::sheetWithTitle(const std::string& title,
                                                     const std::shared_ptr<UIActionSheetDelegate>& delegate,
                                                     const std::optional<std::string>& cancelButtonTitle,
                                                     const std::optional<std::string>& destructiveButtonTitle,
                                                     const std::vector<std::string>& otherButtonTitles) {
    return UIActionSheet::initWithTitle(dialogLine(title), delegate, shownButton(cancelButtonTitle),
                                        shownButton(destructiveButtonTitle), shownButtons(otherButtonTitles));
}

// Builds and labels an overlay without adding it to the host or showing it; the caller sets the
// mode first and then does both.
std::shared_ptr<ProgressOverlay> Utils::overlayInView(const std::shared_ptr<UIView>& host, const std::string& label,
                                                      bool belowBar) {
    auto o = ProgressOverlay::initWithView(host);
    // Only a window host is adjusted, since it also spans the bar at the top. The top edge moves
    // down by 64 and the height shrinks by as much, so the bottom edge stays: a frame at y 0 with
    // height 480 becomes y 64 with height 416.
    if (belowBar && std::dynamic_pointer_cast<UIWindow>(host)) {
        CGRect f = o->frame();
        o->setFrame(CGRect{{f.minX(), f.minY() + 64}, {f.width(), f.height() - 64}});
    }
    // Without this, hidden overlays would stay in the host as subviews and pile up with each wait
    // or note.
    o->setRemoveFromSuperViewOnHide(true);
    o->setLabelText(dialogLine(label));
    return o;
}

// ---- Bar button items -------------------------------------------------------------------

std::shared_ptr<UIBarButtonItem> Utils::buttonItemWithImageName(const std::string& imageName,
                                                               const std::string& highlightImageName,
                                                               std::function<void()> action) {
    auto button = UIButton::create();
    button->setFrame(CGRect{{0, 0}, {30, 30}});
    button->setImage(UIImage::imageNamed(imageName), UIControlStateNormal);
    button->setImage(UIImage::imageNamed(highlightImageName), UIControlStateHighlighted);
    button->addTarget(std::move(action), UIControlEventTouchUpInside);
    return UIBarButtonItem::initWithCustomView(button);
}

std::shared_ptr<UIBarButtonItem> Utils::backItemWith(std::function<void()> action) {
    auto item = buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonBack",
                                        "NavigationAndTabBar.bundle/NavigationButtonBackHL", std::move(action));
    // The button shows only an image, so this label gives a screen reader something to say.
    item->setAccessibilityLabel("返回");
    return item;
}

std::shared_ptr<UIBarButtonItem> Utils::cancelItemWith(std::function<void()> action) {
    auto item = buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonCancel",
                                        "NavigationAndTabBar.bundle/NavigationButtonCancelHL", std::move(action));
    item->setAccessibilityLabel("取消");
    return item;
}

// ---- Window lookups -----------------------------------------------------------------------

std::shared_ptr<UINavigationController> Utils::navigationController() {
    // Null unless the root is a tab controller whose selected tab is a navigation controller.
    // Callers must expect null, for instance while another root is showing.
    auto tabs = std::dynamic_pointer_cast<UITabBarController>(rootPage());
    return tabs ? std::dynamic_pointer_cast<UINavigationController>(tabs->selectedViewController()) : nullptr;
}

// Goes from the root to the selected tab, then to the top of that tab's navigation stack. It stops
// at the first level that does not match: a root without tabs is returned itself, and a tab
// without navigation is returned as selected.
std::shared_ptr<UIViewController> Utils::currentViewController() {
    auto root = rootPage();
    auto tabs = std::dynamic_pointer_cast<UITabBarController>(root);
    if (!tabs) return root;
    auto selected = tabs->selectedViewController();
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(selected)) return nav->topViewController();
    return selected;
}

std::shared_ptr<MISMainViewController> Utils::mainViewController() {
    return std::dynamic_pointer_cast<MISMainViewController>(rootPage());
}

std::shared_ptr<UIApplicationDelegate> Utils::appDeletegate() { return UIApplication::sharedApplication()->delegate(); }

// ---- Sound and phone ----------------------------------------------------------------------

void Utils::playSoundeffect() { playSoundeffectWithSoundId(MISSetting::sharedSetting()->notifySoundId.get()); }

void Utils::playSoundeffectWithSoundId(int64_t soundId) {
    if (!MISSetting::sharedSetting()->isSpeakerMode)
        platform::media::AVAudioSession::sharedInstance()->setCategory(platform::media::AVAudioSessionCategoryPlayback);
    constexpr int64_t kFirstAlertSound = 1307;
    // The id is an offset from the first sound, and the sum must fit uint32_t. Id 5 plays 1312,
    // and -1307 is the lowest accepted, giving 0. Comparing before adding also keeps huge ids from
    // overflowing int64_t. An id outside the range is logged and plays nothing.
    if (soundId < -kFirstAlertSound ||
        soundId > static_cast<int64_t>(std::numeric_limits<uint32_t>::max()) - kFirstAlertSound) {
        platform::log::warning("Utils", "no system sound for sound id " + std::to_string(soundId));
        return;
    }
    platform::media::SystemSound::playAlertSound(static_cast<uint32_t>(kFirstAlertSound + soundId));
}

void Utils::callPhone(const std::string& phoneNumber) {
    auto app = UIApplication::sharedApplication();
    const std::string url = "tel://" + phoneNumber;
    // Asks first, so that a device without calling gets an explanation and not a tap that seems to
    // do nothing.
    if (app->canOpenURL(url))
        app->openURL(url);
    else
        showAlert("您的设备不支持电话功能");
}
