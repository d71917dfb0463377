/*
 * Fetches banner records, parses the reply and answers the carousel's questions by index. A fetch
 * passes through three stages: the reply callback, a global queue where readReply parses the text,
 * and the main loop, where the result replaces the shared Records. takeReply runs the same reading
 * and replacement in one synchronous call, outside the numbering of requests.
 */
#include "Campus/MISBannerList.h"

#include "Campus/MISWXWebViewController.h"
#include "Core/BDSafe.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISJSON.h"
#include "Core/Utils.h"

#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/UINavigationController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

struct MISBannerList::Records {
    nlohmann::json list = nlohmann::json::array();
    // Requests numbered as they are sent, and the number of the last reply taken in: the
    // reply to an earlier request, however late it comes or is read, changes nothing.
    uint64_t asked = 0;
    uint64_t taken = 0;
};

struct MISBannerList::Reading {
    std::optional<nlohmann::json> list;
};

// The result has two kinds of emptiness: no list at all means the old records stay, while an empty
// array means they are cleared. A status of 1 without a usable "data" array gives the second. The
// function touches no member, which lets fetch run it off the main thread.
std::shared_ptr<const MISBannerList::Reading> MISBannerList::readReply(const std::string& replyText) {
    auto reading = std::make_shared<Reading>();
    const auto reply = MISJSON::JSONValue(replyText, kMaxBanners);
    if (reply.is_discarded() || Utils::intValueFromObj(reply, "status") != 1) return reading;
    auto data = Utils::arrayFromObj(reply, "data");
    reading->list = data && data->is_array() ? std::move(*data) : nlohmann::json::array();
    return reading;
}

bool MISBannerList::take(const std::shared_ptr<const Reading>& reading) {
    if (!reading || !reading->list) return false;
    records_->list = *reading->list;
    return true;
}

MISBannerList::MISBannerList() : records_(std::make_shared<Records>()) {}
MISBannerList::~MISBannerList() = default;

void MISBannerList::fetch(const std::string& operate, const std::string& apiName, MISConfig::HttpServer server,
                          std::function<void()> onReplaced) {
    const MISHttpEngine::Params params{{"Operate", operate}, {"API_KEY", std::string(MISConfig::kOpenAPIKey)}};
    // The callbacks hold the records weakly, so a request still under way does not keep them alive
    // once the list is destroyed.
    std::weak_ptr<Records> weak = records_;
    const uint64_t number = ++records_->asked;
    MISHttpEngine::getScrollViewWithParams(
        params, apiName, MISConfig::httpServerURL(server),
        [weak, number, onReplaced = std::move(onReplaced)](std::string data) {
            // The records outlive nothing but this list: a reply after it is gone is dropped.
            if (!weak.lock()) return;
            platform::DispatchQueue::global()->async([weak, number, data = std::move(data), onReplaced] {
                auto reading = readReply(data);
                if (!reading->list) return;
                platform::RunLoop::main().post([weak, number, reading, onReplaced] {
                    auto records = weak.lock();
                    // With requests 1 and 2 out, taking in reply 2 sets taken to 2, and reply 1 is
                    // then dropped because 1 <= 2. A reply that fails to read returned earlier
                    // without touching taken, so an older good reply can still be accepted after
                    // it.
                    if (!records || number <= records->taken) return;
                    records->taken = number;
                    records->list = *reading->list;
                    if (onReplaced) onReplaced();
                });
            });
        },
        [](const platform::net::HTTPError&) {});
}

bool MISBannerList::takeReply(const std::string& replyText) { return take(readReply(replyText)); }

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
