// The screens reachable today (the main and visitor tab pages are empty shells yet), walked
// as a new user meets them, each drawn to a picture:
// every picture is a PNG of the screen's pixel size that shows more than one colour and
// differs from the screen before it.
#include "support/AppFixture.h"

#include "Core/AppDelegate.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/Driver.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIWindow.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISIntroductionPageViewController.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISSplashViewController.h"
#include "Shell/MISSyncUserDataViewController.h"

#include <fstream>
#include <iterator>
#include <set>

using namespace platform;
using namespace platform::ui;

namespace {
// Width and height from a PNG's header (the IHDR chunk right after the signature).
std::optional<std::pair<int, int>> pngSize(const std::string& bytes) {
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 24 || bytes.compare(0, 8, signature) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto word = [&](size_t at) {
        int v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return std::pair{word(16), word(20)};
}

size_t colours(const UIImage& image) {
    std::set<uint32_t> seen;
    const uint8_t* p = image.bitmap()->data();
    const size_t n = size_t(image.pixelWidth()) * size_t(image.pixelHeight());
    for (size_t i = 0; i < n && seen.size() < 2; ++i)
        seen.insert(uint32_t(p[i * 4]) << 24 | uint32_t(p[i * 4 + 1]) << 16 | uint32_t(p[i * 4 + 2]) << 8 | p[i * 4 + 3]);
    return seen.size();
}
} // namespace

class ScreenPicturesTest : public testsupport::AppFixture {
protected:
    void TearDown() override {
        app.reset();
        AppFixture::TearDown();
    }
    template <class Page>
    bool showing() const {
        return std::dynamic_pointer_cast<Page>(app->window->rootViewController()) != nullptr;
    }
    // Draws the screen into "<name>.png" and checks the file.
    void picture(const std::string& name) {
        SCOPED_TRACE(name);
        const std::string path = root() + "/" + name + ".png";
        driver.picture(path);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(pngSize(bytes), (std::pair{750, 1334}));
        auto image = UIImage::imageWithContentsOfFile(path);
        ASSERT_TRUE(image);
        EXPECT_GT(colours(*image), 1u);
        if (last_) {
            EXPECT_NE(*image->bitmap(), *last_->bitmap()) << "the same picture as the screen before";
        }
        last_ = image;
        ++pictures_;
    }

    std::shared_ptr<AppDelegate> app;
    Driver driver;
    size_t pictures_ = 0;

private:
    std::shared_ptr<UIImage> last_;
};

TEST_F(ScreenPicturesTest, EachScreenTheWalkVisitsIsDrawnAtTheScreensSize) {
    net::Reachability::setSimulatedStatus(net::NetworkStatus::ReachableViaWiFi);
    app = std::make_shared<AppDelegate>();
    MISImagePickerManager::load(); // as the program's entry does before launching
    ASSERT_TRUE(UIApplication::sharedApplication()->launch(app, {}));
    driver.settle();

    ASSERT_TRUE(showing<MISIntroductionPageViewController>());
    auto guide = std::static_pointer_cast<MISIntroductionPageViewController>(app->window->rootViewController());
    for (int page = 1; page <= 4; ++page) {
        picture("guide-" + std::to_string(page));
        if (page < 4) driver.swipePage(guide->pageScrollView(), 1);
    }
    guide.reset();
    driver.tap(Driver::byImage("IntroductionPages.bundle/EnterAppN"));
    ASSERT_TRUE(showing<MISSplashViewController>());
    picture("splash");

    driver.advance(4); // the countdown runs out
    ASSERT_TRUE(showing<MISLoginViewController>());
    picture("sign-in");
    NotificationCenter::defaultCenter().postNotificationName(MISNotifyLoginFailed, std::string("密码错误"));
    driver.settle();
    ASSERT_TRUE(driver.topAlert());
    picture("alert");
    driver.pickButton("确定");

    app->loadSycContactPage(0.42);
    driver.settle();
    ASSERT_TRUE(showing<MISSyncUserDataViewController>());
    picture("first-sync");

    EXPECT_EQ(pictures_, 8u);
}
