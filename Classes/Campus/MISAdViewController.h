#pragma once
// The pop-up ad: one full-screen overlay for the whole run, laid over the main page.
// It stays hidden (alpha 0) until the main API says an advert is on and its picture
// has loaded; then it fades in.
#include "Platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class UIImageView;
}

class MISAdViewController : public platform::ui::UIViewController {
public:
    static std::shared_ptr<MISAdViewController> sharedInstance();

    void viewDidLoad() override;

    // Asks the main API for the advert of the signed-in user and shows the overlay when
    // its picture has loaded.
    void requestAndShowAd();
    // The advert reply (JSON: "isOpen", "url", "imageUrl"). When the advert is on, keeps
    // its page and loads its picture; a picture with a size shows the overlay on the
    // next turn of the main loop. Anything else leaves the overlay hidden, silently.
    void adReplyReceived(const std::string& body);
    // Unhides the overlay and fades it in over 0.5 s.
    void showAd();

    const std::shared_ptr<platform::ui::UIImageView>& imageView() const { return imageView_; }
    // The advert's page; nullopt until an advert with a well-formed URL came.
    const std::optional<std::string>& adURL() const { return adURL_; }

private:
    std::shared_ptr<platform::ui::UIImageView> imageView_;
    std::optional<std::string> adURL_;
};
