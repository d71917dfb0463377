// The in-app browser on pages fetched from a server on loopback, driven through the
// console as a person drives it: a page that cannot load offline, and a form's answer
// refreshed from the page sheet.
#include "support/LoopbackHttpServer.h"
#include "support/UIFixture.h"

#include "Campus/MISWebViewController.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIWebView.h"
#include "Platform/ui/WebPages.h"
#include "Shell/MISNavigationViewController.h"

#include <string>
#include <vector>

using namespace platform::ui;
using testsupport::LoopbackHttpServer;

class MISWebViewControllerLoopbackTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        WebPages::setFetchesUnscripted(true);
    }
    void TearDown() override {
        platform::net::Reachability::setNetworkOn(true);
        UIFixture::TearDown();
    }
    void present(const std::string& url) {
        below = UIViewController::create();
        show(below);
        browser = MISWebViewController::initWithURLString(url);
        below->presentViewController(MISNavigationViewController::initWithRootViewController(browser), false);
        driver.settle();
    }
    void waitToShow(const std::string& text) {
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return !driver.all(Driver::byText(text)).empty(); // the page's words and its title alike
        })) << driver.snapshot();
    }
    void settled() {
        ASSERT_TRUE(runUntil([&] {
            driver.settle();
            return !browser->webView()->isLoading();
        }));
    }
    void console(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            std::string out;
            commands.execute(line, out);
            EXPECT_EQ(out.find("error: "), std::string::npos) << line << "\n" << out;
        }
    }
    bool networkIndicator() const { return UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible(); }

    LoopbackHttpServer server;
    DriverConsole commands;
    std::shared_ptr<UIViewController> below;
    std::shared_ptr<MISWebViewController> browser;
};

// A link opened while the network is off: the page says it cannot load, the bar ends and
// the status bar's spinner stops; a refresh once the network is back shows the page.
TEST_F(MISWebViewControllerLoopbackTest, APageOpenedOfflineSaysItCannotLoadAndItsLoadEnds) {
    server.answer("/trip", 200, "<title>春游安排</title><p>周五出发</p>", "text/html");
    platform::net::Reachability::setNetworkOn(false);
    present(server.baseURL() + "/trip");
    waitToShow(MISWebViewController::kLoadFailedText);
    settled();
    EXPECT_EQ(server.requestCount("/trip"), 0u);
    EXPECT_EQ(browser->title(), MISWebViewController::kLoadFailedTitle);
    EXPECT_NEAR(browser->loadingProgressState().loadingProgress, 1.0, 1e-6);
    EXPECT_FALSE(networkIndicator());

    platform::net::Reachability::setNetworkOn(true);
    console({"tap 更多", "tap 刷新"});
    waitToShow("周五出发");
    settled();
    EXPECT_TRUE(driver.all(Driver::byText(MISWebViewController::kLoadFailedText)).empty());
    EXPECT_EQ(browser->title(), "春游安排");
    EXPECT_FALSE(networkIndicator());
}

// 更多 → 刷新 on a form's answer asks before the form goes again: the school hears it once
// until the person confirms, and once more after.
TEST_F(MISWebViewControllerLoopbackTest, RefreshingAFormsAnswerSendsItAgainOnlyWhenThePersonConfirms) {
    server.answer("/feedback", 200,
                  "<title>意见反馈</title><form method=\"post\" action=\"/sent\"><textarea name=\"content\" "
                  "placeholder=\"意见\"></textarea><input type=\"submit\" value=\"提交反馈\"></form>",
                  "text/html");
    server.answer("/sent", 200, "<title>反馈成功</title><p>已收到您的意见</p>", "text/html");
    present(server.baseURL() + "/feedback");
    waitToShow("提交反馈");
    console({"tap 意见", "type 食堂太咸", "tap 提交反馈"});
    waitToShow("已收到您的意见");
    settled();
    ASSERT_EQ(server.requestCount("/sent"), 1u);

    console({"tap 更多", "tap 刷新"});
    waitToShow("确认重新提交表单");
    settled();
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(server.requestCount("/sent"), 1u);
    EXPECT_FALSE(networkIndicator());

    console({"tap 重新提交"});
    waitToShow("已收到您的意见");
    settled();
    const auto sent = server.requestsTo("/sent");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_EQ(browser->title(), "反馈成功");
}
