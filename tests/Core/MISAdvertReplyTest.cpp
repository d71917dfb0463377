// The advert replies of the pop-up ad and the splash page, as large as the HTTP client
// takes them, are read off the main loop: it turns meanwhile, and each page takes in
// only the few fields it reads.
#include "support/GlobalQueueHold.h"
#include "support/LoopbackHttpServer.h"
#include "support/UIFixture.h"

#include "Campus/MISAdViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Shell/MISSplashViewController.h"

#include "Platform/RunLoop.h"
#include "Platform/ui/ImageLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using platform::ui::ImageLoader;

namespace {

class MISAdvertReplyTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        ImageLoader::setHoldsLoads(true);
        MISConfig::setHttpServerURL(MISConfig::HttpServer::MainAPI, http.baseURL());
        MISSetting::sharedSetting()->userId = 42;
    }
    testsupport::LoopbackHttpServer http;
};

// A reply of 12 MB: the advert's fields, then a list of the cheapest entries that no
// page reads.
std::string largestAdvertReply(const std::string& name) {
    std::string reply = R"({"isOpen":true,"isSid":1,"url":"http://ads.test/)" + name + R"(","imageUrl":"http://ads.test/)" +
                        name + R"(.png","error_msg":"","list":[{})";
    reply.reserve(12u << 20);
    while (reply.size() + 5 <= (12u << 20)) reply += ",{}";
    return reply + "]}";
}

} // namespace

TEST_F(MISAdvertReplyTest, TheLargestAdvertReplyIsReadOffTheMainLoop) {
    std::shared_ptr<MISSplashViewController> splash;
    struct Page {
        const char* name;
        const char* path;
        std::function<void()> ask;
        std::function<std::optional<std::string>()> link;
    };
    const std::vector<Page> pages = {
        {"popup", "/api/ad.do", [] { MISAdViewController::sharedInstance()->requestAndShowAd(); },
         [] { return MISAdViewController::sharedInstance()->adURL(); }},
        {"splash", "/si/startoverImage.do",
         [&] {
             splash = MISSplashViewController::create();
             (void)splash->view(); // asks for the advert as it loads
         },
         [&] { return splash->activityURL; }},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        http.answer(page.path, 200, largestAdvertReply(page.name));
        std::optional<testsupport::GlobalQueueHold> held(std::in_place); // the reading waits behind it
        page.ask();
        ASSERT_TRUE(runUntil([&] { return http.requestCount(page.path) == 1; }));
        runUntil([] { return false; }, 1.0); // the reply comes in

        // The main loop turns while the reply waits to be read; the page took nothing yet.
        bool turned = false;
        platform::RunLoop::main().post([&] { turned = true; });
        drain();
        EXPECT_TRUE(turned);
        EXPECT_EQ(page.link(), std::nullopt);
        EXPECT_TRUE(ImageLoader::pendingURLs().empty());

        held.reset();
        const std::string picture = std::string("http://ads.test/") + page.name + ".png";
        // Megabytes to read: slow in a sanitized build on a busy machine.
        ASSERT_TRUE(runUntil([&] { return ImageLoader::pendingURLs() == std::vector<std::string>{picture}; }, 240));
        EXPECT_EQ(page.link(), std::string("http://ads.test/") + page.name);
        ImageLoader::failLoad(picture, "gone");
        driver.settle();
    }
    EXPECT_TRUE(splash->needSid);
}
