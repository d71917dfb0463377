/*
 * Sorts the page's navigations into those the web view loads and those the app takes over.
 * shouldStartLoadWithRequest offers a request to opensTappedLink first, then searches its URL for
 * two hook words; a match runs native code and cancels the load. For a share, parseURLString must
 * run before showBottomShareView, because it refills the three share fields kept on the page
 * object.
 */
#include "Campus/MISChoiceViewController.h"

#include "Campus/MISWebPageBridge.h"
#include "Core/MISConfig.h"
#include "Core/MISJSON.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Forum/MISClassViewController.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UINavigationController.h"
#include "Protocol/MISData.h"

#include <nlohmann/json.hpp>

using namespace platform::ui;

namespace {

constexpr std::string_view kClassCircleHook = "call_news_bj";
constexpr std::string_view kShareHook = "iossharenewsto";

int choiceHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text with its percent escapes decoded; nullopt for a "%" without two hex digits
// or bytes that are no UTF-8.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must exist: in "%4" at the end, i + 2 equals the size and decoding fails,
        // while "%41" passes and gives 4 * 16 + 1 = 65, "A".
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = choiceHexValue(text[i + 1]), low = choiceHexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Checked once on the whole result, since one character may be spread over several escapes,
    // such as three for a Chinese character.
    if (!MISData::isValidUTF8(out)) return std::nullopt;
    return out;
}

// The length of the UTF-8 character that starts with the byte.
size_t utf8CharLength(unsigned char lead) {
    // The leading bits give the length: 0xEF >> 4 is 0xE, so 3 bytes. The fall-through to 4 relies
    // on the caller passing the first byte of a character in valid UTF-8.
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    return 4;
}

} // namespace

std::shared_ptr<MISChoiceViewController> MISChoiceViewController::create() {
    auto page = platform::ui::create<MISChoiceViewController>();
    page->setTitle("精选");
    return page;
}

platform::net::URLRequest MISChoiceViewController::startPageRequest() {
    return MISWebPageBridge::headerForm(MISConfig::httpServerURL(MISConfig::HttpServer::EduCloudWeb));
}

std::string_view MISChoiceViewController::appearanceEvent() const { return MISUMEventSelected; }

bool MISChoiceViewController::shouldStartLoadWithRequest(UIWebView&, const platform::net::URLRequest& request,
                                                         UIWebViewNavigationType navigationType) {
    if (opensTappedLink(request, navigationType)) return false;
    if (request.url.find(kClassCircleHook) != std::string::npos) {
        goClassCircle();
        return false;
    }
    if (request.url.find(kShareHook) != std::string::npos) {
        parseURLString(request.url);
        showBottomShareView();
        return false;
    }
    return true;
}

void MISChoiceViewController::parseURLString(const std::string& urlString) {
    // Cleared before the early returns below, so a URL that cannot be read leaves no values from
    // an earlier share.
    shareTitle.clear();
    shareURLString.clear();
    shareDesp.clear();
    const auto text = percentDecoded(urlString);
    if (!text) return;
    const size_t marker = text->find(kShareHook);
    if (marker == std::string::npos) return;
    size_t start = marker + kShareHook.size();
    if (start >= text->size()) return; // the marker alone
    // Skips one whole character, not one byte, so a full-width separator is not cut in half. With
    // the marker at 0, start is 14, and a ":" moves it to 15.
    start += utf8CharLength(static_cast<unsigned char>((*text)[start]));
    if (start >= text->size()) return;
    const auto news = MISJSON::JSONValue(text->substr(start));
    if (!news.is_object()) return;
    shareTitle = Utils::stringValueFromObj(news, "title");
    shareURLString = Utils::stringValueFromObj(news, "url");
    shareDesp = Utils::stringValueFromObj(news, "desp");
}

void MISChoiceViewController::goClassCircle() {
    platform::sdk::Analytics::event(std::string(MISUMEventSelectedForumList));
    auto list = MISClassViewController::create();
    list->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}
