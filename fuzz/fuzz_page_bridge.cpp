// The page bridge on outside bytes: a page's answer to the share functions, its title
// and its HTML (the text and links the web view shows, and where each link leads), read
// by the browser after the page has loaded, and the texts of the current
// user's settings written into the user-info tokens. No input may crash; the browser's
// title is the page's title as it came; a token holds the settings exactly (it decrypts
// back to the JSON written) when they are UTF-8, and is empty when they are not.
#include "FuzzApp.h"

#include "Campus/MISWebPageBridge.h"
#include "Campus/MISWebViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/ui/WebDocument.h"
#include "Platform/ui/WebPages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr const char* kFuzzPage = "http://fuzz.test/page";

bool isUTF8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

nlohmann::json opened(const std::string& token) {
    auto text = Utils::webSafeAES256DecryptWithCipherText(token, MISConfig::kWebPageAESKey, MISConfig::kWebPageAESKey);
    if (!text) std::abort(); // a token the page key cannot open
    return nlohmann::json::parse(*text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzzapp::signIn();

    // The readings of a share answer.
    (void)MISWebPageBridge::shareInfoFromShareToWeChatAnswer(bytes);
    (void)MISWebPageBridge::shareInfoFromShareInfoAnswer(bytes);
    (void)platform::ui::WebPages::titleOfHTML(bytes);
    for (const auto& block : platform::ui::WebDocument::blocksOfHTML(bytes))
        (void)platform::ui::WebDocument::resolve(kFuzzPage, block.target);
    (void)platform::ui::WebDocument::resolve(kFuzzPage, bytes);
    (void)platform::ui::WebDocument::scriptedLocation(bytes);

    // A page whose title and share answer are the bytes, loaded in the browser.
    platform::ui::WebPageScript page;
    page.title = bytes;
    page.html = bytes;
    page.answers[std::string(MISWebPageBridge::kShareToWeChatScript)] = bytes;
    platform::ui::WebPages::script(kFuzzPage, page);
    auto browser = MISWebViewController::initWithURLString(kFuzzPage);
    (void)browser->view();
    fuzzapp::settle();
    if (browser->title() != bytes) std::abort();
    const auto info = MISWebPageBridge::shareInfoFromShareToWeChatAnswer(bytes);
    if (browser->shareTitle() != info.title || browser->shareURLString() != info.url) std::abort();

    // The bytes as the user's settings, through every token.
    auto setting = MISSetting::sharedSetting();
    const std::string phone = setting->phoneNumber;
    setting->phoneNumber = bytes;
    setting->avatarURL = bytes;
    const std::string full = MISWebPageBridge::fullToken(bytes);
    const std::string checkIn = MISWebPageBridge::checkInToken();
    if (isUTF8(bytes)) {
        const auto fullJSON = opened(full);
        if (fullJSON.at("mobile") != bytes || fullJSON.at("avatarurl") != bytes || fullJSON.at("appId") != bytes)
            std::abort();
        const auto checkInJSON = opened(checkIn);
        if (checkInJSON.at("userMobile") != bytes || checkInJSON.at("uid") != std::to_string(setting->userId))
            std::abort();
        if (!MISWebPageBridge::checkInURLForm("http://fuzz.test/?")) std::abort();
    } else if (!full.empty() || !checkIn.empty() || !MISWebPageBridge::basicToken().empty() ||
               MISWebPageBridge::checkInURLForm("http://fuzz.test/?")) {
        std::abort();
    }
    setting->phoneNumber = phone;
    setting->avatarURL = std::string();
    fuzzapp::settle();
    return 0;
}
