#pragma once
// Sign-in from the screens: the session fixture (the fake message server and stand-ins
// of the data handlers the session calls on) with the main API on a loopback HTTP
// server, and helpers that act and wait as a person would.
#include "Protocol/SessionTestSupport.h"
#include "support/LoopbackHttpServer.h"

#include "Core/MISConfig.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextField.h"

#include <string>
#include <vector>

namespace signintest {

using namespace sessiontest;

// A password-login reply with the identities given as JSON text.
inline std::string loginReply(const std::string& result, bool isCode = false, const std::string& ticket = "TK") {
    return R"({"error_code":0,"error_msg":"","isCode":)" + std::string(isCode ? "true" : "false") +
           R"(,"ticket":")" + ticket + R"(","result":)" + result + "}";
}

inline constexpr char kOneIdentity[] =
    R"([{"schoolname":"实验小学","schoolId":"S1","mobile":"13800000001","name":"王老师","zuq_userid":9007199254740993,"isadmin":0,"eccode":"E1"}])";
inline constexpr char kTwoIdentities[] =
    R"([{"schoolname":"实验小学","mobile":"13800000001","name":"王老师","zuq_userid":"77","isadmin":0},)"
    R"({"schoolname":"第二中学","mobile":"13800000001","name":"王主任","isadmin":1}])";

class SignInFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
    }

    // Sets the main screen (and the window) to a size before any page is made.
    void useScreen(double width, double height) {
        platform::ui::UIScreen::mainScreen()->setBounds({{0, 0}, {width, height}});
        window->setFrame({{0, 0}, {width, height}});
    }

    // The phone and password typed as a person would.
    void typeCredentials(const std::string& phone, const std::string& password) {
        if (!phone.empty()) driver.type(field("手机号"), phone);
        if (!password.empty()) driver.type(field("请输入密码"), password);
    }

    std::shared_ptr<platform::ui::UITextField> field(const std::string& placeholder) {
        return driver.get<platform::ui::UITextField>(platform::ui::Driver::byPlaceholder(placeholder).includingHidden());
    }

    // Waits until the server has `count` requests to `path`, then until the reply was handled.
    bool waitForRequests(const std::string& path, size_t count) {
        if (!runUntil([&] { return http.requestCount(path) >= count; })) return false;
        settleIO(0.1);
        driver.settle();
        return true;
    }

    // Runs the loop until an alert is on screen.
    bool waitForAlert() {
        const bool shown = runUntil([&] { return driver.topAlert() != nullptr; });
        driver.settle();
        return shown;
    }

    // The texts of the overlays on screen, toasts on their way out included.
    std::vector<std::string> overlayTexts() {
        std::vector<std::string> texts;
        for (const auto& v : driver.all(platform::ui::Driver::byKind<platform::ui::ProgressOverlay>()))
            texts.push_back(std::static_pointer_cast<platform::ui::ProgressOverlay>(v)->labelText());
        return texts;
    }

    // The parameters of the `index`-th request to `path`.
    std::map<std::string, std::string> paramsOf(const std::string& path, size_t index = 0) {
        auto requests = http.requestsTo(path);
        return index < requests.size() ? requests[index].params : std::map<std::string, std::string>{};
    }

    testsupport::LoopbackHttpServer http;
};

} // namespace signintest
