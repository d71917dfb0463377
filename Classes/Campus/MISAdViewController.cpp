#include "Campus/MISAdViewController.h"

#include "Core/MISHttpEngine.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"

#include <nlohmann/json.hpp>

using namespace platform::ui;

namespace {
constexpr CGSize kPictureSize{240, 340};
constexpr double kPictureCornerRadius = 5;
constexpr double kFadeInSeconds = 0.5;
} // namespace

std::shared_ptr<MISAdViewController> MISAdViewController::sharedInstance() {
    return platform::Singletons::get<MISAdViewController>([] { return platform::ui::create<MISAdViewController>(); });
}

void MISAdViewController::viewDidLoad() {
    auto v = view();
    v->setBackgroundColor(UIColor::clearColor());
    v->setHidden(true);
    v->setAlpha(0);

    imageView_ = UIImageView::create();
    const CGRect b = v->bounds();
    imageView_->setFrame(CGRect{{b.midX() - kPictureSize.width / 2, b.midY() - kPictureSize.height / 2}, kPictureSize});
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    imageView_->layer().cornerRadius = kPictureCornerRadius;
    v->addSubview(imageView_);
}

void MISAdViewController::requestAndShowAd() {
    std::weak_ptr<MISAdViewController> weak = std::static_pointer_cast<MISAdViewController>(shared_from_this());
    MISHttpEngine::getAdWithUserId(
        MISSetting::sharedSetting()->userId,
        [weak](const std::string& data) {
            if (auto self = weak.lock()) self->adReplyReceived(data);
        },
        [](const platform::net::HTTPError&) {}); // no advert this time
}

void MISAdViewController::adReplyReceived(const std::string& body) {
    const auto reply = nlohmann::json::parse(body, nullptr, false);
    if (!Utils::boolValueFromObj(reply, "isOpen")) return;
    const std::string url = Utils::stringValueFromObj(reply, "url");
    adURL_ = UIApplication::isWellFormedURL(url) ? std::optional<std::string>(url) : std::nullopt;

    view(); // the picture's view comes with the page's view
    std::weak_ptr<MISAdViewController> weak = std::static_pointer_cast<MISAdViewController>(shared_from_this());
    ImageLoader::setImageWithURL(
        imageView_, Utils::stringValueFromObj(reply, "imageUrl"), nullptr,
        [weak](const std::shared_ptr<UIImage>& image, const std::string& error) {
            if (!image || !error.empty() || image->size().width <= 0 || image->size().height <= 0) return;
            platform::RunLoop::main().performAfter(0, [weak] {
                if (auto self = weak.lock()) self->showAd();
            });
        });
}

void MISAdViewController::showAd() {
    auto v = view();
    v->setHidden(false);
    UIView::animateWithDuration(kFadeInSeconds, [v] { v->setAlpha(1); });
}
