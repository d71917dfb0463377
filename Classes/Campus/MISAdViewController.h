#pragma once
// The pop-up ad: one full-screen overlay for the whole run, laid over the main page.
// It stays hidden (alpha 0) until the main API says an advert is on and its picture
// has loaded; then it fades in: a dimmed screen, a white panel with the picture, and a
// close button on the panel's top right corner. Closing fades it out; a tap on the
// picture hides it at once and opens the advert's page in a web-app browser on the
// selected tab's stack. Either way the day is written under "lastOpenAdDate" (nothing
// reads it: the next main page asks for the advert again).
#include "Platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>

struct MISAdvertReply;

namespace platform::ui {
class UIButton;
class UIImageView;
} // namespace platform::ui

class MISAdViewController : public platform::ui::UIViewController {
public:
    static std::shared_ptr<MISAdViewController> sharedInstance();

    void viewDidLoad() override;

    // Asks the main API for the advert of the signed-in user and shows the overlay when
    // its picture has loaded.
    void requestAndShowAd();
    // The advert reply (JSON: "isOpen", "url", "imageUrl") read here and taken in. The
    // reply of requestAndShowAd is read off the main loop instead (MISAdvertReply).
    void adReplyReceived(const std::string& body);
    // When the advert is on, keeps its page and loads its picture; a picture with a size
    // shows the overlay on the next turn of the main loop. Anything else leaves the
    // overlay hidden, silently.
    void takeAdReply(const MISAdvertReply& reply);
    // Unhides the overlay and fades it in over 0.5 s.
    void showAd();
    // The close button: markReadAd, then a fade-out over 0.3 s, hidden at its end.
    void hidenAd();
    // The picture: hidden at once; the advert's page (with the user's session data) in a
    // web-app browser pushed on the selected tab's stack, when the advert gave one;
    // markReadAd.
    void goAddPage();
    // Today ("yyyyMMdd") under "lastOpenAdDate" in the user defaults, synchronised.
    void markReadAd();

    static constexpr const char* kLastOpenAdDateKey = "lastOpenAdDate";

    const std::shared_ptr<platform::ui::UIImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<platform::ui::UIView>& panelView() const { return panelView_; }
    const std::shared_ptr<platform::ui::UIButton>& pictureButton() const { return pictureButton_; }
    const std::shared_ptr<platform::ui::UIButton>& closeButton() const { return closeButton_; }
    // The advert's page; nullopt until an advert with a well-formed URL came.
    const std::optional<std::string>& adURL() const { return adURL_; }

private:
    std::shared_ptr<platform::ui::UIImageView> imageView_;
    std::shared_ptr<platform::ui::UIView> panelView_;
    std::shared_ptr<platform::ui::UIButton> pictureButton_, closeButton_;
    std::optional<std::string> adURL_;
};
