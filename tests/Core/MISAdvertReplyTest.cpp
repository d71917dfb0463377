// The advert replies of the pop-up ad and the splash page, as large as the HTTP client
// takes them, are read off the main loop: it turns meanwhile, and each page takes in
// only the few fields it reads.
#include "support/GlobalQueueHold.h"
#include "support/LoopbackHttpServer.h"
#include "support/UIFixture.h"

#include "Campus/MISAdViewController.h"
#include "Core/MISAdvertReply.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Shell/MISSplashViewController.h"

#include "Platform/RunLoop.h"
#include "Platform/ui/ImageLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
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

// ---- Bounds of the fields kept ----------------------------------------------------------------------------------

namespace {

// An address of exactly `bytes` bytes.
std::string addressOf(size_t bytes, const std::string& start = "http://ads.test/") {
    return start + std::string(bytes - start.size(), 'a');
}

struct AdvertFieldCase {
    const char* name;
    std::string url;      // "url" as the server sends it
    std::string imageUrl; // "imageUrl" as the server sends it
    std::string keptURL;
    std::string keptImageURL;
};
void PrintTo(const AdvertFieldCase& c, std::ostream* os) { *os << c.name; }

class AdvertFieldBoundTest : public ::testing::TestWithParam<AdvertFieldCase> {};

} // namespace

// An address past its bound is no address at all: a cut one would open another page.
TEST_P(AdvertFieldBoundTest, AnAddressPastItsBoundIsTakenAsAbsent) {
    const auto& c = GetParam();
    const std::string reply = R"({"isOpen":true,"isSid":1,"url":")" + c.url + R"(","imageUrl":")" + c.imageUrl + R"("})";
    const MISAdvertReply read = MISAdvertReply::read(reply);
    EXPECT_TRUE(read.isOpen);
    EXPECT_EQ(read.isSid, 1);
    EXPECT_EQ(read.url, c.keptURL);
    EXPECT_EQ(read.imageUrl, c.keptImageURL);
    EXPECT_LE(read.url.size(), MISAdvertReply::kMaxURLLength);
    EXPECT_LE(read.imageUrl.size(), MISAdvertReply::kMaxURLLength);
}

const std::string kAdPage = "http://ads.test/page";
const std::string kAdPicture = "http://ads.test/p.png";
const std::string kAtBound = addressOf(MISAdvertReply::kMaxURLLength);
const std::string kPastBound = addressOf(MISAdvertReply::kMaxURLLength + 1);
const std::string kSevenMB = addressOf(7u << 20);
INSTANTIATE_TEST_SUITE_P(
    Fields, AdvertFieldBoundTest,
    ::testing::Values(AdvertFieldCase{"PageAtItsBound", kAtBound, kAdPicture, kAtBound, kAdPicture},
                      AdvertFieldCase{"PageOneBytePast", kPastBound, kAdPicture, "", kAdPicture},
                      AdvertFieldCase{"PageOfSevenMB", kSevenMB, kAdPicture, "", kAdPicture},
                      AdvertFieldCase{"PictureAtItsBound", kAdPage, kAtBound, kAdPage, kAtBound},
                      AdvertFieldCase{"PictureOneBytePast", kAdPage, kPastBound, kAdPage, ""},
                      AdvertFieldCase{"PictureOfSevenMB", kAdPage, kSevenMB, kAdPage, ""},
                      AdvertFieldCase{"BothOfSevenMB", kSevenMB, kSevenMB, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Through the pop-up page: a page address of megabytes is not kept, and the picture
// still shows; the splash page keeps none either.
TEST_F(MISAdvertReplyTest, AnAdvertPageOfMegabytesIsNotKeptAndThePictureStillShows) {
    auto ad = MISAdViewController::sharedInstance();
    ad->adReplyReceived(R"({"isOpen":true,"url":")" + kSevenMB + R"(","imageUrl":"http://ads.test/big.png"})");
    EXPECT_EQ(ad->adURL(), std::nullopt);
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://ads.test/big.png"});
    ImageLoader::failLoad("http://ads.test/big.png", "gone");

    auto splash = MISSplashViewController::create();
    splash->splashInfoReceived(R"({"isSid":1,"url":")" + kSevenMB + R"(","imageUrl":")" + kSevenMB + R"("})");
    EXPECT_EQ(splash->activityURL, std::nullopt);
    EXPECT_TRUE(splash->needSid);
    EXPECT_TRUE(ImageLoader::pendingURLs().empty()); // nor a picture of megabytes to load
    driver.settle();
}
