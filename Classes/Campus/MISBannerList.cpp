#include "Campus/MISBannerList.h"

#include "Campus/MISWXWebViewController.h"
#include "Core/BDSafe.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISJSON.h"
#include "Core/Utils.h"

#include "Platform/ui/UINavigationController.h"

#include <nlohmann/json.hpp>

struct MISBannerList::Records {
    nlohmann::json list = nlohmann::json::array();
};

MISBannerList::MISBannerList() : records_(std::make_shared<Records>()) {}
MISBannerList::~MISBannerList() = default;

void MISBannerList::fetch(const std::string& operate, const std::string& apiName, MISConfig::HttpServer server,
                          std::function<void()> onReplaced) {
    const MISHttpEngine::Params params{{"Operate", operate}, {"API_KEY", std::string(MISConfig::kOpenAPIKey)}};
    std::weak_ptr<Records> weak = records_;
    MISHttpEngine::getScrollViewWithParams(
        params, apiName, MISConfig::httpServerURL(server),
        [this, weak, onReplaced = std::move(onReplaced)](const std::string& data) {
            // The records outlive nothing but this list: a reply after it is gone is dropped.
            if (!weak.lock()) return;
            if (takeReply(data) && onReplaced) onReplaced();
        },
        [](const platform::net::HTTPError&) {});
}

bool MISBannerList::takeReply(const std::string& replyText) {
    const auto reply = MISJSON::JSONValue(replyText);
    if (reply.is_discarded() || Utils::intValueFromObj(reply, "status") != 1) return false;
    auto data = Utils::arrayFromObj(reply, "data");
    records_->list = data && data->is_array() ? std::move(*data) : nlohmann::json::array();
    return true;
}

size_t MISBannerList::count() const { return records_->list.size(); }

std::string MISBannerList::pictureURL(size_t index) const {
    return index < count() ? BDSafe::stringValueForKey(records_->list[index], "atturl") : std::string();
}

std::string MISBannerList::pageURL(size_t index) const {
    return index < count() ? BDSafe::stringValueForKey(records_->list[index], "url") : std::string();
}

void MISBannerList::openPage(const std::string& url, const std::shared_ptr<platform::ui::UINavigationController>& stack) {
    if (!stack) return;
    auto page = MISWXWebViewController::initWithURL(url, true);
    page->setShowActionButton(true);
    page->setHidesBottomBarWhenPushed(true);
    stack->pushViewController(page, true);
}
